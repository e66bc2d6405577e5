// Today's three missions of a momentum project, with the streak strip that
// counts down to the local midnight at which missions and streak days turn
// over. A card opens the project section where its work is done, once that
// section's page exists.
import { CircleCheck } from "lucide-react";
import { useRouter } from "@tanstack/react-router";
import { cx } from "../../components";
import { useShellNavigate } from "../../routing";
import { useProjectMomentumView } from "../hooks/progression-queries";
import type { DailyMission, MissionDifficulty, MissionDomain } from "../rules/missions";
import { midnightCountdown, useNow } from "./use-momentum-clock";

const difficultyBadges: Record<MissionDifficulty, { label: string; className: string }> = {
  easy: { label: "Easy", className: "bg-emerald-500/15 text-emerald-700 dark:text-emerald-300" },
  medium: { label: "Medium", className: "bg-amber-500/15 text-amber-700 dark:text-amber-300" },
  hard: { label: "Hard", className: "bg-orange-500/15 text-orange-700 dark:text-orange-300" },
};

export function missionSectionPath(domain: MissionDomain): string {
  if (domain === "planning" || domain === "knowledge") return `/projects/$projectId/${domain}`;
  if (domain === "artifacts") return "/projects/$projectId/actions";
  if (domain === "compass") return "/projects/$projectId/insights";
  return "/projects/$projectId";
}

const resetFormat = new Intl.DateTimeFormat(undefined, { dateStyle: "medium", timeStyle: "short" });

export function StreakStrip({ streakDays }: { streakDays: number }) {
  const countdown = midnightCountdown(useNow(1_000));
  const resets = ` · Resets ${resetFormat.format(countdown.resetsAt)}`;
  return (
    <div
      className={cx(
        "flex flex-wrap items-center gap-x-2 gap-y-1 rounded-lg border px-3 py-2 text-xs",
        streakDays > 0 ? "border-orange-400/60 bg-orange-500/5" : "border-line",
        streakDays > 0 && (countdown.warning ? "momentum-streak-warning" : "momentum-streak-hot"),
      )}
    >
      <span className="font-semibold text-fg">Streak</span>
      {streakDays > 0 ? (
        <>
          <span className="font-semibold text-orange-600 dark:text-orange-300">{streakDays}d continuing</span>
          <span className="text-fg-muted">
            Reset in <span className="tabular-nums">{countdown.label}</span>
            {resets}
          </span>
        </>
      ) : (
        <span className="text-fg-muted">Complete a mission to start today's streak{resets}</span>
      )}
    </div>
  );
}

function MissionCard({ mission, onOpen }: { mission: DailyMission; onOpen?: () => void }) {
  const badge = difficultyBadges[mission.difficulty];
  const body = (
    <>
      <span className="flex items-center gap-2">
        <span className={cx("rounded-full px-2 py-0.5 text-[0.6875rem] font-semibold", badge.className)}>
          {badge.label}
        </span>
        {mission.completed && <CircleCheck className="size-4 text-emerald-500" aria-label="Completed" />}
        <span className="ml-auto text-xs font-semibold text-fg-muted">+{mission.bonusXp} XP</span>
      </span>
      <span className="text-sm font-semibold text-fg">{mission.title}</span>
      <span className="text-xs text-fg-muted">{mission.description}</span>
    </>
  );
  const className = cx(
    "flex flex-col gap-1.5 rounded-lg border border-line p-3 text-left",
    mission.completed && "bg-emerald-500/5",
  );
  return onOpen ? (
    <button type="button" className={cx(className, "hover:bg-surface-muted")} onClick={onOpen}>
      {body}
    </button>
  ) : (
    <div className={className}>{body}</div>
  );
}

export function MissionsPanel({ projectId }: { projectId: string }) {
  const view = useProjectMomentumView(projectId);
  const router = useRouter();
  const navigate = useShellNavigate();
  if (!view.data || view.data.experienceMode !== "momentum") return null;
  const routes = router.routesByPath as Record<string, unknown>;
  return (
    <section aria-label="Missions" className="flex flex-col gap-3 rounded-xl border border-line bg-surface p-4">
      <header>
        <h2 className="text-base font-semibold text-fg">Missions</h2>
        <p className="text-xs text-fg-muted">
          Perform missions to keep your streak alive and unlock useful items to help you with your project.
        </p>
      </header>
      <StreakStrip streakDays={view.data.profile.streakDays} />
      <div className="grid gap-2 md:grid-cols-3">
        {view.data.dailyMissions.map((mission) => {
          const path = missionSectionPath(mission.domain);
          const open = routes[path]
            ? () => navigate(path.replace("$projectId", encodeURIComponent(projectId)))
            : undefined;
          return <MissionCard key={mission.id} mission={mission} onOpen={open} />;
        })}
      </div>
    </section>
  );
}
