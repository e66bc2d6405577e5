// The sign-in state every screen reads: the account status, loaded when the
// component first shows and kept current through the account events, and the
// actions that sign in (password, registration, the browser), cancel a
// browser sign-in, open the password-reset page and sign out. Each component
// that calls the hook holds its own copy; a sign-in started on one screen
// reaches the others through "auth://signed-in".
import { useCallback, useEffect, useRef, useState } from "react";
import {
  cancelBrowserSignIn,
  getAuthStatus,
  getForgotPasswordUrl,
  onReLoginRequired,
  onSignedIn,
  onSignedOut,
  openExternalUrl,
  registerWithPassword,
  signedOutStatus,
  signInWithPassword,
  signOutAccount,
  startBrowserSignIn,
  type AuthStatus,
} from "../../bridge";
import { showToast } from "../../components";
import { friendlyBrowserSignInError, friendlySignInError, messageOf } from "./sign-in-error-text";

export type AuthFormMode = "signIn" | "createAccount";

export const browserSignInReminderMs = 12_000;

export interface AuthSession {
  status: AuthStatus;
  signedIn: boolean;
  email: string | null;
  userName: string | null;
  avatarUrl: string | null;
  offline: boolean;
  sessionExpired: boolean;
  loading: boolean;
  authFormMode: AuthFormMode;
  passwordSignInLoading: boolean;
  googleSignInLoading: boolean;
  createAccountLoading: boolean;
  signInLoading: boolean;
  error: string | null;
  beginPasswordLogin: (email: string, password: string) => Promise<void>;
  registerAccount: (email: string, password: string) => Promise<void>;
  openForgotPassword: () => Promise<void>;
  beginGoogleLogin: () => Promise<void>;
  cancelLogin: () => void;
  showCreateAccountForm: () => void;
  showSignInForm: () => void;
  setAuthFormMode: (mode: AuthFormMode) => void;
  signOut: () => Promise<void>;
  refresh: () => Promise<void>;
}

const signedInBody = (status: AuthStatus, fallback: string) =>
  status.email ? `Signed in as ${status.email}.` : fallback;

