// The daily missions of a momentum project: each local day every project gets
// one easy, one medium and one hard mission, picked by a hash of the project,
// the day and the difficulty, so the pick is the same all day on every start.
import type { ProgressionEvent } from "../types";
import { dayKey } from "./calendar";

export type MissionDifficulty = "easy" | "medium" | "hard";
export type MissionDomain = "compass" | "knowledge" | "planning" | "artifacts" | "dashboard";

export interface MissionDefinition {
  id: string;
  difficulty: MissionDifficulty;
  domain: MissionDomain;
  title: string;
  description: string;
  actions: readonly string[];
}

export interface DailyMission {
  id: string;
  title: string;
  description: string;
  difficulty: MissionDifficulty;
  domain: MissionDomain;
  bonusXp: number;
  completed: boolean;
}

export const missionBonusXp: Record<MissionDifficulty, number> = { easy: 90, medium: 175, hard: 300 };
export const missionDifficulties: readonly MissionDifficulty[] = ["easy", "medium", "hard"];

const mission = (
  id: string,
  difficulty: MissionDifficulty,
  domain: MissionDomain,
  title: string,
  description: string,
  actions: string[],
): MissionDefinition => ({ id, difficulty, domain, title, description, actions });

export const missionPool: readonly MissionDefinition[] = [
  mission(
    "easy-review-recommendations",
    "easy",
    "compass",
    "Check the next signal",
    "Review one project recommendation.",
    ["recommendation_reviewed"],
  ),
  mission("easy-open-news-feed", "easy", "compass", "Scan the horizon", "Review the project News Feed.", [
    "news_feed_reviewed",
  ]),
  mission(
    "easy-search-knowledge",
    "easy",
    "knowledge",
    "Refresh context",
    "Search or review something in the Knowledge Base.",
    ["knowledge_search_performed", "knowledge_item_reviewed"],
  ),
  mission(
    "easy-review-planning-framework",
    "easy",
    "planning",
    "Read the plan",
    "Review a strategy framework or one strategy section.",
    ["planning_framework_reviewed", "planning_section_reviewed"],
  ),
  mission(
    "easy-tune-artifact-view",
    "easy",
    "artifacts",
    "Set the workspace",
    "Adjust an artifact view or reorder execution artifacts.",
    ["artifact_view_configured", "artifact_reordered"],
  ),
  mission(
    "easy-review-analysis-source",
    "easy",
    "compass",
    "Verify a signal",
    "Review one analysis source or supporting signal.",
    ["analysis_source_reviewed"],
  ),
  mission("easy-dashboard-tune", "easy", "dashboard", "Tune the cockpit", "Add or adjust a dashboard card.", [
    "dashboard_card_added",
    "dashboard_customized",
  ]),
  mission(
    "easy-move-work-item",
    "easy",
    "artifacts",
    "Nudge the work",
    "Move one work item forward on an execution artifact.",
    ["work_item_moved"],
  ),
  mission("medium-create-work", "medium", "artifacts", "Move execution", "Create a task or move work forward.", [
    "task_created",
    "work_item_moved",
  ]),
  mission(
    "medium-export-planning",
    "medium",
    "planning",
    "Package the plan",
    "Export strategy context or create a strategy snapshot.",
    ["planning_exported", "planning_snapshot_created"],
  ),
  mission("medium-update-plan", "medium", "planning", "Sharpen the plan", "Review or update strategy context.", [
    "planning_review",
    "planning_narrative_updated",
    "planning_section_reviewed",
    "planning_framework_reviewed",
  ]),
  mission(
    "medium-add-knowledge",
    "medium",
    "knowledge",
    "Capture intelligence",
    "Add or update reusable project knowledge.",
    ["note_created", "note_updated", "document_added", "meeting_logged"],
  ),
  mission(
    "medium-transcribe-meeting",
    "medium",
    "knowledge",
    "Distill the meeting",
    "Transcribe a meeting or generate a useful meeting summary.",
    ["meeting_transcribed", "meeting_summary_generated"],
  ),
  mission(
    "medium-source-signal",
    "medium",
    "compass",
    "Build the radar",
    "Add a source, save a trend keyword, or fetch trends.",
    ["news_feed_source_added", "trend_keyword_added", "trend_fetched"],
  ),
  mission(
    "medium-generate-keywords",
    "medium",
    "compass",
    "Tune the scanner",
    "Generate news keywords or save a relevant article.",
    ["news_keywords_generated", "news_article_saved"],
  ),
  mission(
    "medium-export-artifact",
    "medium",
    "artifacts",
    "Refine delivery",
    "Update or export an execution artifact.",
    ["artifact_updated", "artifact_exported"],
  ),
  mission("hard-complete-work", "hard", "artifacts", "Close the loop", "Complete meaningful work or reduce a risk.", [
    "task_completed",
    "risk_reduced",
  ]),
  mission(
    "hard-generate-work-plan",
    "hard",
    "artifacts",
    "Generate execution",
    "Generate a batch of tasks or risks from project context.",
    ["tasks_generated"],
  ),
  mission(
    "hard-create-artifact",
    "hard",
    "planning",
    "Create structure",
    "Create a strategy framework or execution artifact.",
    ["artifact_created", "framework_created"],
  ),
  mission(
    "hard-create-planning-snapshot",
    "hard",
    "planning",
    "Lock the intent",
    "Create a framework, snapshot, or export for strategy alignment.",
    ["planning_snapshot_created", "planning_exported", "framework_created"],
  ),
  mission(
    "hard-build-knowledge-brief",
    "hard",
    "knowledge",
    "Build the brief",
    "Create a durable knowledge asset from a meeting or document.",
    ["meeting_summary_generated", "meeting_transcribed", "document_added"],
  ),
  mission(
    "hard-generate-insight",
    "hard",
    "compass",
    "Generate advantage",
    "Generate analysis, progress notes, or recommendations.",
    ["analysis_generated", "progress_notes_generated", "recommendations_generated"],
  ),
  mission(
    "hard-dashboard-build",
    "hard",
    "dashboard",
    "Build command view",
    "Create a dashboard stack or add a dashboard card.",
    ["dashboard_stack_created", "dashboard_card_added"],
  ),
];

