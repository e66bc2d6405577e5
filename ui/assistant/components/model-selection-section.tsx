// The "AI Model Selection" category of the settings page: the default chat,
// follow-up and background models, the advanced limits with the Ollama
// restart, and which cloud and local models the pickers offer. Everything here
// edits the page's draft except "Restart Ollama", which saves the parallelism
// it restarts with.
import { useEffect, useId, useState, type ReactNode } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { ChevronDown, RotateCw } from "lucide-react";
import { Button, TextInput, clampWholeNumber, cx, errorMessageOf, showToast } from "../../components";
import { useUpdateAssistantSettings, type AssistantSettings } from "../../data";
import { restartOllamaService } from "../api/ollama-service";
import {
  getApiKeyState,
  type ApiKeyState,
  formatModelName,
  modelCatalogue,
  buildModelOptions,
  enabledCloudModels,
  enabledModelFields,
  findOption,
  sortOllamaNames,
  type ModelOption,
  parseModelChoice,
  type CloudProviderId,
  ollamaModelsPrefix,
  useOllamaModelNames,
} from "../../ai";
import {
  advancedDefaults,
  advancedFields,
  chatChoicePatch,
  localListPatch,
  reconcileSelections,
  storedCloudList,
  type AdvancedFieldSpec,
} from "../services/model-selection-rules";
import type { AssistantSettingsSectionProps } from "./service-providers-section";
import { SectionHeading, SettingsCard } from "./settings-panel";

type Patch = Partial<AssistantSettings>;

const optionText = (option: ModelOption) => `${option.providerLabel} - ${option.label}`;

function ModelSelect({
  label,
  value,
  options,
  loading,
  onChange,
}: {
  label: string;
  value: string;
  options: readonly ModelOption[];
  loading: boolean;
  onChange: (value: string) => void;
}) {
  const id = useId();
  return (
    <div className="space-y-1">
      <label htmlFor={id} className="block text-sm font-medium text-fg">
        {label}
      </label>
      <select
        id={id}
        value={value}
        onChange={(event) => onChange(event.target.value)}
        className="block h-9 w-full rounded-md border border-line bg-surface px-3 text-sm text-fg focus:outline-none focus:ring-2 focus:ring-accent/40"
      >
        <option value="">{loading && options.length === 0 ? "Loading models..." : "Select a model"}</option>
        {options.map((option) => (
          <option key={option.value} value={option.value}>
            {optionText(option)}
          </option>
        ))}
      </select>
    </div>
  );
}

function CheckboxRow({
  label,
  checked,
  onChange,
}: {
  label: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
}) {
  return (
    <label className="flex items-center gap-2 text-sm text-fg">
      <input
        type="checkbox"
        className="size-4 accent-[var(--tv-accent)]"
        checked={checked}
        onChange={(event) => onChange(event.target.checked)}
      />
      {label}
    </label>
  );
}

function Switch({ label, checked, onChange }: { label: string; checked: boolean; onChange: (on: boolean) => void }) {
  return (
    <label className="flex items-center justify-between gap-3 rounded-md border border-line px-3 py-2 text-sm text-fg">
      <span className="min-w-0 truncate">{label}</span>
      <button
        type="button"
        role="switch"
        aria-checked={checked}
        aria-label={label}
        onClick={() => onChange(!checked)}
        className={cx("relative h-5 w-9 shrink-0 rounded-full transition-colors", checked ? "bg-accent" : "bg-line")}
      >
        <span
          className={cx(
            "absolute top-0.5 size-4 rounded-full bg-white shadow transition-all",
            checked ? "left-4" : "left-0.5",
          )}
        />
      </button>
    </label>
  );
}

