// A hosted-service panel's figures: loaded once when the panel first shows
// (inside the desktop shell), and again on "Refresh usage", after which the
// panel says so. The loaders never fail, so there is no error state here.
import { useCallback, useEffect, useRef, useState } from "react";
import { isDesktopShell } from "../bridge";

export function useHostedOverview<T>(load: () => Promise<T>, initial: T, refreshedMessage: string) {
  const [overview, setOverview] = useState<T>(initial);
  const [loading, setLoading] = useState(false);
  const [message, setMessage] = useState("");
  const mounted = useRef(true);
  const loadRef = useRef(load);
  loadRef.current = load;

  const run = useCallback(
    async (manual: boolean) => {
      setLoading(true);
      try {
        const next = await loadRef.current();
        if (!mounted.current) return;
        setOverview(next);
        if (manual) setMessage(refreshedMessage);
      } finally {
        if (mounted.current) setLoading(false);
      }
    },
    [refreshedMessage],
  );

  useEffect(() => {
    mounted.current = true;
    if (isDesktopShell()) void run(false);
    return () => {
      mounted.current = false;
    };
  }, [run]);

  return { overview, loading, message, refresh: () => void run(true) };
}
