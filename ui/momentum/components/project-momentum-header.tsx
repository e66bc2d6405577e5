// The momentum header of a momentum project's overview: the project's XP bar
// with its ladder, and under it the workspace bar of the user's sub-rank.
import { Star } from "lucide-react";
import { useState } from "react";
import { Button } from "../../components";
import { useProjectMomentumView, useUserProgressionProfile } from "../hooks/progression-queries";
import { levelSpan, projectLevelTable, userLevelTable } from "../rules/levels";
import { buildProgressionCard, subRankProgress, type ProgressionCard } from "../rules/progression-card";
import { LevelLadderDialog } from "./level-ladder-dialog";
import { useXpGain } from "./use-momentum-clock";
import { XpProgressBar } from "./xp-progress-bar";

export function XpGainBadge({ gain }: { gain: number | null }) {
  if (gain === null) return null;
  return (
    <span className="rounded-full bg-emerald-500/15 px-2 py-0.5 text-[0.6875rem] font-semibold text-emerald-600 dark:text-emerald-300">
      +{gain.toLocaleString()} XP
    </span>
  );
}

const titleWithRank = (card: ProgressionCard) => (card.subRank === "I" ? card.title : `${card.title} ${card.subRank}`);

function ProgressButton({ onClick }: { onClick: () => void }) {
  return (
    <Button variant="ghost" className="h-6 px-2 text-xs" onClick={onClick}>
      Progress
    </Button>
  );
}

export function ProjectMomentumBar({
  card,
  showScope = true,
  gain,
}: {
  card: ProgressionCard;
  showScope?: boolean;
  gain: number | null;
}) {
  const [ladderOpen, setLadderOpen] = useState(false);
  const stars = Array.from({ length: card.prestige }, (_, index) => (
    <Star key={index} className="inline size-3 fill-amber-400 text-amber-400" aria-label="Prestige" />
  ));
  return (
    <>
      <XpProgressBar
        level={card.level}
        title={(showScope ? titleWithRank(card) : card.title) as string}
        scopeLabel={showScope ? "Project" : undefined}
        current={card.currentXpIntoLevel}
        total={levelSpan(projectLevelTable, card.level)}
        percent={card.levelProgressPercent}
        overlay={
          <>
            {stars}
            <XpGainBadge gain={gain} />
          </>
        }
        action={showScope ? <ProgressButton onClick={() => setLadderOpen(true)} /> : undefined}
      />
      <LevelLadderDialog
        title="Project Progress"
        levels={projectLevelTable}
        currentLevel={card.level}
        open={ladderOpen}
        onClose={() => setLadderOpen(false)}
      />
    </>
  );
}

export function WorkspaceMomentumBar({
  card,
  scopeLabel = "Workspace",
}: {
  card: ProgressionCard;
  scopeLabel?: string;
}) {
  const [ladderOpen, setLadderOpen] = useState(false);
  const progress = subRankProgress(card, userLevelTable);
  return (
    <>
      <XpProgressBar
        level={card.level}
        title={titleWithRank(card)}
        scopeLabel={scopeLabel}
        tone="workspace"
        current={progress.currentIntoSubRank}
        total={progress.subRankSpan}
        percent={progress.progressPercent}
        action={<ProgressButton onClick={() => setLadderOpen(true)} />}
      />
      <LevelLadderDialog
        title={`${scopeLabel} Progress`}
        levels={userLevelTable}
        currentLevel={card.level}
        tone="workspace"
        showRewards
        open={ladderOpen}
        onClose={() => setLadderOpen(false)}
      />
    </>
  );
}

export function ProjectMomentumHeader({ projectId }: { projectId: string }) {
  const view = useProjectMomentumView(projectId);
  const user = useUserProgressionProfile();
  const gain = useXpGain(view.data?.profile.currentXp);
  if (!view.data || view.data.experienceMode !== "momentum") return null;
  return (
    <section aria-label="Momentum" className="flex flex-col gap-3 rounded-xl border border-line bg-surface p-4">
      <ProjectMomentumBar card={view.data.profile} gain={gain} />
      {user.data ? (
        <WorkspaceMomentumBar card={buildProgressionCard(user.data)} />
      ) : (
        <p className="text-xs text-fg-muted">Loading workspace XP…</p>
      )}
    </section>
  );
}
