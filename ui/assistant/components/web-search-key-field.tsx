// The Tavily key the assistant's web search sends, entered like the provider
// keys: a password field saved on its own when the user leaves it, and only
// when the user changed it, so leaving an unreadable key's empty field never
// deletes the stored key.
import { useId, useRef } from "react";
import { TextInput, errorMessageOf, showToast } from "../../components";
import { useUpdateAssistantSettings, type AssistantSettings } from "../../data";
import type { DraftUpdate } from "../hooks/use-api-key-editor";

export function WebSearchKeyField({ draft, onDraftChange }: { draft: AssistantSettings; onDraftChange: DraftUpdate }) {
  const id = useId();
  const update = useUpdateAssistantSettings();
  const edited = useRef(false);
  const latest = useRef(draft);
  latest.current = draft;
  const key = draft.searchApiKeys.tavily;
  return (
    <div className="space-y-1">
      <label htmlFor={id} className="block text-sm font-medium text-fg">
        Tavily
      </label>
      <TextInput
        id={id}
        type="password"
        autoComplete="off"
        spellCheck={false}
        value={key ?? ""}
        placeholder={key === undefined ? "Stored key could not be read" : "Paste your API key"}
        onChange={(event) => {
          edited.current = true;
          const tavily = event.target.value;
          onDraftChange((current) => ({ ...current, searchApiKeys: { ...current.searchApiKeys, tavily } }));
        }}
        onBlur={() => {
          if (!edited.current) return;
          edited.current = false;
          const tavily = latest.current.searchApiKeys.tavily ?? "";
          update
            .mutateAsync({ searchApiKeys: { tavily } })
            .catch((error: unknown) => showToast("Could not save API key", errorMessageOf(error), "error"));
        }}
      />
      <p className="text-xs text-fg-muted">Used when web search is on for an assistant message.</p>
    </div>
  );
}
