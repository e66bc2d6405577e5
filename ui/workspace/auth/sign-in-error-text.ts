// The sentences the sign-in form shows for a failure: the native sentence
// turned into advice where a known phrase is in it, else the sentence itself.
type Rule = readonly [phrases: readonly string[], text: string];

const networkText = "Network error during sign-in. Check your internet connection and try again.";

const passwordRules: readonly Rule[] = [
  [["incorrect"], "Email or password is incorrect."],
  [["rate limit"], "Too many sign-in attempts. Wait a moment and try again."],
  [["network request failed"], networkText],
  [["not available on this server"], "Sign-in is not available yet. Try again later or contact support."],
];

const browserRules: readonly Rule[] = [
  [
    ["could not open browser"],
    "Tavorin could not open your default browser. Check your default browser setting and try again.",
  ],
  [
    ["timed out"],
    "Sign-in timed out before Tavorin received the callback. Retry and complete sign-in in your browser.",
  ],
  [
    ["already in progress"],
    "A sign-in request is already in progress. Finish that browser flow or wait a moment, then try again.",
  ],
  [
    ["invalid callback", "did not match this device request"],
    "Sign-in callback validation failed. Allow Tavorin callback links and try again.",
  ],
  [["network request failed"], networkText],
];

export function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "object" && error !== null && "message" in error)
    return String((error as { message: unknown }).message);
  return String(error);
}

function mapped(rules: readonly Rule[], error: unknown): string {
  const message = messageOf(error);
  const lower = message.toLowerCase();
  return rules.find(([phrases]) => phrases.some((phrase) => lower.includes(phrase)))?.[1] ?? message;
}

export const friendlySignInError = (error: unknown): string => mapped(passwordRules, error);
export const friendlyBrowserSignInError = (error: unknown): string => mapped(browserRules, error);
