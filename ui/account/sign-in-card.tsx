// The signed-out account page's card: e-mail and password to sign in or to
// create an account, the password-reset link, and the browser sign-in with
// Google, with a way to stop waiting for it.
import { useEffect, useRef, useState, type FormEvent } from "react";
import { Cloud, Trophy } from "lucide-react";
import { Button, Card, TextInput } from "../components";
import type { AuthSession } from "../workspace/auth/use-auth-session";

function GoogleMark() {
  return (
    <svg viewBox="0 0 48 48" className="size-4" aria-hidden>
      <path
        fill="#EA4335"
        d="M24 9.5c3.5 0 6.6 1.2 9.1 3.6l6.8-6.8C35.8 2.4 30.3 0 24 0 14.6 0 6.6 5.4 2.7 13.2l7.9 6.2C12.5 13.6 17.8 9.5 24 9.5z"
      />
      <path
        fill="#4285F4"
        d="M46.5 24.5c0-1.6-.1-3.1-.4-4.5H24v9h12.7c-.6 3-2.3 5.5-4.8 7.2l7.6 5.9c4.4-4.1 7-10.1 7-17.6z"
      />
      <path
        fill="#FBBC05"
        d="M10.6 28.6c-.5-1.4-.8-3-.8-4.6s.3-3.2.8-4.6l-7.9-6.2C1 16.6 0 20.2 0 24s1 7.4 2.7 10.8l7.9-6.2z"
      />
      <path
        fill="#34A853"
        d="M24 48c6.5 0 11.9-2.1 15.9-5.8l-7.6-5.9c-2.1 1.4-4.9 2.3-8.3 2.3-6.2 0-11.5-4.1-13.4-9.8l-7.9 6.2C6.6 42.6 14.6 48 24 48z"
      />
    </svg>
  );
}

const unlocks = [
  { icon: Cloud, title: "Sync and integrations", text: "Keep your workspace and hosted services with your account." },
  { icon: Trophy, title: "Progress and rewards", text: "Carry your rank, rewards and reports across devices." },
];

export function SignInCard({ session }: { session: AuthSession }) {
  // An expired session still names its account, so the user signs in again
  // without typing the address.
  const [email, setEmail] = useState(() => (session.sessionExpired ? (session.email ?? "") : ""));
  const [password, setPassword] = useState("");
  const emailField = useRef<HTMLInputElement>(null);
  const creating = session.authFormMode === "createAccount";
  const busy = session.signInLoading || session.createAccountLoading || session.loading;
  useEffect(() => {
    if (creating) emailField.current?.focus();
  }, [creating]);
  useEffect(() => {
    if (session.sessionExpired && session.email) setEmail((typed) => typed || session.email || "");
  }, [session.sessionExpired, session.email]);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    void (creating ? session.registerAccount : session.beginPasswordLogin)(email, password);
  };
  const submitLabel = creating
    ? session.createAccountLoading
      ? "Creating account…"
      : "Create account"
    : session.passwordSignInLoading
      ? "Signing in…"
      : "Sign in";

  return (
    <div className="grid gap-4 lg:grid-cols-[minmax(0,28rem)_minmax(0,1fr)]">
      <Card className="p-6">
        <p className="text-xs font-semibold uppercase tracking-wide text-fg-subtle">Account access</p>
        <h2 className="mt-1 text-xl font-semibold text-fg">
          {creating ? "Create your Tavorin account" : "Sign in to Tavorin"}
        </h2>
        <form className="mt-5 flex flex-col gap-3" onSubmit={submit} noValidate={false}>
          {session.sessionExpired && session.email && !creating && (
            <p className="rounded-md border border-line bg-surface-muted px-3 py-2 text-sm text-fg-muted">
              Your session for {session.email} expired. Sign in again to continue.
            </p>
          )}
          {session.error && (
            <div
              role="alert"
              className="rounded-md border border-rose-500/40 bg-rose-500/10 px-3 py-2 text-sm text-rose-600 dark:text-rose-300"
            >
              {session.error}
            </div>
          )}
          <label className="flex flex-col gap-1 text-sm font-medium text-fg">
            Email
            <TextInput
              ref={emailField}
              type="email"
              required
              spellCheck={false}
              autoComplete={creating ? "email" : "username"}
              placeholder="you@example.com"
              value={email}
              disabled={busy}
              onChange={(event) => setEmail(event.target.value)}
            />
          </label>
          <label className="flex flex-col gap-1 text-sm font-medium text-fg">
            Password
            <TextInput
              type="password"
              required
              minLength={creating ? 8 : undefined}
              autoComplete={creating ? "new-password" : "current-password"}
              placeholder={creating ? "At least 8 characters" : "Password"}
              value={password}
              disabled={busy}
              onChange={(event) => setPassword(event.target.value)}
            />
          </label>
          {!creating && (
            <button
              type="button"
              className="self-end text-sm text-accent hover:underline disabled:opacity-50"
              disabled={busy}
              onClick={() => void session.openForgotPassword()}
            >
              Forgot password?
            </button>
          )}
          <Button type="submit" disabled={busy} className="mt-1">
            {submitLabel}
          </Button>
          {creating ? (
            <p className="text-center text-sm text-fg-muted">
              Already have an account?{" "}
              <button
                type="button"
                className="font-medium text-accent hover:underline disabled:opacity-50"
                disabled={busy}
                onClick={session.showSignInForm}
              >
                Sign in
              </button>
            </p>
          ) : (
            <>
              <div className="my-1 flex items-center gap-3 text-xs text-fg-subtle" role="separator">
                <span className="h-px flex-1 bg-line" /> Continue with <span className="h-px flex-1 bg-line" />
              </div>
              <Button variant="secondary" disabled={busy} onClick={() => void session.beginGoogleLogin()}>
                <GoogleMark /> {session.googleSignInLoading ? "Opening browser…" : "Continue with Google"}
              </Button>
              {session.signInLoading && (
                <Button variant="ghost" onClick={session.cancelLogin}>
                  Cancel sign-in
                </Button>
              )}
            </>
          )}
        </form>
      </Card>
      <Card className="p-6">
        <h3 className="text-sm font-semibold text-fg">Unlocks after sign-in</h3>
        <ul className="mt-4 flex flex-col gap-4">
          {unlocks.map(({ icon: Icon, title, text }) => (
            <li key={title} className="flex gap-3">
              <Icon className="mt-0.5 size-5 shrink-0 text-accent" aria-hidden />
              <div>
                <p className="text-sm font-medium text-fg">{title}</p>
                <p className="text-sm text-fg-muted">{text}</p>
              </div>
            </li>
          ))}
        </ul>
      </Card>
    </div>
  );
}
