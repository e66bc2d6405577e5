// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appToastEvent, resetToastMemory, type AppToast } from "../../components/show-toast";
import { ScriptedBridge } from "../../testing/scripted-bridge";
import { friendlyBrowserSignInError, friendlySignInError } from "./sign-in-error-text";
import { browserSignInReminderMs, useAuthSession } from "./use-auth-session";

const signedIn = {
  signedIn: true,
  email: "ann@example.com",
  userName: "Ann",
  avatarUrl: null,
  offline: false,
  sessionExpired: false,
};
const signedOut = {
  signedIn: false,
  email: null,
  userName: null,
  avatarUrl: null,
  offline: false,
  sessionExpired: false,
};

let bridge: ScriptedBridge;
let toasts: AppToast[];
const onToast = (event: Event) => toasts.push(...(event as CustomEvent<AppToast[]>).detail);

// A browser sign-in the test ends by hand, as the native command answers only
// once the sign-in is over.
function pendingBrowserSignIn() {
  const ends: { resolve: () => void; reject: (sentence: string) => void }[] = [];
  bridge.on("auth_start_google_login", () => new Promise<void>((resolve, reject) => ends.push({ resolve, reject })));
  return ends;
}

async function mounted() {
  const hook = renderHook(() => useAuthSession());
  await act(async () => {});
  return hook;
}

beforeEach(() => {
  toasts = [];
  resetToastMemory();
  window.addEventListener(appToastEvent, onToast);
  bridge = new ScriptedBridge().install();
  bridge.on("auth_status", () => signedOut).on("auth_cancel_login", () => null);
});

afterEach(() => {
  window.removeEventListener(appToastEvent, onToast);
  bridge.uninstall();
  vi.useRealTimers();
});

describe("the sign-in error texts", () => {
  it.each([
    ["Email or password is incorrect.", "Email or password is incorrect."],
    [
      "The auth server rate limited this request. Try again later.",
      "Too many sign-in attempts. Wait a moment and try again.",
    ],
    [
      "Network request failed: Could not connect to server",
      "Network error during sign-in. Check your internet connection and try again.",
    ],
    [
      "The auth server returned an invalid response: Sign-in is not available on this server yet.",
      "Sign-in is not available yet. Try again later or contact support.",
    ],
    [
      "An account with this email already exists. Sign in instead.",
      "An account with this email already exists. Sign in instead.",
    ],
    ["Sign in requires the Tavorin desktop app.", "Sign in requires the Tavorin desktop app."],
  ])("the password form shows %j as %j", (native, shown) => {
    expect(friendlySignInError(new Error(native))).toBe(shown);
    expect(friendlySignInError(native)).toBe(shown);
  });

  it.each([
    [
      "Could not open browser: no handler",
      "Tavorin could not open your default browser. Check your default browser setting and try again.",
    ],
    [
      "The sign-in request timed out. Try signing in again.",
      "Sign-in timed out before Tavorin received the callback. Retry and complete sign-in in your browser.",
    ],
    [
      "Authentication is already in progress.",
      "A sign-in request is already in progress. Finish that browser flow or wait a moment, then try again.",
    ],
    [
      "The sign-in callback did not match this device request.",
      "Sign-in callback validation failed. Allow Tavorin callback links and try again.",
    ],
    ["The sign-in callback was invalid.", "The sign-in callback was invalid."],
    ["Network request failed: timeout", "Network error during sign-in. Check your internet connection and try again."],
  ])("the browser sign-in shows %j as %j", (native, shown) => {
    expect(friendlyBrowserSignInError(new Error(native))).toBe(shown);
  });
});

