// What the Service Providers page says about one provider's key: the field's
// title and the status line under it.
import type { ApiKeyValidation } from "../../data";
import type { ApiKeyState } from "../../ai";

export const apiKeyFieldLabels: Record<string, string> = {
  openai: "ChatGPT / OpenAI",
  anthropic: "Claude / Anthropic",
  gemini: "Gemini",
  perplexity: "Perplexity",
};

// Month abbreviation, day, year, hour and minute in US English, then a full stop.
export function formatCheckedAt(checkedAt: string | undefined): string | null {
  if (!checkedAt) return null;
  const time = new Date(checkedAt);
  if (Number.isNaN(time.getTime())) return null;
  const text = time.toLocaleString("en-US", {
    month: "short",
    day: "numeric",
    year: "numeric",
    hour: "numeric",
    minute: "2-digit",
  });
  return `${text}.`;
}

export function keyFieldTitle(label: string, state: ApiKeyState): string {
  switch (state) {
    case "valid":
      return `${label} key validated successfully`;
    case "unverified":
      return `${label} key could not be verified right now`;
    case "invalid":
      return `${label} key is invalid`;
    case "pending":
      return `Checking ${label} key`;
    case "unreadable":
      return `${label} key could not be read from the keyring`;
    default:
      return `${label} key not detected`;
  }
}

export function keyStatusLine(state: ApiKeyState, validation: ApiKeyValidation | undefined): string {
  const checked = formatCheckedAt(validation?.checkedAt);
  switch (state) {
    case "missing":
      return "No key added yet.";
    case "pending":
      return "Checking now...";
    case "valid":
      return checked ? `Verified ${checked}` : "Ready to verify.";
    case "invalid":
      return checked ? `Last checked ${checked}` : "Key format looks invalid.";
    case "unreadable":
      return "The keyring did not answer. The stored key is kept; unlock the keyring and reopen Settings.";
    default:
      return checked ? `Last checked ${checked}` : "Not checked yet.";
  }
}
