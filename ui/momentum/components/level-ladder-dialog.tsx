// The level ladder of a scope, and the rewards each user level unlocks: its
// colour, the badge effect of levels 6, 8 and 10, and the icons of each
// sub-rank.
import { Gift } from "lucide-react";
import { useState } from "react";
import {
  Button,
  Modal,
  cx,
  baseProjectColors,
  baseProjectIcons,
  projectIconEffects,
  ProjectIcon,
} from "../../components";
import { projectIconGlyphs } from "../../components/appearance/project-icon-glyphs";
import type { LevelStep } from "../rules/levels";

export interface LevelLadderDialogProps {
  title: string;
  levels: readonly LevelStep[];
  currentLevel: number;
  tone?: "project" | "workspace";
  open: boolean;
  onClose: () => void;
  // Offers a "Rewards" button per row (the user ladder only).
  showRewards?: boolean;
}

export function LevelLadderDialog({
  title,
  levels,
  currentLevel,
  tone = "project",
  open,
  onClose,
  showRewards = false,
}: LevelLadderDialogProps) {
  const [rewardsLevel, setRewardsLevel] = useState<LevelStep | null>(null);
  return (
    <>
      <Modal title={title} open={open && !rewardsLevel} onClose={onClose}>
        <ol className="flex flex-col gap-1.5">
          {levels.map((step, index) => {
            const next = levels[index + 1];
            const current = step.level === currentLevel;
            const above = step.level > currentLevel;
            return (
              <li
                key={step.level}
                aria-current={current ? "step" : undefined}
                className={cx(
                  "flex items-center gap-3 rounded-lg border px-3 py-2",
                  current
                    ? tone === "workspace"
                      ? "border-emerald-500 bg-emerald-500/10"
                      : "border-accent bg-accent/10"
                    : "border-line",
                  above && "opacity-50 blur-[1px]",
                )}
              >
                <span className="flex-1">
                  <span className="font-medium text-fg">
                    Level {step.level}: {step.title}
                  </span>{" "}
                  <span className="text-xs text-fg-muted">
                    {next
                      ? `(${step.totalXp.toLocaleString()} XP – ${next.totalXp.toLocaleString()} XP)`
                      : `(${step.totalXp.toLocaleString()} XP+)`}
                  </span>
                </span>
                {current && <span className="text-xs font-semibold text-accent">Current</span>}
                {showRewards && (
                  <Button
                    variant="ghost"
                    className="h-7 px-2 text-xs"
                    disabled={above}
                    onClick={() => setRewardsLevel(step)}
                  >
                    <Gift className="size-3.5" aria-hidden /> Rewards
                  </Button>
                )}
              </li>
            );
          })}
        </ol>
      </Modal>
      {rewardsLevel && (
        <LevelRewardsDialog
          step={rewardsLevel}
          isLast={rewardsLevel.level === levels.at(-1)?.level}
          onClose={() => setRewardsLevel(null)}
        />
      )}
    </>
  );
}

// Icons a user sub-rank unlocks: the first ten at rank 1, then two per rank.
function iconsOfRank(rank: number) {
  const start = rank === 1 ? 0 : 10 + (rank - 2) * 2;
  return baseProjectIcons.slice(start, rank === 1 ? 10 : start + 2);
}

function IconRow({ ids }: { ids: readonly { id: string; label: string }[] }) {
  return (
    <div className="flex flex-wrap gap-1.5">
      {ids.map((icon) => {
        const Glyph = projectIconGlyphs[icon.id]!;
        return (
          <span
            key={icon.id}
            title={icon.label}
            className="flex size-8 items-center justify-center rounded-md border border-line text-fg"
          >
            <Glyph className="size-4" aria-label={icon.label} />
          </span>
        );
      })}
    </div>
  );
}

export function LevelRewardsDialog({
  step,
  isLast,
  onClose,
}: {
  step: LevelStep;
  isLast: boolean;
  onClose: () => void;
}) {
  // The chip shows the colour at the level's place in the base palette.
  const color = baseProjectColors[Math.min(step.level, baseProjectColors.length) - 1]!;
  const effect = projectIconEffects.find((entry) => entry.level === step.level && entry.id !== "none");
  return (
    <Modal title={`Level ${step.level} Rewards`} open onClose={onClose}>
      <div className="flex flex-col gap-4">
        <p className="font-semibold text-fg">
          Level {step.level}: {step.title}
        </p>
        <span className="flex items-center gap-2 text-sm text-fg">
          <span className="size-4 rounded-full" style={{ backgroundColor: color.hex }} aria-hidden /> {color.label}
        </span>
        {effect && (
          <div className="flex flex-col gap-1.5">
            <p className="text-xs font-semibold text-fg-muted uppercase">Badge Effect</p>
            <span className="flex items-center gap-2 text-sm">
              <ProjectIcon
                icon="rocket"
                color="violet"
                effect={effect.id}
                size="sm"
                label={`${step.title} special unlock`}
              />
              {effect.label}
            </span>
          </div>
        )}
        <div className="flex flex-col gap-2">
          <p className="text-xs font-semibold text-fg-muted uppercase">Subrank Rewards</p>
          {isLast ? (
            <>
              <p className="text-sm text-fg-muted">{step.title} has no subranks.</p>
              <IconRow ids={iconsOfRank(28)} />
            </>
          ) : (
            (["I", "II", "III"] as const).map((label, index) => (
              <div key={label} className="flex flex-col gap-1">
                <p className="text-sm font-medium text-fg">
                  {step.title} {label}
                </p>
                <IconRow ids={iconsOfRank((step.level - 1) * 3 + index + 1)} />
              </div>
            ))
          )}
        </div>
      </div>
    </Modal>
  );
}
