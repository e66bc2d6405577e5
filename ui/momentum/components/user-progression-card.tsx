// The user's progression: level, rank, prestige, points and streak, with the
// streak recovery and prestige actions when they apply. A refused action
// shows its sentence as an error toast.
import { Button, errorMessageOf, showToast } from "../../components";
import { usePrestigeProfile, useRecoverStreak, useUserProgressionProfile } from "../hooks/progression-queries";
import { timeOf } from "../rules/calendar";
import { buildProgressionCard } from "../rules/progression-card";
import { userScopeId } from "../types";
import { useNow } from "./use-momentum-clock";

export function recoveryTimeLeft(expiresAt: string, now: Date): string {
  const remaining = timeOf(expiresAt) - now.getTime();
  if (!(remaining > 0)) return "Recovery window expired";
  const minutes = Math.floor(remaining / 60_000);
  const hours = Math.floor(minutes / 60);
  return hours > 0 ? `${hours}h ${minutes % 60}m left to recover` : `${minutes}m left to recover`;
}

const failed = (title: string) => (error: unknown) => showToast(title, errorMessageOf(error), "error");

function Tile({ label, value }: { label: string; value: string }) {
  return (
    <div className="flex flex-col rounded-lg bg-surface-muted px-3 py-2">
      <span className="text-[0.6875rem] text-fg-subtle">{label}</span>
      <span className="text-sm font-semibold text-fg">{value}</span>
    </div>
  );
}

export function UserProgressionCard() {
  const profile = useUserProgressionProfile();
  const recover = useRecoverStreak();
  const prestige = usePrestigeProfile();
  const now = useNow(30_000);
  if (!profile.data)
    return (
      <section className="rounded-xl border border-line bg-surface p-4 text-sm text-fg-muted">
        Loading progression...
      </section>
    );
  const card = buildProgressionCard(profile.data);
  const boosts = profile.data.activeBoosts;
  const pending = boosts.pendingStreakRecovery ?? null;
  const pendingLive = pending !== null && timeOf(pending.expiresAt) >= now.getTime();
  const canRecover = pendingLive && (boosts.streakRecoveryCount ?? 0) > 0;
  return (
    <section aria-label="User Progression" className="flex flex-col gap-3 rounded-xl border border-line bg-surface p-4">
      <header className="flex flex-wrap items-center gap-2">
        <h2 className="flex-1 text-base font-semibold text-fg">User Progression</h2>
        {canRecover && (
          <Button
            variant="secondary"
            disabled={recover.isPending}
            onClick={() => recover.mutate(undefined, { onError: failed("Could not recover streak") })}
          >
            Recover streak
          </Button>
        )}
        {card.currentXp >= card.capXp && (
          <Button
            disabled={prestige.isPending}
            onClick={() =>
              prestige.mutate({ scope: "user", scopeId: userScopeId }, { onError: failed("Could not prestige") })
            }
          >
            Prestige
          </Button>
        )}
      </header>
      <p className="flex flex-wrap items-center gap-2 text-sm text-fg">
        <span className="font-semibold">
          Level {card.level} {card.title}
        </span>
        <span className="rounded-full bg-surface-muted px-2 py-0.5 text-xs">Rank {card.subRank}</span>
        {card.prestige > 0 && (
          <span className="rounded-full bg-amber-500/15 px-2 py-0.5 text-xs text-amber-700 dark:text-amber-300">
            Prestige {card.prestige}
          </span>
        )}
        <span className="text-fg-muted">Momentum Points: {card.points.toLocaleString()}</span>
      </p>
      {pending && (
        <div role="note" className="rounded-lg border border-amber-400/60 bg-amber-500/10 px-3 py-2 text-xs text-fg">
          <p className="font-semibold">Streak recovery available</p>
          <p>
            You missed one day and dropped from a {pending.previousStreakDays}-day streak.{" "}
            {recoveryTimeLeft(pending.expiresAt, now)}.
            {!canRecover && " Bank a Streak Recovery in the Reward Vault to restore it."}
          </p>
        </div>
      )}
      <p className="text-xs text-fg-muted">
        {card.currentXp.toLocaleString()} / {card.capXp.toLocaleString()} XP ·{" "}
        {card.nextLevelTitle ? `Next: ${card.nextLevelTitle}` : "Cap reached"}
      </p>
      <div
        role="progressbar"
        aria-label="Level progress"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={card.levelProgressPercent}
        className="h-2 overflow-hidden rounded-full bg-surface-muted"
      >
        <div className="h-full rounded-full bg-emerald-500" style={{ width: `${card.levelProgressPercent}%` }} />
      </div>
      <div className="grid grid-cols-3 gap-2">
        <Tile label="Sub-Rank" value={card.subRank} />
        <Tile label="Streak" value={`${card.streakDays} days`} />
        <Tile label="XP Into Level" value={card.currentXpIntoLevel.toLocaleString()} />
      </div>
    </section>
  );
}
