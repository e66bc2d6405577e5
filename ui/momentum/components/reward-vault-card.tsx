// The reward vault: every reward with its price, spendable with Momentum
// Points. While one redemption runs every button waits; a refused redemption
// shows its sentence as an error toast.
import { Button, errorMessageOf, showToast } from "../../components";
import { useRedeemReward, useRewardVault } from "../hooks/progression-queries";

export function RewardVaultCard() {
  const vault = useRewardVault();
  const redeem = useRedeemReward();
  if (!vault.data)
    return (
      <section className="rounded-xl border border-line bg-surface p-4 text-sm text-fg-muted">
        Loading reward vault...
      </section>
    );
  return (
    <section aria-label="Reward Vault" className="flex flex-col gap-3 rounded-xl border border-line bg-surface p-4">
      <header className="flex items-start gap-2">
        <div className="flex-1">
          <h2 className="text-base font-semibold text-fg">Reward Vault</h2>
          <p className="text-xs text-fg-muted">Spend Momentum Points on XP boosts and streak protection.</p>
        </div>
        <span className="rounded-full bg-accent/10 px-2.5 py-1 text-sm font-semibold text-accent">
          {vault.data.points.toLocaleString()} pts
        </span>
      </header>
      <ul className="flex flex-col gap-2">
        {vault.data.items.map((item) => (
          <li key={item.definition.id} className="flex items-center gap-3 rounded-lg border border-line p-3">
            <div className="min-w-0 flex-1">
              <p className="flex flex-wrap items-center gap-2 text-sm">
                <span className="font-semibold text-fg">{item.definition.name}</span>
                <span className="text-[0.6875rem] text-fg-subtle capitalize">{item.definition.category}</span>
                {item.statusHint && (
                  <span className="rounded-full bg-emerald-500/15 px-2 text-[0.6875rem] text-emerald-700 dark:text-emerald-300">
                    {item.statusHint}
                  </span>
                )}
              </p>
              <p className="text-xs text-fg-muted">{item.definition.description}</p>
            </div>
            <span className="shrink-0 text-xs font-semibold text-fg">
              {item.definition.costPoints.toLocaleString()} pts
            </span>
            <Button
              variant={item.affordable ? "primary" : "secondary"}
              disabled={!item.affordable || redeem.isPending}
              title={item.lockedReason ?? undefined}
              onClick={() =>
                redeem.mutate(item.definition.id, {
                  onError: (error) =>
                    showToast(`Could not redeem ${item.definition.name}`, errorMessageOf(error), "error"),
                })
              }
            >
              Redeem
            </Button>
          </li>
        ))}
      </ul>
    </section>
  );
}
