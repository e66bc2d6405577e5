// The account commands and events: password sign-in and registration, the
// browser sign-in and its cancel, the password-reset page, sign-out and the
// account status. The sign-in commands are refused before anything is sent
// when the page runs outside the desktop shell.
import { invoke, isDesktopShell, listen } from "./ipc";

export interface AuthStatus {
  signedIn: boolean;
  email: string | null;
  userName?: string | null;
  avatarUrl?: string | null;
  offline: boolean;
  sessionExpired: boolean;
}

export interface SignedInProfile {
  email: string | null;
  userName: string | null;
  avatarUrl: string | null;
}

export const signedOutStatus: AuthStatus = { signedIn: false, email: null, offline: false, sessionExpired: false };

export const authEvents = {
  signedIn: "auth://signed-in",
  signedOut: "auth://signed-out",
  reLoginRequired: "auth://re-login-required",
} as const;

function requireDesktop(sentence: string): void {
  if (!isDesktopShell()) throw new Error(sentence);
}

export async function signInWithPassword(email: string, password: string): Promise<void> {
  requireDesktop("Sign in requires the Tavorin desktop app.");
  await invoke("auth_login_with_password", { email, password });
}

export async function registerWithPassword(email: string, password: string): Promise<void> {
  requireDesktop("Account creation requires the Tavorin desktop app.");
  await invoke("auth_register_with_password", { email, password });
}

export async function getForgotPasswordUrl(): Promise<string> {
  requireDesktop("Password reset requires the Tavorin desktop app.");
  return invoke<string>("auth_open_forgot_password");
}

// The account website's sign-in page under the web base the core runs with.
export async function getAccountWebPageUrl(): Promise<string> {
  requireDesktop("The Tavorin website opens from the Tavorin desktop app.");
  return invoke<string>("auth_account_web_page");
}

// Settles only when the browser sign-in has ended.
export async function startBrowserSignIn(): Promise<void> {
  requireDesktop("Sign in requires the Tavorin desktop app.");
  await invoke("auth_start_google_login");
}

export async function cancelBrowserSignIn(): Promise<void> {
  if (!isDesktopShell()) return;
  await invoke("auth_cancel_login");
}

export async function signOutAccount(): Promise<void> {
  if (!isDesktopShell()) return;
  await invoke("auth_logout");
}

export async function getAuthStatus(): Promise<AuthStatus> {
  if (!isDesktopShell()) return { ...signedOutStatus };
  return invoke<AuthStatus>("auth_status");
}

// Each answers the function that ends the subscription.
export async function onSignedIn(handler: (profile: SignedInProfile) => void): Promise<() => void> {
  return listen<SignedInProfile>(authEvents.signedIn, handler);
}

export async function onSignedOut(handler: () => void): Promise<() => void> {
  return listen(authEvents.signedOut, () => handler());
}

export async function onReLoginRequired(handler: () => void): Promise<() => void> {
  return listen(authEvents.reLoginRequired, () => handler());
}
