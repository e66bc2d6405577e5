// The rules of the settings page's drafts: how number fields read what was
// typed, how the stored default theme is read, and what the assistant draft
// keeps after a save.
import type { AssistantSettings, HomePageSettings } from "../../data";

export type DefaultTheme = "system" | "light" | "dark";

// Any stored value other than the three themes counts as the system theme.
export function readThemeDraft(stored: string | null): DefaultTheme {
  return stored === "light" || stored === "dark" || stored === "system" ? stored : "system";
}

export { clampWholeNumber } from "../../components/whole-number-input";

export interface NumberFieldSpec {
  field: "cardRotationSeconds" | "newsSpotlightNonKeywordPercent" | "needsAttentionWindowAmount";
  label: string;
  min: number;
  max: number;
}

export const homePageNumberFields: NumberFieldSpec[] = [
  { field: "cardRotationSeconds", label: "Card rotation (seconds)", min: 1, max: 60 },
  { field: "newsSpotlightNonKeywordPercent", label: "Non-keyword news ratio (%)", min: 0, max: 100 },
  { field: "needsAttentionWindowAmount", label: "Needs attention window", min: 1, max: 999 },
];

export const attentionUnits: { value: HomePageSettings["needsAttentionWindowUnit"]; label: string }[] = [
  { value: "days", label: "Days" },
  { value: "weeks", label: "Weeks" },
  { value: "months", label: "Months" },
  { value: "years", label: "Years" },
];

const providerKeys = ["openai", "anthropic", "gemini", "perplexity"] as const;
const searchKeys = ["tavily"] as const;

// A key the credential store could not read is absent from both records and
// stays absent: an empty text there would later read as "clear this key".
function keptKeys(saved: Record<string, string>, draft: Record<string, string>, names: readonly string[]) {
  const kept: Record<string, string> = { ...draft };
  for (const name of names) {
    const stored = (saved[name] ?? "").trim();
    if (stored) kept[name] = saved[name]!;
    else if (draft[name] !== undefined) kept[name] = draft[name].trim();
    else delete kept[name];
  }
  return kept;
}

// After a save the draft keeps what the user had, with each key taken from the
// stored record when it answered one, otherwise the draft's trimmed text, and
// the validation states as stored.
export function assistantDraftAfterSave(draft: AssistantSettings, saved: AssistantSettings): AssistantSettings {
  return {
    ...draft,
    apiKeys: keptKeys(saved.apiKeys, draft.apiKeys, providerKeys),
    searchApiKeys: keptKeys(saved.searchApiKeys, draft.searchApiKeys, searchKeys),
    apiKeyValidation: saved.apiKeyValidation,
    searchApiKeyValidation: saved.searchApiKeyValidation,
  };
}

function changedKeys(draft: Record<string, string>, current: Record<string, string>) {
  return Object.fromEntries(Object.entries(draft).filter(([name, key]) => key !== current[name]));
}

// What "Save settings" sends for the assistant: the whole draft, but only the
// keys the user changed from what is stored. A key left as it was (or one the
// credential store could not read) is not sent, so the save can neither
// overwrite nor delete it.
export function assistantSavePatch(
  draft: AssistantSettings,
  current: AssistantSettings | undefined,
): AssistantSettings {
  if (!current) return draft;
  return {
    ...draft,
    apiKeys: changedKeys(draft.apiKeys, current.apiKeys),
    searchApiKeys: changedKeys(draft.searchApiKeys, current.searchApiKeys),
  };
}
