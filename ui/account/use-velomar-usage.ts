// The account page's general usage figures: read from one usage answer when
// the page runs in the desktop shell for a signed-in, online user, again
// whenever the sign-in or offline flags change, and on request. A refused
// request reads as an empty answer (the readers' defaults).
import { useCallback, useEffect, useRef, useState } from "react";
import { getVelomarUsage, isDesktopShell } from "../bridge";
import type { TolvanTierRate } from "./services/tolvan-usage";
import {
  unavailableUsageMetrics,
  usageBlockedReason,
  usageMetricsFrom,
  type UsageMetric,
} from "./services/velomar-usage-metrics";

export function useVelomarUsage(flags: { signedIn: boolean; offline: boolean }, tiers: readonly TolvanTierRate[]) {
  const blocked = usageBlockedReason({ desktop: isDesktopShell(), ...flags });
  const [metrics, setMetrics] = useState<UsageMetric[]>(unavailableUsageMetrics);
  const [loading, setLoading] = useState(false);
  const [message, setMessage] = useState("");
  const generation = useRef(0);

  const load = useCallback(
    async (manual: boolean) => {
      const mine = ++generation.current;
      if (blocked) {
        setMetrics(unavailableUsageMetrics());
        return;
      }
      setLoading(true);
      const answer = await getVelomarUsage().catch(() => null);
      if (mine !== generation.current) return;
      setMetrics(usageMetricsFrom(answer, tiers));
      setLoading(false);
      if (manual) setMessage("Velomar usage refreshed.");
    },
    [blocked, tiers],
  );

  useEffect(() => {
    void load(false);
    // A later answer of this load is dropped once the hook has moved on.
    const loads = generation;
    return () => {
      loads.current++;
    };
  }, [load]);

  return { metrics, blocked, loading, message, refresh: () => void load(true) };
}