describe("useAuthSession", () => {
  it("loads the status and follows the sign-in, sign-out and expiry events", async () => {
    const { result } = await mounted();
    expect(result.current).toMatchObject({ loading: false, signedIn: false, email: null });
    bridge.on("auth_status", () => signedIn);
    await act(async () =>
      bridge.emit("auth://signed-in", { email: "ann@example.com", userName: "Ann", avatarUrl: null }),
    );
    expect(result.current).toMatchObject({ signedIn: true, email: "ann@example.com", userName: "Ann" });

    await act(async () => bridge.emit("auth://re-login-required", null));
    expect(result.current).toMatchObject({
      signedIn: false,
      email: "ann@example.com",
      userName: "Ann",
      sessionExpired: true,
    });
    expect(toasts.map((toast) => [toast.tone, toast.title, toast.body])).toEqual([
      ["info", "Session expired", "Sign in again to continue using Tavorin Velomar."],
    ]);

    await act(async () => bridge.emit("auth://signed-out", null));
    expect(result.current).toMatchObject({
      signedIn: false,
      email: null,
      sessionExpired: false,
      authFormMode: "signIn",
    });
  });

  it("ends its subscriptions when the component goes away", async () => {
    const { unmount } = await mounted();
    expect(bridge.listenerCount("auth://signed-in")).toBe(1);
    unmount();
    expect(bridge.listenerCount("auth://signed-in")).toBe(0);
    expect(bridge.listenerCount("auth://re-login-required")).toBe(0);
  });

  it("signs in with a password and says as whom, or shows the refusal in the form and a toast", async () => {
    bridge.on("auth_login_with_password", () => {
      bridge.on("auth_status", () => signedIn);
      return null;
    });
    const { result } = await mounted();
    await act(() => result.current.beginPasswordLogin(" Ann@Example.com ", " pw "));
    expect(bridge.callsOf("auth_login_with_password")[0]!.args).toEqual({
      email: " Ann@Example.com ",
      password: " pw ",
    });
    expect(result.current.signedIn).toBe(true);
    expect(toasts.at(-1)).toMatchObject({
      tone: "success",
      title: "Sign-in succeeded",
      body: "Signed in as ann@example.com.",
    });

    bridge.on("auth_register_with_password", () =>
      Promise.reject("The auth server rate limited this request. Try again later."),
    );
    await act(() => result.current.registerAccount("new@example.com", "long enough"));
    expect(result.current.error).toBe("Too many sign-in attempts. Wait a moment and try again.");
    expect(toasts.at(-1)).toMatchObject({
      tone: "error",
      title: "Could not create account",
      body: "Too many sign-in attempts. Wait a moment and try again.",
    });
    expect(result.current.createAccountLoading).toBe(false);
  });

  it("reminds once at 12 s of a browser sign-in still waiting, and not for one that ended at 11 s", async () => {
    vi.useFakeTimers();
    const ends = pendingBrowserSignIn();
    const { result } = await mounted();
    act(() => {
      void result.current.beginGoogleLogin();
    });
    await act(async () => vi.advanceTimersByTime(11_000));
    await act(async () => ends[0]!.resolve());
    await act(async () => vi.advanceTimersByTime(5_000));
    expect(toasts.filter((toast) => toast.title === "Waiting for sign-in")).toHaveLength(0);

    act(() => {
      void result.current.beginGoogleLogin();
    });
    await act(async () => vi.advanceTimersByTime(browserSignInReminderMs - 1));
    expect(toasts.filter((toast) => toast.title === "Waiting for sign-in")).toHaveLength(0);
    await act(async () => vi.advanceTimersByTime(1));
    await act(async () => vi.advanceTimersByTime(30_000));
    expect(toasts.filter((toast) => toast.title === "Waiting for sign-in")).toHaveLength(1);
    expect(result.current.googleSignInLoading).toBe(true);
  });

  it("shows only the cancel toast when the native sign-in then fails as canceled", async () => {
    const ends = pendingBrowserSignIn();
    const { result } = await mounted();
    act(() => {
      void result.current.beginGoogleLogin();
    });
    await act(async () => {});
    expect(result.current.googleSignInLoading).toBe(true);
    act(() => result.current.cancelLogin());
    expect(result.current.googleSignInLoading).toBe(false);
    expect(bridge.callsOf("auth_cancel_login")).toHaveLength(1);
    await act(async () => ends[0]!.reject("Sign-in was canceled. Try again when you're ready."));
    expect(toasts.map((toast) => toast.title)).toEqual(["Sign-in wait canceled"]);
    expect(result.current.error).toBeNull();
  });

  it("raises no toast for a browser sign-in that ends signed out, and the advice for one that fails", async () => {
    const ends = pendingBrowserSignIn();
    const { result } = await mounted();
    act(() => {
      void result.current.beginGoogleLogin();
    });
    await act(async () => ends[0]!.resolve());
    expect(toasts).toEqual([]);
    expect(result.current).toMatchObject({ signedIn: false, googleSignInLoading: false, error: null });

    act(() => {
      void result.current.beginGoogleLogin();
    });
    await act(async () => ends[1]!.reject("The sign-in request timed out. Try signing in again."));
    const advice =
      "Sign-in timed out before Tavorin received the callback. Retry and complete sign-in in your browser.";
    expect(result.current.error).toBe(advice);
    expect(toasts.map((toast) => [toast.title, toast.body])).toEqual([["Sign-in failed", advice]]);
  });

  it("refuses the sign-in actions outside the desktop shell with their own sentences", async () => {
    bridge.uninstall();
    const { result } = await mounted();
    await act(() => result.current.beginPasswordLogin("a@example.com", "pw"));
    expect(result.current.error).toBe("Sign in requires the Tavorin desktop app.");
    await act(() => result.current.registerAccount("a@example.com", "long enough"));
    expect(result.current.error).toBe("Account creation requires the Tavorin desktop app.");
    await act(() => result.current.openForgotPassword());
    expect(result.current.error).toBe("Password reset requires the Tavorin desktop app.");
    expect(result.current.status).toEqual({ signedIn: false, email: null, offline: false, sessionExpired: false });
  });
});
