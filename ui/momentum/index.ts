// Momentum mode: the progression service every part records its actions
// into, the level tables and the panels that show levels, missions and
// reports on the home and project pages.
export { progressionService, type ProgressionService, type RecordActionResult } from "./services/progression-service";
export { userLevelTable, projectLevelTable, levelStateForXp } from "./rules/levels";
export { buildProgressionCard, subRankProgress, type ProgressionCard } from "./rules/progression-card";
export { useAppearanceUnlocks } from "./hooks/use-appearance-unlocks";
export {
  useUserProgressionProfile,
  useProjectMomentumView,
  useReportInbox,
  refreshProgressionQueries,
} from "./hooks/progression-queries";
export { WorkspaceXpPanel } from "./components/workspace-xp-panel";
export { MomentumStrip } from "./components/momentum-strip";
export { ReportInboxCard } from "./components/report-inbox-card";
export { UserProgressionCard } from "./components/user-progression-card";
export { RewardVaultCard } from "./components/reward-vault-card";
export type { ProgressionProfile, ProgressionEvent } from "./types";
export { ProjectMomentumHeader } from "./components/project-momentum-header";
export { MissionsPanel } from "./components/missions-panel";
