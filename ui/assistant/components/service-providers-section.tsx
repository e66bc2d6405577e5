// The "Service Providers" category of the settings page: the local Ollama
// address, edited in the page's draft, and one field per cloud provider's API
// key and the web search key, each saved on its own when the user leaves it. Keys never leave the
// password fields in the clear and are never logged. "Refresh" asks the Ollama
// server for its models again, for every picker at once.
import { useId, type ReactNode } from "react";
import { useIsFetching, useQueryClient } from "@tanstack/react-query";
import {
  CircleAlert,
  CircleCheck,
  CircleDashed,
  CircleX,
  LoaderCircle,
  LockKeyhole,
  type LucideIcon,
} from "lucide-react";
import { Button, TextInput, cx } from "../../components";
import type { AssistantSettings } from "../../data";
import { cloudProviderIds, getApiKeyState, ollamaModelsPrefix, type ApiKeyState } from "../../ai";
import { apiKeyFieldLabels, keyFieldTitle, keyStatusLine } from "../services/key-status-texts";
import { useApiKeyEditor, type DraftUpdate } from "../hooks/use-api-key-editor";
import { SectionHeading, SettingsCard } from "./settings-panel";
import { WebSearchKeyField } from "./web-search-key-field";

export interface AssistantSettingsSectionProps {
  draft: AssistantSettings;
  onDraftChange: DraftUpdate;
  // Shown beside the heading: the settings page's Save and Reset.
  actions?: ReactNode;
}

const stateIcons: Record<ApiKeyState, { icon: LucideIcon; className: string }> = {
  valid: { icon: CircleCheck, className: "text-emerald-600" },
  invalid: { icon: CircleX, className: "text-red-600" },
  pending: { icon: LoaderCircle, className: "animate-spin text-accent" },
  unverified: { icon: CircleAlert, className: "text-amber-600" },
  missing: { icon: CircleDashed, className: "text-fg-subtle" },
  unreadable: { icon: LockKeyhole, className: "text-amber-600" },
};

function KeyField({
  provider,
  draft,
  pending,
  editor,
}: {
  provider: string;
  draft: AssistantSettings;
  pending: boolean;
  editor: ReturnType<typeof useApiKeyEditor>;
}) {
  const id = useId();
  const label = apiKeyFieldLabels[provider]!;
  const key = draft.apiKeys[provider];
  const validation = draft.apiKeyValidation[provider];
  const state = getApiKeyState(provider, key, { validation, isPending: pending });
  const { icon: Icon, className } = stateIcons[state];
  const title = keyFieldTitle(label, state);
  return (
    <div className="space-y-1" data-provider={provider}>
      <label htmlFor={id} className="block text-sm font-medium text-fg">
        {label}
      </label>
      <div className="flex items-center gap-2">
        <TextInput
          id={id}
          type="password"
          autoComplete="off"
          spellCheck={false}
          title={title}
          value={key ?? ""}
          placeholder={state === "unreadable" ? "Stored key could not be read" : "Paste your API key"}
          onChange={(event) => editor.type(provider, event.target.value)}
          onBlur={() => editor.leave(provider)}
        />
        <span title={title} aria-label={title} role="img" className="flex size-6 shrink-0 items-center justify-center">
          <Icon className={cx("size-5", className)} aria-hidden />
        </span>
        <Button
          variant="secondary"
          className="shrink-0"
          disabled={pending}
          aria-label={`Validate ${label}`}
          onClick={() => void editor.validate(provider)}
        >
          {pending ? "Checking…" : "Validate"}
        </Button>
      </div>
      <p className={cx("text-xs", state === "invalid" ? "text-red-600" : "text-fg-muted")} data-key-status={state}>
        {keyStatusLine(state, validation)}
      </p>
    </div>
  );
}

function RefreshModelsButton() {
  const queryClient = useQueryClient();
  const refreshing = useIsFetching({ queryKey: ollamaModelsPrefix }) > 0;
  return (
    <Button
      variant="secondary"
      className="shrink-0"
      disabled={refreshing}
      title="Load the Ollama server's model list again"
      onClick={() => void queryClient.invalidateQueries({ queryKey: ollamaModelsPrefix, refetchType: "all" })}
    >
      {refreshing ? "Refreshing…" : "Refresh"}
    </Button>
  );
}

export function ServiceProvidersSection({ draft, onDraftChange, actions }: AssistantSettingsSectionProps) {
  const baseUrlId = useId();
  const editor = useApiKeyEditor(draft, onDraftChange);
  return (
    <section aria-labelledby="service-providers-settings" className="space-y-4">
      <SectionHeading
        id="service-providers-settings"
        title="Service Providers"
        description="Connect the local model server and the cloud AI providers."
        actions={actions}
      />
      <SettingsCard title="Ollama" description="Configure the local endpoint used to load Ollama models for AI Chat.">
        <label htmlFor={baseUrlId} className="block text-sm font-medium text-fg">
          Ollama base URL
        </label>
        <div className="flex items-center gap-2">
          <TextInput
            id={baseUrlId}
            value={draft.ollamaBaseUrl}
            placeholder="http://127.0.0.1:11434"
            onChange={(event) => {
              const ollamaBaseUrl = event.target.value;
              onDraftChange((current) => ({ ...current, ollamaBaseUrl }));
            }}
          />
          <RefreshModelsButton />
        </div>
      </SettingsCard>
      <SettingsCard
        title="AI API Keys"
        description={
          <>
            <p>Stored locally for ChatGPT, Claude, Gemini, and Perplexity.</p>
            <p>
              API keys save when you leave the field. Validate also writes that provider's verification timestamp to
              disk immediately.
            </p>
          </>
        }
      >
        <div className="space-y-4">
          {cloudProviderIds.map((provider) => (
            <KeyField
              key={provider}
              provider={provider}
              draft={draft}
              pending={editor.pending.has(provider)}
              editor={editor}
            />
          ))}
        </div>
      </SettingsCard>
      <SettingsCard
        title="Web Search"
        description="The key of the search service that grounds assistant answers in web results."
      >
        <WebSearchKeyField draft={draft} onDraftChange={onDraftChange} />
      </SettingsCard>
    </section>
  );
}
