// The rules of the AI Model Selection page that are not about drawing: how a
// selection that is no longer offered is replaced, how the enabled lists are
// stored, and the advanced number fields with their ranges.
import { assistantSettingsDefaults, type AssistantSettings } from "../../data";
import { parseModelChoice, findOption, sortOllamaNames, type ModelOption } from "../../ai";

type Patch = Partial<AssistantSettings>;

// A choice from the "Default Chat Model" list; the empty entry means no model.
export function chatChoicePatch(value: string): Patch {
  const choice = parseModelChoice(value);
  if (!choice) return { selectedChatModelProvider: "none", selectedChatModelId: "" };
  const patch: Patch = { selectedChatModelProvider: choice.provider, selectedChatModelId: choice.modelId };
  if (choice.provider === "ollama") patch.selectedOllamaModel = choice.modelId;
  return patch;
}

// Selections that the options no longer hold, replaced: the chat model by the
// local model, else the first option, else none; the follow-up (when it does
// not follow the chat) and background models by the chat model, else the
// first option. Answers null when every selection is offered.
export function reconcileSelections(draft: AssistantSettings, options: readonly ModelOption[]): Patch | null {
  const patch: Patch = {};
  let chat = findOption(options, draft.selectedChatModelProvider, draft.selectedChatModelId);
  if (draft.selectedChatModelProvider !== "none" && !chat) {
    chat = findOption(options, "ollama", draft.selectedOllamaModel) ?? options[0];
    Object.assign(
      patch,
      chat
        ? { selectedChatModelProvider: chat.provider, selectedChatModelId: chat.id }
        : { selectedChatModelProvider: "none", selectedChatModelId: "" },
    );
  }
  const fallback = chat ?? options[0];
  if (fallback) {
    const followUpMissing = !findOption(options, draft.selectedFollowUpAgentProvider, draft.selectedFollowUpAgentModel);
    if (!draft.followUpAgentUsesChatModel && followUpMissing) {
      Object.assign(patch, {
        selectedFollowUpAgentProvider: fallback.provider,
        selectedFollowUpAgentModel: fallback.id,
      });
    }
    if (!findOption(options, draft.selectedBackgroundAgentProvider, draft.selectedBackgroundAgentModel)) {
      Object.assign(patch, {
        selectedBackgroundAgentProvider: fallback.provider,
        selectedBackgroundAgentModel: fallback.id,
      });
    }
  }
  return Object.keys(patch).length > 0 ? patch : null;
}

// A cloud provider's switches stored: none on is an empty list, all on is no list.
export function storedCloudList(catalogue: readonly string[], on: ReadonlySet<string>): string[] | undefined {
  const kept = catalogue.filter((id) => on.has(id));
  return kept.length === catalogue.length ? undefined : kept;
}

// A new local list, sorted; the selected local model stays when still on,
// else the first one on, else none.
export function localListPatch(draft: AssistantSettings, enabled: readonly string[]): Patch {
  const list = sortOllamaNames([...new Set(enabled)]);
  const selected = list.includes(draft.selectedOllamaModel) ? draft.selectedOllamaModel : (list[0] ?? "");
  return { enabledOllamaModels: list, selectedOllamaModel: selected };
}

export type AdvancedField =
  | "assistantAdvancedRagTimeoutMs"
  | "assistantAdvancedWebSearchTimeoutMs"
  | "assistantAdvancedLocalFollowUpTimeoutMs"
  | "assistantAdvancedCloudFollowUpTimeoutMs"
  | "assistantAdvancedContextCompressionPercent"
  | "assistantAdvancedOllamaNumParallel"
  | "assistantAdvancedOllamaIdleTimeoutMs";

export interface AdvancedFieldSpec {
  field: AdvancedField;
  label: string;
  min: number;
  max: number;
}

export const advancedFields: AdvancedFieldSpec[] = [
  { field: "assistantAdvancedRagTimeoutMs", label: "RAG timeout (ms)", min: 400, max: 10000 },
  { field: "assistantAdvancedWebSearchTimeoutMs", label: "Web search timeout (ms)", min: 600, max: 15000 },
  { field: "assistantAdvancedLocalFollowUpTimeoutMs", label: "Local follow-up timeout (ms)", min: 1500, max: 30000 },
  { field: "assistantAdvancedCloudFollowUpTimeoutMs", label: "Cloud follow-up timeout (ms)", min: 1500, max: 30000 },
  { field: "assistantAdvancedContextCompressionPercent", label: "Context budget (%)", min: 60, max: 100 },
  { field: "assistantAdvancedOllamaNumParallel", label: "Ollama parallel agents", min: 1, max: 16 },
  { field: "assistantAdvancedOllamaIdleTimeoutMs", label: "Ollama idle timeout (ms)", min: 250, max: 10000 },
];

export function advancedDefaults(): Pick<AssistantSettings, AdvancedField> {
  const defaults = assistantSettingsDefaults();
  return Object.fromEntries(advancedFields.map(({ field }) => [field, defaults[field]])) as Pick<
    AssistantSettings,
    AdvancedField
  >;
}