export function useAuthSession(): AuthSession {
  const [status, setStatus] = useState<AuthStatus>(signedOutStatus);
  const [loading, setLoading] = useState(true);
  const [authFormMode, setAuthFormMode] = useState<AuthFormMode>("signIn");
  const [passwordSignInLoading, setPasswordSignInLoading] = useState(false);
  const [googleSignInLoading, setGoogleSignInLoading] = useState(false);
  const [createAccountLoading, setCreateAccountLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);

  // The flags as of the last render, for the guards of actions called twice
  // before React has rendered again.
  const busy = useRef({ password: false, google: false, create: false });
  busy.current = { password: passwordSignInLoading, google: googleSignInLoading, create: createAccountLoading };
  const attempts = useRef({
    counter: 0,
    current: null as number | null,
    cancelled: new Set<number>(),
    timers: new Map<number, ReturnType<typeof setTimeout>>(),
  });
  const mounted = useRef(true);

  const refresh = useCallback(async () => {
    setLoading(true);
    setError(null);
    try {
      const next = await getAuthStatus();
      if (mounted.current) setStatus(next);
    } catch (failure) {
      if (mounted.current) setError(messageOf(failure));
    } finally {
      if (mounted.current) setLoading(false);
    }
  }, []);

  useEffect(() => {
    mounted.current = true;
    void refresh();
    let ended = false;
    const endings: (() => void)[] = [];
    const keep = (subscription: Promise<() => void>) => {
      void subscription.then((end) => (ended ? end() : endings.push(end)));
    };
    keep(onSignedIn(() => void refresh()));
    keep(
      onSignedOut(() => {
        setStatus(signedOutStatus);
        setAuthFormMode("signIn");
      }),
    );
    keep(
      onReLoginRequired(() => {
        setStatus((previous) => ({
          signedIn: false,
          email: previous.email ?? null,
          userName: previous.userName ?? null,
          avatarUrl: previous.avatarUrl ?? null,
          offline: false,
          sessionExpired: true,
        }));
        showToast("Session expired", "Sign in again to continue using Tavorin Velomar.", "info");
      }),
    );
    const timers = attempts.current.timers;
    return () => {
      ended = true;
      mounted.current = false;
      for (const end of endings.splice(0)) end();
      for (const timer of timers.values()) clearTimeout(timer);
      timers.clear();
    };
  }, [refresh]);

  const credentialAction = (register: boolean) => async (email: string, password: string) => {
    const flags = busy.current;
    if (flags.password || flags.google || flags.create) return;
    const setBusy = register ? setCreateAccountLoading : setPasswordSignInLoading;
    busy.current = { ...flags, [register ? "create" : "password"]: true };
    setBusy(true);
    setError(null);
    try {
      await (register ? registerWithPassword : signInWithPassword)(email, password);
      await refresh();
      const after = await getAuthStatus();
      if (register) showToast("Account created", signedInBody(after, "Your account is ready."), "success");
      else showToast("Sign-in succeeded", signedInBody(after, "Your account is now connected."), "success");
    } catch (failure) {
      const message = friendlySignInError(failure);
      setError(message);
      showToast(register ? "Could not create account" : "Sign-in failed", message, "error");
    } finally {
      setBusy(false);
    }
  };

  const beginGoogleLogin = async () => {
    const flags = busy.current;
    if (flags.password || flags.google) return;
    const tracked = attempts.current;
    const attempt = ++tracked.counter;
    tracked.current = attempt;
    busy.current = { ...flags, google: true };
    setGoogleSignInLoading(true);
    setError(null);
    tracked.timers.set(
      attempt,
      setTimeout(() => {
        if (tracked.cancelled.has(attempt) || tracked.current !== attempt) return;
        showToast(
          "Waiting for sign-in",
          "Complete sign-in in your browser, then return to Tavorin. If no browser opened, check your default browser settings and try again.",
          "info",
        );
      }, browserSignInReminderMs),
    );
    try {
      await startBrowserSignIn();
      await refresh();
      const after = await getAuthStatus();
      if (after.signedIn)
        showToast("Sign-in succeeded", signedInBody(after, "Your account is now connected."), "success");
    } catch (failure) {
      if (!tracked.cancelled.has(attempt)) {
        const message = friendlyBrowserSignInError(failure);
        setError(message);
        showToast("Sign-in failed", message, "error");
      }
    } finally {
      clearTimeout(tracked.timers.get(attempt));
      tracked.timers.delete(attempt);
      tracked.cancelled.delete(attempt);
      if (tracked.current === attempt) {
        tracked.current = null;
        setGoogleSignInLoading(false);
      }
    }
  };

  const cancelLogin = () => {
    const tracked = attempts.current;
    if (tracked.current !== null) {
      tracked.cancelled.add(tracked.current);
      clearTimeout(tracked.timers.get(tracked.current));
      tracked.timers.delete(tracked.current);
    }
    tracked.current = null;
    busy.current = { ...busy.current, google: false };
    setGoogleSignInLoading(false);
    setError(null);
    void cancelBrowserSignIn().catch(() => {});
    showToast("Sign-in wait canceled", "You can start a new sign-in attempt whenever you are ready.", "info");
  };

  const openForgotPassword = async () => {
    setError(null);
    try {
      await openExternalUrl(await getForgotPasswordUrl());
      showToast("Password reset", "Complete password reset in your browser, then return here to sign in.", "info");
    } catch (failure) {
      const message = messageOf(failure);
      setError(message);
      showToast("Could not open password reset", message, "error");
    }
  };

  const signOut = async () => {
    setError(null);
    try {
      await signOutAccount();
      setStatus(signedOutStatus);
      setAuthFormMode("signIn");
    } catch (failure) {
      setError(messageOf(failure));
    }
  };

  const changeMode = (mode: AuthFormMode) => {
    setAuthFormMode(mode);
    setError(null);
  };

  return {
    status,
    signedIn: status.signedIn,
    email: status.email ?? null,
    userName: status.userName ?? null,
    avatarUrl: status.avatarUrl ?? null,
    offline: status.offline,
    sessionExpired: status.sessionExpired,
    loading,
    authFormMode,
    passwordSignInLoading,
    googleSignInLoading,
    createAccountLoading,
    signInLoading: passwordSignInLoading || googleSignInLoading,
    error,
    beginPasswordLogin: credentialAction(false),
    registerAccount: credentialAction(true),
    openForgotPassword,
    beginGoogleLogin,
    cancelLogin,
    showCreateAccountForm: () => changeMode("createAccount"),
    showSignInForm: () => changeMode("signIn"),
    setAuthFormMode,
    signOut,
    refresh,
  };
}
