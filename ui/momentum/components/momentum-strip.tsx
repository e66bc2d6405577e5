// The compact momentum line under every page of a momentum project: the
// streak chip and the project's XP bar.
import { Flame } from "lucide-react";
import { cx } from "../../components";
import { useProjectMomentumView } from "../hooks/progression-queries";
import { ProjectMomentumBar } from "./project-momentum-header";
import { midnightCountdown, useNow, useXpGain } from "./use-momentum-clock";

export function MomentumStrip({ projectId }: { projectId: string }) {
  const view = useProjectMomentumView(projectId);
  const gain = useXpGain(view.data?.profile.currentXp);
  const warning = midnightCountdown(useNow(60_000)).warning;
  if (!view.data || view.data.experienceMode !== "momentum") return null;
  const streak = view.data.profile.streakDays;
  return (
    <div className="flex items-center gap-3 rounded-lg border border-line bg-surface px-3 py-2">
      <span
        title="Project streak"
        className={cx(
          "flex shrink-0 items-center gap-1 rounded-full px-2 py-0.5 text-xs font-semibold",
          streak > 0 ? "bg-orange-500/15 text-orange-600 dark:text-orange-300" : "bg-surface-muted text-fg-muted",
          streak > 0 && (warning ? "momentum-streak-warning" : "momentum-streak-hot"),
        )}
      >
        <Flame className="size-3.5" aria-hidden />
        {streak}d
      </span>
      <div className="min-w-0 flex-1">
        <ProjectMomentumBar card={view.data.profile} showScope={false} gain={gain} />
      </div>
    </div>
  );
}
