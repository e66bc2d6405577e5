// "Generate Strategy" drafts the whole brief from seven questions; "Refine
// Strategy" applies written instructions to the current brief. The answer is
// handed to the page, which saves it at once; the dialog closes only when that
// save succeeded, and stays open showing the error otherwise.
import { useState } from "react";
import { TextArea } from "../../../components";
import type { AssistantSettings } from "../../../data";
import { useGenerationChoice } from "../hooks/use-generation-choice";
import { useWizardRequest } from "../hooks/use-wizard-request";
import { defaultBriefQuestions, emptyProjectBrief } from "../services/drafting-styles";
import { requestFrameworkDraft } from "../services/framework-draft-request";
import {
  buildStrategyPrompts,
  parseStrategyDraftResponse,
  strategyAnswerSchema,
  type StrategyDraftMode,
} from "../services/strategy-draft";
import type { ProjectBrief, StrategyWorkspace } from "../../../workspace/planning/planning-types";
import { WizardFrame } from "./wizard-frame";
import { WizardModelStep } from "./wizard-model-step";
import { ReviewList, RevisionUpdates, WizardStepHeading } from "./wizard-parts";

export interface StrategyDraftWizardProps {
  mode: StrategyDraftMode | null;
  settings: AssistantSettings | undefined;
  current: StrategyWorkspace;
  onClose(): void;
  onResult(result: StrategyWorkspace, mode: StrategyDraftMode): Promise<void>;
}

// The wizard's answers are born with each opening (and with each change of
// mode), so every opening starts on the first step with nothing typed; the
// model list arriving later leaves what the user typed alone.
export function StrategyDraftWizard(props: StrategyDraftWizardProps) {
  return props.mode ? <StrategyDraftForm key={props.mode} {...props} mode={props.mode} /> : null;
}

function StrategyDraftForm({
  mode,
  settings,
  current,
  onClose,
  onResult,
}: StrategyDraftWizardProps & { mode: StrategyDraftMode }) {
  const generate = mode === "generate";
  const choice = useGenerationChoice(settings);
  const [step, setStep] = useState(0);
  const [brief, setBrief] = useState<ProjectBrief>(emptyProjectBrief);
  const [instructions, setInstructions] = useState("");
  const request = useWizardRequest();
  const { running, error, setError } = request;
  const questions = defaultBriefQuestions;
  const requiredDone = questions.every((question) => !question.required || brief[question.key].trim() !== "");
  const hasInstructions = instructions.trim() !== "";
  const hasModel = choice.modelValue !== "";
  const stepLabels = generate
    ? [...questions.map((question) => question.label), "Review", "Model"]
    : ["Updates", "Review", "Model"];
  const count = stepLabels.length;
  const last = step === count - 1;
  const stepDone = (index: number): boolean => {
    if (generate) {
      if (index < questions.length) return brief[questions[index]!.key].trim() !== "";
      return index === questions.length ? requiredDone : hasModel;
    }
    return index < 2 ? hasInstructions : hasModel;
  };
  const canAdvance = (): boolean => {
    if (generate) {
      const question = questions[step];
      return question ? !question.required || brief[question.key].trim() !== "" : true;
    }
    return step < 2 ? hasInstructions : hasModel;
  };
  const ready = hasModel && (generate ? requiredDone : hasInstructions);

  const run = async () => {
    if (!hasModel) {
      setError("Choose a local or cloud model before continuing.");
      return;
    }
    await request.start(async (signal) => {
      const prompts = buildStrategyPrompts({
        mode,
        brief,
        instructions,
        current,
        detail: choice.verbosityLevel,
        format: choice.outputFormat,
      });
      const text = await requestFrameworkDraft({
        settings,
        modelValue: choice.modelValue,
        systemPrompt: prompts.system,
        userPrompt: prompts.user,
        schema: strategyAnswerSchema,
        numPredict: 2400,
        reasoningLevel: choice.reasoningLevel,
        verbosityLevel: choice.verbosityLevel,
        signal,
      });
      if (signal.aborted) return;
      const result = parseStrategyDraftResponse(text, mode, current);
      await onResult(result, mode);
      onClose();
    });
  };

  const footerText = last
    ? ready
      ? "Ready to apply changes."
      : "Complete the required steps first."
    : canAdvance()
      ? "Continue to the next step."
      : "Complete this step to continue.";
  const question = generate ? questions[step] : undefined;

  return (
    <WizardFrame
      title={generate ? "Generate Strategy" : "Refine Strategy"}
      error={error}
      steps={stepLabels.map((label, index) => ({ label, complete: stepDone(index) }))}
      step={step}
      onStepChange={setStep}
      footerText={footerText}
      running={running}
      canAdvance={canAdvance()}
      action={{
        label: running ? (generate ? "Generating" : "Refining") : generate ? "Generate" : "Refine",
        disabled: !ready || running,
        onClick: () => void run(),
      }}
      onAbort={request.abort}
      onClose={onClose}
      onDismiss={() => (running ? undefined : onClose())}
    >
      {question && (
        <div className="space-y-3">
          <WizardStepHeading
            chip="Prompt"
            index={step}
            count={count}
            requirement={question.required ? "Required" : "Optional"}
            title={question.label}
            description={question.description}
          />
          <TextArea
            aria-label={question.label}
            placeholder={question.placeholder}
            value={brief[question.key]}
            onChange={(event) => {
              setError(null);
              setBrief({ ...brief, [question.key]: event.target.value });
            }}
          />
        </div>
      )}
      {!generate && step === 0 && (
        <div className="space-y-3">
          <WizardStepHeading
            chip="Updates"
            index={0}
            count={count}
            title="Describe updates and changes"
            description="Describe what has changed since the current strategy draft. Include new constraints, better framing, what worked, what did not, and what needs to be added or removed."
          />
          <label className="block space-y-1 text-sm font-medium text-fg">
            <span>Revision instructions</span>
            <TextArea
              placeholder="Describe what should change in the strategy..."
              value={instructions}
              onChange={(event) => {
                setError(null);
                setInstructions(event.target.value);
              }}
            />
          </label>
        </div>
      )}
      {stepLabels[step] === "Review" && (
        <div className="space-y-3">
          {generate ? (
            <>
              <WizardStepHeading
                chip="Review"
                index={step}
                count={count}
                title="Review the brief"
                description="Confirm the prompts before generating canonical strategy fields."
              />
              <ReviewList items={questions.map((entry) => ({ label: entry.label, value: brief[entry.key] }))} />
            </>
          ) : (
            <>
              <WizardStepHeading
                chip="Review"
                index={step}
                count={count}
                title="Review the revision request"
                description="Confirm the strategy draft you are revising and the changes you have requested."
              />
              <RevisionUpdates instructions={instructions} />
            </>
          )}
        </div>
      )}
      {last && (
        <WizardModelStep
          choice={choice}
          index={step}
          count={count}
          description={
            generate
              ? "Choose the model and response style Tavorin should use to generate Intent, Situation, and Gaps & Needs."
              : "Choose the model and response style Tavorin should use to apply the revision."
          }
          warning={
            generate
              ? "Generate will overwrite your current strategy draft. Continue?"
              : "Refine will overwrite your current strategy draft. Continue?"
          }
        />
      )}
    </WizardFrame>
  );
}
