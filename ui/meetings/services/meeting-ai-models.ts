// The models the meeting's AI passes (refinement, summary, actions) may use:
// five cloud models and the installed Ollama models, the provider a value maps
// to, and where a picker settles when its value is no longer offered.
import type { ChatProviderId } from "../../ai";
import type { ReasoningLevel } from "../../data";

export interface MeetingAiModelOption {
  value: string;
  label: string;
  group: "Cloud" | "Local";
}

export interface MeetingAiModelGroup {
  label: "Cloud" | "Local";
  options: MeetingAiModelOption[];
}

export const cloudMeetingModels: readonly MeetingAiModelOption[] = [
  { value: "gpt-5.4-mini", label: "GPT-5.4 Mini", group: "Cloud" },
  { value: "gpt-5.4", label: "GPT-5.4", group: "Cloud" },
  { value: "gemini-2.5-flash", label: "Gemini 2.5 Flash", group: "Cloud" },
  { value: "gemini-2.5-pro", label: "Gemini 2.5 Pro", group: "Cloud" },
  { value: "claude-sonnet-4-6", label: "Claude Sonnet 4.6", group: "Cloud" },
];

export const ollamaValuePrefix = "ollama::";
export const defaultMeetingAiModel = "gpt-5.4-mini";

export type MeetingAiPass = "transcript" | "summary" | "actions";
export const defaultReasoning: Record<MeetingAiPass, ReasoningLevel> = {
  transcript: "medium",
  summary: "medium",
  actions: "low",
};
export const reasoningChoices: readonly { value: ReasoningLevel; label: string }[] = [
  { value: "low", label: "Low" },
  { value: "medium", label: "Medium" },
  { value: "high", label: "High" },
];

export interface MeetingModelChoice {
  provider: ChatProviderId;
  model: string;
}

// "ollama::<name>" is the local model <name>; otherwise the name's family picks
// the cloud provider; anything else has none.
export function meetingModelChoice(value: string): MeetingModelChoice | null {
  if (value.startsWith(ollamaValuePrefix)) {
    const model = value.slice(ollamaValuePrefix.length);
    return model ? { provider: "ollama", model } : null;
  }
  if (value.startsWith("gpt")) return { provider: "openai", model: value };
  if (value.startsWith("gemini")) return { provider: "gemini", model: value };
  if (value.startsWith("claude")) return { provider: "anthropic", model: value };
  return null;
}

// `ollamaNames` are already sorted and limited to the enabled models.
export function meetingModelGroups(ollamaNames: readonly string[]): MeetingAiModelGroup[] {
  const local = ollamaNames.map((name): MeetingAiModelOption => ({
    value: `${ollamaValuePrefix}${name}`,
    label: name,
    group: "Local",
  }));
  return [
    { label: "Cloud", options: [...cloudMeetingModels] },
    ...(local.length > 0 ? [{ label: "Local" as const, options: local }] : []),
  ];
}

export function settledMeetingModel(value: string, groups: readonly MeetingAiModelGroup[]): string {
  const options = groups.flatMap((group) => group.options);
  if (options.some((option) => option.value === value)) return value;
  return groups.find((group) => group.label === "Cloud")?.options[0]?.value ?? options[0]?.value ?? value;
}