// hash × 31 + code unit over the UTF-16 code units, kept as unsigned 32 bits.
export function missionHash(text: string): number {
  let hash = 0;
  for (let index = 0; index < text.length; index += 1) {
    hash = (Math.imul(hash, 31) + text.charCodeAt(index)) >>> 0;
  }
  return hash;
}

function isMissionCompleted(definition: MissionDefinition, day: string, events: readonly ProgressionEvent[]): boolean {
  return events.some((event) => {
    if (event.status !== "awarded" || event.action !== "mission_completed") return false;
    if (event.metadata.periodKey !== day) return false;
    const missionId = typeof event.metadata.missionId === "string" ? event.metadata.missionId : event.entityId;
    return missionId === definition.id;
  });
}

export function dailyMissionDefinitions(projectId: string, time: Date): MissionDefinition[] {
  const day = dayKey(time);
  return missionDifficulties.map((difficulty) => {
    const candidates = missionPool.filter((entry) => entry.difficulty === difficulty);
    return candidates[missionHash(`${projectId}|${day}|${difficulty}`) % candidates.length]!;
  });
}

export function dailyMissionsFor(projectId: string, events: readonly ProgressionEvent[], time: Date): DailyMission[] {
  const day = dayKey(time);
  return dailyMissionDefinitions(projectId, time).map((definition) => ({
    id: definition.id,
    title: definition.title,
    description: definition.description,
    difficulty: definition.difficulty,
    domain: definition.domain,
    bonusXp: missionBonusXp[definition.difficulty],
    completed: isMissionCompleted(definition, day, events),
  }));
}

export function missionsCompletedBy(
  action: string,
  projectId: string,
  events: readonly ProgressionEvent[],
  time: Date,
): MissionDefinition[] {
  const day = dayKey(time);
  return dailyMissionDefinitions(projectId, time).filter(
    (definition) => definition.actions.includes(action) && !isMissionCompleted(definition, day, events),
  );
}
