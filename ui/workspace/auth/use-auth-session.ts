// The sign-in state every screen reads: the account status, loaded when the
// component first shows and read again on the account events.
import { useCallback, useEffect, useState } from "react";
import { invoke, isDesktopShell, listen } from "../../bridge";

export interface AuthStatus {
  signedIn: boolean;
  email: string | null;
  userName: string | null;
  avatarUrl: string | null;
  offline: boolean;
  sessionExpired: boolean;
}

const signedOutStatus: AuthStatus = { signedIn: false, email: null, userName: null, avatarUrl: null, offline: false, sessionExpired: false };

export interface AuthSession extends AuthStatus {
  status: AuthStatus;
  loading: boolean;
  refresh: () => Promise<void>;
}

const accountEvents = ["auth://signed-in", "auth://signed-out", "auth://re-login-required", "auth://session-refreshed"];

export function useAuthSession(): AuthSession {
  const [status, setStatus] = useState<AuthStatus>(signedOutStatus);
  const [loading, setLoading] = useState(true);
  const refresh = useCallback(async () => {
    if (!isDesktopShell()) {
      setLoading(false);
      return;
    }
    try {
      setStatus({ ...signedOutStatus, ...(await invoke<AuthStatus>("auth_status")) });
    } catch {
      setStatus(signedOutStatus);
    } finally {
      setLoading(false);
    }
  }, []);
  useEffect(() => {
    void refresh();
    if (!isDesktopShell()) return undefined;
    const stops = accountEvents.map((event) => listen(event, () => void refresh()));
    return () => stops.forEach((stop) => stop());
  }, [refresh]);
  return { ...status, status, loading, refresh };
}
