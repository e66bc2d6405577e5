// The model and response style a planning wizard drafts with. The wizard's
// form holds it and is born with each opening, so every opening starts from
// the preferred model and the assistant settings' levels; a model
// without reasoning support runs with reasoning "none", and a choice the model
// list no longer offers falls back to the preferred model.
import { useEffect, useMemo, useState } from "react";
import { useFrameworkGenerationModels, type ModelOption } from "../../../ai";
import type { AssistantSettings, OutputFormat, ReasoningLevel, VerbosityLevel } from "../../../data";
import { useMarluxAvailable } from "../../../workspace/auth/use-marlux-available";

export interface GenerationChoice {
  modelValue: string;
  selectedOption: ModelOption | undefined;
  reasoningLevel: ReasoningLevel;
  verbosityLevel: VerbosityLevel;
  outputFormat: OutputFormat;
  setModelValue(value: string): void;
  setReasoningLevel(level: ReasoningLevel): void;
  setVerbosityLevel(level: VerbosityLevel): void;
  setOutputFormat(format: OutputFormat): void;
  models: ReturnType<typeof useFrameworkGenerationModels>;
}

export function useGenerationChoice(settings: AssistantSettings | undefined): GenerationChoice {
  const marluxAvailable = useMarluxAvailable();
  const models = useFrameworkGenerationModels({ marluxAvailable, assistantSettings: settings, enabled: true });
  const [modelValue, setModelValue] = useState(models.preferredModelValue);
  const [reasoningLevel, setReasoningLevel] = useState<ReasoningLevel>(settings?.reasoningLevel ?? "medium");
  const [verbosityLevel, setVerbosityLevel] = useState<VerbosityLevel>(settings?.verbosityLevel ?? "medium");
  const [outputFormat, setOutputFormat] = useState<OutputFormat>(settings?.assistantOutputFormat ?? "hybrid");
  const options = models.availableModelOptions;
  const selectedOption = useMemo(() => options.find((option) => option.value === modelValue), [options, modelValue]);

  useEffect(() => {
    if (modelValue === "" || !options.some((option) => option.value === modelValue))
      setModelValue(models.preferredModelValue);
  }, [options, modelValue, models.preferredModelValue]);

  useEffect(() => {
    if (selectedOption && !selectedOption.reasoningSupported) setReasoningLevel("none");
  }, [selectedOption]);

  return {
    modelValue,
    selectedOption,
    reasoningLevel,
    verbosityLevel,
    outputFormat,
    setModelValue,
    setReasoningLevel,
    setVerbosityLevel,
    setOutputFormat,
    models,
  };
}
