// What the composer's model and response controls offer and what each choice
// saves to the settings.
import { groupModelOptions, type ModelOption } from "../../../ai";
import type { AssistantSettingsPatch, OutputFormat, ReasoningLevel, VerbosityLevel } from "../../../data";

export interface ModelPickerGroup {
  label: string;
  options: ModelOption[];
  // Shown in place of the options when the group has none.
  emptyText?: string;
}

export const noModelsText = "No enabled models available.";
const cloudEmptyText = "No enabled cloud models available.";
const localEmptyText = "No enabled local models available.";

// Up to five options are grouped by provider; more are split into cloud and
// local cards, each saying so when it is empty.
export function modelPickerGroups(options: readonly ModelOption[]): ModelPickerGroup[] {
  if (options.length <= 5) return groupModelOptions(options);
  const local = options.filter((option) => option.provider === "ollama");
  const cloud = options.filter((option) => option.provider !== "ollama");
  return [
    { label: "Cloud Models", options: cloud, emptyText: cloud.length === 0 ? cloudEmptyText : undefined },
    { label: "Local Models", options: local, emptyText: local.length === 0 ? localEmptyText : undefined },
  ];
}

// A model choice is the chat model; a local one is also the Ollama model.
export function modelChoicePatch(option: ModelOption): AssistantSettingsPatch {
  return {
    selectedChatModelProvider: option.provider,
    selectedChatModelId: option.id,
    ...(option.provider === "ollama" ? { selectedOllamaModel: option.id } : {}),
  };
}

export const reasoningChoices: readonly { value: ReasoningLevel; label: string }[] = [
  { value: "none", label: "None" },
  { value: "low", label: "Low" },
  { value: "medium", label: "Medium" },
  { value: "high", label: "High" },
];

export const detailChoices: readonly { value: VerbosityLevel; label: string }[] = [
  { value: "low", label: "Low" },
  { value: "medium", label: "Medium" },
  { value: "high", label: "High" },
];

export const outputFormatChoices: readonly { value: OutputFormat; label: string }[] = [
  { value: "sentences", label: "Sentences" },
  { value: "hybrid", label: "Hybrid" },
  { value: "tables-lists", label: "Tables & Lists" },
];

export const choiceLabel = <T extends string>(choices: readonly { value: T; label: string }[], value: T) =>
  choices.find((choice) => choice.value === value)?.label ?? value;

export const contextWindowLabel = (size: number) => `${size / 1024}K tokens`;

// The slider moves by tenths; the saved value has one decimal whatever the
// slider's floating point made of it.
export const roundedTemperature = (value: number) => Math.round(value * 10) / 10;
export const roundedTopP = (value: number) => Math.round(value * 100) / 100;