function Collapsible({ title, description, children }: { title: string; description: string; children: ReactNode }) {
  const [open, setOpen] = useState(false);
  return (
    <section className="rounded-lg border border-line bg-surface">
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
        className="flex w-full items-center justify-between gap-3 p-4 text-left"
      >
        <span>
          <span className="block text-sm font-semibold text-fg">{title}</span>
          <span className="block text-xs text-fg-muted">{description}</span>
        </span>
        <ChevronDown
          className={cx("size-4 shrink-0 text-fg-subtle transition-transform", open && "rotate-180")}
          aria-hidden
        />
      </button>
      {open && <div className="space-y-3 border-t border-line p-4">{children}</div>}
    </section>
  );
}

function NumberField({
  spec,
  value,
  onChange,
  children,
}: {
  spec: AdvancedFieldSpec;
  value: number;
  onChange: (value: number) => void;
  children?: ReactNode;
}) {
  const id = useId();
  const [text, setText] = useState<string | null>(null);
  return (
    <div className="space-y-1">
      <label htmlFor={id} className="block text-sm font-medium text-fg">
        {spec.label}
      </label>
      <div className="flex items-center gap-2">
        <TextInput
          id={id}
          type="number"
          min={spec.min}
          max={spec.max}
          step={1}
          className="w-36"
          value={text ?? String(value)}
          onChange={(event) => {
            setText(event.target.value);
            onChange(clampWholeNumber(event.target.value, spec.min, spec.max));
          }}
          onBlur={() => setText(null)}
        />
        {children}
      </div>
      <span className="block text-xs text-fg-subtle">
        {spec.min} to {spec.max}
      </span>
    </div>
  );
}

const cloudCards: { provider: CloudProviderId; label: string }[] = [
  { provider: "anthropic", label: "Anthropic" },
  { provider: "gemini", label: "Google" },
  { provider: "openai", label: "OpenAI" },
  { provider: "perplexity", label: "Perplexity" },
];

function lockedCardText(state: ApiKeyState, label: string): string {
  switch (state) {
    case "pending":
      return `${label} API key is being checked before model controls can open.`;
    case "unverified":
      return `Use Check API Keys in Service Providers to verify the ${label} key before opening this card.`;
    case "invalid":
      return `${label} API key is invalid. Update it in Service Providers to unlock these models.`;
    case "unreadable":
      return `The ${label} API key could not be read from the keyring. Unlock the keyring to manage these models.`;
    default:
      return `Add a valid ${label} API key in Service Providers to unlock these models.`;
  }
}

function CloudModelCard({
  provider,
  label,
  draft,
  onPatch,
}: {
  provider: CloudProviderId;
  label: string;
  draft: AssistantSettings;
  onPatch: (patch: Patch) => void;
}) {
  const state = getApiKeyState(provider, draft.apiKeys[provider], { validation: draft.apiKeyValidation[provider] });
  const catalogue = modelCatalogue[provider] as readonly string[];
  const on = new Set(enabledCloudModels(draft, provider));
  const store = (next: Set<string>) => onPatch({ [enabledModelFields[provider]]: storedCloudList(catalogue, next) });
  return (
    <div className="space-y-2 rounded-md border border-line p-3" data-cloud-card={provider}>
      <div className="flex items-center justify-between gap-2">
        <h4 className="text-sm font-semibold text-fg">{label}</h4>
        {state === "valid" && (
          <div className="flex gap-1">
            <Button variant="ghost" className="h-7 px-2 text-xs" onClick={() => store(new Set(catalogue))}>
              Enable all
            </Button>
            <Button variant="ghost" className="h-7 px-2 text-xs" onClick={() => store(new Set())}>
              Disable all
            </Button>
          </div>
        )}
      </div>
      {state === "valid" ? (
        <>
          <p className="text-xs text-fg-muted">API key verified. Cloud model controls are available.</p>
          <div className="grid gap-2 sm:grid-cols-2">
            {catalogue.map((id) => (
              <Switch
                key={id}
                label={formatModelName(id)}
                checked={on.has(id)}
                onChange={(checked) => {
                  const next = new Set(on);
                  if (checked) next.add(id);
                  else next.delete(id);
                  store(next);
                }}
              />
            ))}
          </div>
        </>
      ) : (
        <p className="text-xs text-fg-muted">{lockedCardText(state, label)}</p>
      )}
    </div>
  );
}

