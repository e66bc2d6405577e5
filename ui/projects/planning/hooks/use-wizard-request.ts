// The one AI request a drafting wizard runs at a time: running while it is
// out, its failure sentence shown as the wizard's error, an aborted request
// dropped silently even when its answer arrives later. A second start while
// one runs is refused, however fast the clicks come.
import { useCallback, useRef, useState } from "react";
import { isAbortError } from "../../../ai";

export interface WizardRequest {
  running: boolean;
  error: string | null;
  setError(error: string | null): void;
  // Runs `task`; an abort, or a request already running, leaves no error.
  start(task: (signal: AbortSignal) => Promise<void>): Promise<void>;
  abort(): void;
}

export function useWizardRequest(): WizardRequest {
  const [running, setRunning] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const request = useRef<AbortController | null>(null);

  const start = useCallback(async (task: (signal: AbortSignal) => Promise<void>) => {
    if (request.current) return;
    const controller = new AbortController();
    request.current = controller;
    setRunning(true);
    setError(null);
    try {
      await task(controller.signal);
    } catch (caught) {
      if (controller.signal.aborted || isAbortError(caught)) return;
      setError(caught instanceof Error ? caught.message : String(caught));
    } finally {
      if (request.current === controller) request.current = null;
      setRunning(false);
    }
  }, []);

  const abort = useCallback(() => {
    request.current?.abort();
    setError(null);
  }, []);

  return { running, error, setError, start, abort };
}
