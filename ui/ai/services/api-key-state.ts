// What the app knows about a provider's API key: whether it is there at all,
// whether it has the vendor's form, and what the last live check said. The
// state is computed, never stored; only the check's result and time are.
import { checkProviderApiKey } from "../api/provider-key-commands";
import type { ApiKeyValidation } from "../../data";

// "unreadable": the credential store did not answer for this key. The key may
// well exist, so it is neither missing nor usable.
export type ApiKeyState = "missing" | "invalid" | "pending" | "valid" | "unverified" | "unreadable";

// Vendor key forms: the published prefix, an optional marker, then a body of
// letters, digits, "_" and "-".
const keyForms: Record<string, RegExp> = {
  openai: /^sk-(?:proj-|svcacct-|admin-)?[A-Za-z0-9_-]{16,}$/,
  anthropic: /^sk-ant-(?:api\d{2}-)?[A-Za-z0-9_-]{16,}$/,
  gemini: /^AIza[A-Za-z0-9_-]{32,}$/,
  perplexity: /^pplx-[A-Za-z0-9_-]{16,}$/,
};

export function hasKeyForm(provider: string, key: string): boolean {
  return keyForms[provider]?.test(key.trim()) ?? false;
}

export interface KeyStateContext {
  validation?: ApiKeyValidation;
  isPending?: boolean;
}

// A well-formed key that nobody checked is "unverified" and already usable.
export function getApiKeyState(provider: string, key: string | undefined, context: KeyStateContext = {}): ApiKeyState {
  if (key === undefined) return "unreadable";
  if (key.trim() === "") return "missing";
  if (!hasKeyForm(provider, key)) return "invalid";
  if (context.isPending) return "pending";
  const stored = context.validation?.state;
  return stored === "valid" || stored === "invalid" ? stored : "unverified";
}

export function isApiKeyUsable(state: ApiKeyState): boolean {
  return state !== "missing" && state !== "invalid" && state !== "unreadable";
}

export type ValidationOutcome = "missing" | "invalid" | "valid" | "unverified";

// A live check through the provider's own service. It never throws: a check
// that could not run (no network, an unexpected status) is "unverified".
export async function validateApiKey(provider: string, key: string): Promise<ValidationOutcome> {
  const apiKey = key.trim();
  if (apiKey === "") return "missing";
  if (!hasKeyForm(provider, apiKey)) return "invalid";
  try {
    return (await checkProviderApiKey(provider, apiKey)) ? "valid" : "invalid";
  } catch {
    return "unverified";
  }
}