function LocalModels({
  draft,
  names,
  loading,
  onPatch,
}: {
  draft: AssistantSettings;
  names: readonly string[];
  loading: boolean;
  onPatch: (patch: Patch) => void;
}) {
  const sorted = sortOllamaNames(names);
  const enabled = Array.isArray(draft.enabledOllamaModels) ? draft.enabledOllamaModels : sorted;
  const message =
    draft.ollamaBaseUrl.trim() === ""
      ? "Add an Ollama endpoint in Service Providers settings to load models for selection."
      : loading
        ? "Loading available models..."
        : sorted.length === 0
          ? "No models were returned by this Ollama endpoint."
          : null;
  return (
    <>
      <div className="flex gap-2">
        <Button variant="secondary" className="h-8 text-xs" onClick={() => onPatch(localListPatch(draft, sorted))}>
          Enable all
        </Button>
        <Button variant="secondary" className="h-8 text-xs" onClick={() => onPatch(localListPatch(draft, []))}>
          Disable all
        </Button>
      </div>
      {message ? (
        <p className="text-xs text-fg-muted">{message}</p>
      ) : (
        <div className="grid gap-2 sm:grid-cols-2">
          {sorted.map((name) => (
            <Switch
              key={name}
              label={name}
              checked={enabled.includes(name)}
              onChange={(checked) =>
                onPatch(localListPatch(draft, checked ? [...enabled, name] : enabled.filter((n) => n !== name)))
              }
            />
          ))}
        </div>
      )}
    </>
  );
}

function useOllamaRestart(draft: AssistantSettings) {
  const update = useUpdateAssistantSettings();
  const queryClient = useQueryClient();
  const [restarting, setRestarting] = useState(false);
  const restart = async () => {
    setRestarting(true);
    showToast("Restarting Ollama", "Tavorin is restarting the local Ollama service.", "info");
    try {
      const parallel = draft.assistantAdvancedOllamaNumParallel || 4;
      await update.mutateAsync({ assistantAdvancedOllamaNumParallel: parallel });
      const backends = draft.ollamaPreferredComputeBackends;
      const result = await restartOllamaService(parallel, backends && backends.length > 0 ? [...backends] : null);
      showToast("Ollama restarted", result.message || "Ollama restarted successfully.", "success");
      await queryClient.invalidateQueries({ queryKey: ollamaModelsPrefix });
    } catch (error) {
      showToast("Ollama restart failed", errorMessageOf(error), "error");
    } finally {
      setRestarting(false);
    }
  };
  return { restarting, restart };
}

