// Key entry on the Service Providers page. Typing edits the page's draft; leaving
// a field the user changed saves that one key at once; "Validate" checks the key
// live and saves it with the result. Saves run one after another, in the order
// they were asked for, so an older save never lands over a newer one.
//
// A field the user did not change is never saved: leaving an empty field whose
// key the keyring could not read must not delete that key.
import { useRef, useState } from "react";
import { nowIso, useUpdateAssistantSettings, type ApiKeyValidation, type AssistantSettings } from "../../data";
import { errorMessageOf, showToast } from "../../components";
import { validateApiKey } from "../../ai";
import { apiKeyFieldLabels } from "../services/key-status-texts";

export type DraftUpdate = (update: (draft: AssistantSettings) => AssistantSettings) => void;

const withoutEntry = (map: Record<string, ApiKeyValidation>, provider: string) => {
  const next = { ...map };
  delete next[provider];
  return next;
};

const validationToasts = {
  valid: { tone: "success", title: "API key validated", tail: " key is valid." },
  invalid: { tone: "error", title: "API key invalid", tail: " key could not be validated." },
  other: { tone: "info", title: "Validation unavailable", tail: " key could not be verified right now." },
} as const;

export function useApiKeyEditor(draft: AssistantSettings, onDraftChange: DraftUpdate) {
  const update = useUpdateAssistantSettings();
  const [pending, setPending] = useState<ReadonlySet<string>>(new Set());
  const edited = useRef(new Set<string>());
  const chain = useRef<Promise<unknown>>(Promise.resolve());
  const latest = useRef(draft);
  latest.current = draft;

  // Saves one provider's key (and its validation when given) after every
  // earlier save, then lets the draft take what was stored, unless the user
  // has typed into that field again meanwhile.
  const saveKey = (provider: string, key: string, validation?: ApiKeyValidation) => {
    const run = chain.current.then(async () => {
      const patch: Partial<AssistantSettings> = { apiKeys: { [provider]: key } };
      if (validation) patch.apiKeyValidation = { [provider]: validation };
      const saved = await update.mutateAsync(patch);
      onDraftChange((current) => {
        // Fields typed into since keep what the user has; the rest take what was stored.
        const apiKeyValidation = { ...saved.apiKeyValidation };
        for (const p of edited.current) {
          const own = current.apiKeyValidation[p];
          if (own) apiKeyValidation[p] = own;
          else delete apiKeyValidation[p];
        }
        const apiKeys = { ...current.apiKeys };
        const stored = saved.apiKeys[provider];
        if (!edited.current.has(provider) && stored) apiKeys[provider] = stored;
        return { ...current, apiKeys, apiKeyValidation };
      });
      return saved;
    });
    chain.current = run.catch(() => undefined);
    return run;
  };

  const type = (provider: string, key: string) => {
    edited.current.add(provider);
    onDraftChange((current) => ({
      ...current,
      apiKeys: { ...current.apiKeys, [provider]: key },
      apiKeyValidation: withoutEntry(current.apiKeyValidation, provider),
    }));
  };

  const leave = (provider: string) => {
    if (!edited.current.has(provider)) return;
    edited.current.delete(provider);
    const current = latest.current;
    const key = current.apiKeys[provider] ?? "";
    saveKey(provider, key, current.apiKeyValidation[provider]).catch((error) =>
      showToast("Could not save API key", errorMessageOf(error), "error"),
    );
  };

  const validate = async (provider: string) => {
    const label = apiKeyFieldLabels[provider] ?? provider;
    const key = (latest.current.apiKeys[provider] ?? "").trim();
    if (key === "") {
      showToast("API key required", "Enter an API key before validation.", "info");
      return;
    }
    setPending((set) => new Set(set).add(provider));
    try {
      const checkedAt = nowIso();
      const result = await validateApiKey(provider, key);
      const texts =
        result === "valid"
          ? validationToasts.valid
          : result === "invalid"
            ? validationToasts.invalid
            : validationToasts.other;
      showToast(texts.title, `${label}${texts.tail}`, texts.tone);
      if (result === "missing") return;
      const validation: ApiKeyValidation = { checkedAt, state: result };
      edited.current.delete(provider);
      onDraftChange((current) => ({
        ...current,
        apiKeyValidation: { ...current.apiKeyValidation, [provider]: validation },
      }));
      try {
        await saveKey(provider, key, validation);
        showToast("API key saved", `${label} key validation was saved.`, "success");
      } catch (error) {
        showToast("Could not save API key state", errorMessageOf(error), "error");
      }
    } catch (error) {
      showToast("Validation failed", errorMessageOf(error), "error");
    } finally {
      setPending((set) => {
        const next = new Set(set);
        next.delete(provider);
        return next;
      });
    }
  };

  return { pending, type, leave, validate };
}
