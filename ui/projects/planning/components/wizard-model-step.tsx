// The last step of every drafting wizard: the generation model and response
// style, a hint when no model is enabled, and the warning of what the action
// will replace.
import { FrameworkGenerationModelStep } from "../../../ai";
import type { GenerationChoice } from "../hooks/use-generation-choice";
import { WizardStepHeading } from "./wizard-parts";

export interface WizardModelStepProps {
  choice: GenerationChoice;
  index: number;
  count: number;
  requirement?: "Required";
  description: string;
  warning: string;
}

export function WizardModelStep({ choice, index, count, requirement, description, warning }: WizardModelStepProps) {
  return (
    <div className="space-y-3">
      <WizardStepHeading
        chip="Generation Model"
        index={index}
        count={count}
        requirement={requirement}
        title="Pick a generation model"
        description={description}
      />
      {choice.models.availableModelOptions.length === 0 && !choice.models.ollamaModelsLoading && (
        <p className="text-sm text-amber-700 dark:text-amber-300">
          Enable at least one cloud or local model in Settings to enable Generate.
        </p>
      )}
      <FrameworkGenerationModelStep
        groupedModelOptions={choice.models.groupedModelOptions}
        selectedValue={choice.modelValue}
        selectedOption={choice.selectedOption}
        loading={choice.models.ollamaModelsLoading}
        onModelChange={choice.setModelValue}
        reasoningLevel={choice.reasoningLevel}
        onReasoningChange={choice.setReasoningLevel}
        verbosityLevel={choice.verbosityLevel}
        onVerbosityChange={choice.setVerbosityLevel}
        outputFormat={choice.outputFormat}
        onOutputFormatChange={choice.setOutputFormat}
      />
      <p className="rounded-md border border-amber-500/40 bg-amber-500/10 px-3 py-2 text-sm text-amber-800 dark:text-amber-200">
        {warning}
      </p>
    </div>
  );
}