export function ModelSelectionSection({ draft, onDraftChange, actions }: AssistantSettingsSectionProps) {
  const models = useOllamaModelNames(draft.ollamaBaseUrl);
  const names = models.data ?? [];
  const loading = models.isLoading;
  const options = buildModelOptions("settings", { settings: draft, ollamaModels: names });
  const onPatch = (patch: Patch) => onDraftChange((current) => ({ ...current, ...patch }));
  const { restarting, restart } = useOllamaRestart(draft);

  const chat = findOption(options, draft.selectedChatModelProvider, draft.selectedChatModelId);
  const reconcile = loading ? null : reconcileSelections(draft, options);
  const reconcileKey = reconcile ? JSON.stringify(reconcile) : "";
  useEffect(() => {
    if (reconcileKey) onDraftChange((current) => ({ ...current, ...(JSON.parse(reconcileKey) as Patch) }));
  }, [reconcileKey, onDraftChange]);

  const valueOf = (provider: string, id: string) => findOption(options, provider, id)?.value ?? "";
  const agentPatch = (value: string, providerField: string, modelField: string): Patch => {
    const choice = parseModelChoice(value);
    return choice ? { [providerField]: choice.provider, [modelField]: choice.modelId } : {};
  };

  return (
    <section aria-labelledby="model-selection-settings" className="space-y-4">
      <SectionHeading
        id="model-selection-settings"
        title="AI Model Selection"
        description="Choose which Ollama models appear in AI Chat. New workspaces default to all available models enabled."
        actions={actions}
      />
      <SettingsCard title="Default Chat Model" description="The model AI Chat starts with.">
        <ModelSelect
          label="Default chat model"
          value={chat?.value ?? ""}
          options={options}
          loading={loading}
          onChange={(value) => onPatch(chatChoicePatch(value))}
        />
      </SettingsCard>
      <SettingsCard title="Follow-up Agent" description="Suggests follow-up questions after each answer.">
        <CheckboxRow
          label="Enable follow-up agent"
          checked={draft.followUpAgentEnabled}
          onChange={(followUpAgentEnabled) => onPatch({ followUpAgentEnabled })}
        />
        {!draft.followUpAgentEnabled ? (
          <p className="text-xs text-fg-muted">Follow-up suggestions are currently off.</p>
        ) : (
          <>
            <CheckboxRow
              label="Use the AI Chat model selected during the chat"
              checked={draft.followUpAgentUsesChatModel}
              onChange={(followUpAgentUsesChatModel) => onPatch({ followUpAgentUsesChatModel })}
            />
            {draft.followUpAgentUsesChatModel ? (
              <p className="text-xs text-fg-muted">
                {chat ? `Currently follows: ${optionText(chat)}` : "Currently follows the active AI Chat model."}
              </p>
            ) : (
              <ModelSelect
                label="Selected follow-up agent model"
                options={options}
                loading={loading}
                value={valueOf(draft.selectedFollowUpAgentProvider, draft.selectedFollowUpAgentModel)}
                onChange={(value) =>
                  onPatch(agentPatch(value, "selectedFollowUpAgentProvider", "selectedFollowUpAgentModel"))
                }
              />
            )}
          </>
        )}
      </SettingsCard>
      <SettingsCard
        title="Background Agent"
        description="Choose the model that renames chats in Recents after the first exchange."
      >
        <ModelSelect
          label="Selected background agent model"
          options={options}
          loading={loading}
          value={valueOf(draft.selectedBackgroundAgentProvider, draft.selectedBackgroundAgentModel)}
          onChange={(value) =>
            onPatch(agentPatch(value, "selectedBackgroundAgentProvider", "selectedBackgroundAgentModel"))
          }
        />
      </SettingsCard>
      <SettingsCard
        title="Advanced"
        description="Time limits, context budget and the local server's parallelism."
        actions={
          <Button variant="ghost" className="h-8 text-xs" onClick={() => onPatch(advancedDefaults())}>
            Restore defaults
          </Button>
        }
      >
        <div className="grid gap-4 sm:grid-cols-2">
          {advancedFields.map((spec) => (
            <NumberField
              key={spec.field}
              spec={spec}
              value={draft[spec.field]}
              onChange={(value) => onPatch({ [spec.field]: value })}
            >
              {spec.field === "assistantAdvancedOllamaNumParallel" && (
                <Button
                  variant="secondary"
                  className="h-9 shrink-0"
                  disabled={restarting}
                  onClick={() => void restart()}
                >
                  <RotateCw className={cx("size-4", restarting && "animate-spin")} aria-hidden />
                  {restarting ? "Restarting Ollama..." : "Restart Ollama"}
                </Button>
              )}
            </NumberField>
          ))}
        </div>
      </SettingsCard>
      <Collapsible title="Cloud Models" description="Choose which models of each cloud provider the pickers offer.">
        <div className="grid gap-3 lg:grid-cols-2">
          {cloudCards.map(({ provider, label }) => (
            <CloudModelCard key={provider} provider={provider} label={label} draft={draft} onPatch={onPatch} />
          ))}
        </div>
      </Collapsible>
      <Collapsible title="Local Models" description="Choose which models of the Ollama server the pickers offer.">
        <LocalModels draft={draft} names={names} loading={loading} onPatch={onPatch} />
      </Collapsible>
    </section>
  );
}
