// The local Ollama set-up for a page that offers it: the server is checked on
// arrival; an install runs only after the user agreed in the confirmation.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import {
  checkOllamaStatus,
  installOllamaConfirmed,
  startOllamaService,
  type OllamaStatus,
} from "../api/ollama-server-commands";
import {
  runOllamaCheck,
  runOllamaInstall,
  runOllamaStart,
  type OllamaSetupPorts,
  type OllamaSetupState,
} from "../services/ollama-setup-flow";

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export interface OllamaStartSettings {
  parallel: number;
  computeBackends: string[] | null;
}

export interface OllamaSetup {
  state: OllamaSetupState;
  status: OllamaStatus | null;
  installError: string;
  confirmOpen: boolean;
  askToInstall: () => void;
  answerConfirmation: (confirmed: boolean) => void;
  start: () => void;
  starting: boolean;
}

export function useOllamaSetup(startSettings: () => OllamaStartSettings): OllamaSetup {
  const [state, setState] = useState<OllamaSetupState>("checking");
  const [status, setStatus] = useState<OllamaStatus | null>(null);
  const [installError, setInstallError] = useState("");
  const [confirmOpen, setConfirmOpen] = useState(false);
  const [starting, setStarting] = useState(false);
  const settings = useRef(startSettings);
  settings.current = startSettings;
  const alive = useRef(true);

  const ports = useMemo<OllamaSetupPorts>(
    () => ({
      check: checkOllamaStatus,
      install: installOllamaConfirmed,
      start: () => {
        const { parallel, computeBackends } = settings.current();
        return startOllamaService(parallel, computeBackends);
      },
      pause,
      update: (next, nextStatus, nextError) => {
        if (!alive.current) return;
        setState(next);
        if (nextStatus !== undefined) setStatus(nextStatus);
        if (nextError !== undefined) setInstallError(nextError);
      },
    }),
    [],
  );

  useEffect(() => {
    alive.current = true;
    void runOllamaCheck(ports);
    return () => {
      alive.current = false;
    };
  }, [ports]);

  const answerConfirmation = useCallback(
    (confirmed: boolean) => {
      setConfirmOpen(false);
      void runOllamaInstall(ports, confirmed);
    },
    [ports],
  );

  const start = useCallback(() => {
    setStarting(true);
    void runOllamaStart(ports).finally(() => alive.current && setStarting(false));
  }, [ports]);

  return {
    state,
    status,
    installError,
    confirmOpen,
    askToInstall: () => setConfirmOpen(true),
    answerConfirmation,
    start,
    starting,
  };
}
