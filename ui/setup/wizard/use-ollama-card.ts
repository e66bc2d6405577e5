// The Ollama card's state for the wizard page. The server is checked as soon
// as the wizard opens, whatever the step, so the answer is ready on arrival.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { checkOllamaStatus, installOllamaConfirmed, startOllamaService, type OllamaStatus } from "../api/local-ai-commands";
import {
  ollamaCardContent, runOllamaCheck, runOllamaInstall, runOllamaStart, type OllamaCardPorts, type OllamaCardState,
} from "./ollama-card-state";

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export interface OllamaStartSettings {
  parallel: number;
  computeBackends: string[] | null;
}

export function useOllamaCard(startSettings: () => OllamaStartSettings) {
  const [state, setState] = useState<OllamaCardState>("checking");
  const [status, setStatus] = useState<OllamaStatus | null>(null);
  const [installError, setInstallError] = useState("");
  const [confirmOpen, setConfirmOpen] = useState(false);
  const settings = useRef(startSettings);
  settings.current = startSettings;

  const ports = useMemo<OllamaCardPorts>(
    () => ({
      check: checkOllamaStatus,
      install: installOllamaConfirmed,
      start: () => {
        const { parallel, computeBackends } = settings.current();
        return startOllamaService(parallel, computeBackends);
      },
      pause,
      update: (next, nextStatus, nextError) => {
        setState(next);
        if (nextStatus !== undefined) setStatus(nextStatus);
        if (nextError !== undefined) setInstallError(nextError);
      },
    }),
    [],
  );

  useEffect(() => {
    void runOllamaCheck(ports);
  }, [ports]);

  const answerConfirmation = useCallback(
    (confirmed: boolean) => {
      setConfirmOpen(false);
      void runOllamaInstall(ports, confirmed);
    },
    [ports],
  );

  return {
    content: ollamaCardContent(state, status, installError),
    confirmOpen,
    askToInstall: () => setConfirmOpen(true),
    answerConfirmation,
    start: () => void runOllamaStart(ports),
  };
}
