// The Generate and Revise wizards of the framework pages. Generate drafts every
// field from a seven-question brief; Revise applies written instructions to
// the current draft. A cancelled request is dropped even when its answer
// arrives later: the draft stays as it was.
import { useState } from "react";
import { TextArea, cx } from "../../../components";
import type { AssistantSettings, OutputFormat, VerbosityLevel } from "../../../data";
import { useGenerationChoice } from "../hooks/use-generation-choice";
import type { Drafts } from "../hooks/use-framework-workflow";
import { useWizardRequest } from "../hooks/use-wizard-request";
import { emptyProjectBrief, type BriefQuestion } from "../services/drafting-styles";
import { requestFrameworkDraft } from "../services/framework-draft-request";
import { formatVersionTimestamp } from "../../../workspace/planning/version-labels";
import type { FrameworkVersion, ProjectBrief } from "../../../workspace/planning/planning-types";
import { WizardFrame } from "./wizard-frame";
import { WizardModelStep } from "./wizard-model-step";
import { ReviewList, RevisionUpdates, WizardStepHeading } from "./wizard-parts";

export type PlanningAudience = "civilian" | "military";

export interface DraftStyle {
  detail: VerbosityLevel;
  format: OutputFormat;
  audience: PlanningAudience;
}

export interface DraftingConfig {
  kind: string;
  name: string;
  questions: readonly BriefQuestion[];
  numPredict: number;
  schema: unknown;
  audience?: boolean;
  generateFooters?: boolean;
  texts: {
    generateTitle: string;
    generateIntro: string;
    generateReview: string;
    generateModel: string;
    generateWarning: string;
    generateMissing: string;
    reviseTitle: string;
    reviseIntro: string;
    reviseUpdates: string;
    reviseModel: string;
    revisePlaceholder: string;
    reviseNoActive: string;
    reviseMissing: string;
    audienceGenerate?: string;
    audienceRevise?: string;
    reviewGenerate?: string;
  };
  generatePrompts(brief: ProjectBrief, style: DraftStyle): { system: string; user: string };
  revisePrompts(instructions: string, style: DraftStyle): { system: string; user: string };
  parse(text: string): Drafts;
}

export const audienceOptions: readonly [PlanningAudience, string, string][] = [
  ["civilian", "Business / Projects", "Consulting, product, startup, and program language."],
  ["military", "Military / Tactical", "Operational vocabulary when the brief is military-related."],
];

export interface FrameworkDraftWizardProps {
  config: DraftingConfig;
  mode: "generate" | "revise" | null;
  initialBrief: ProjectBrief;
  baseVersion: FrameworkVersion | null;
  settings: AssistantSettings | undefined;
  audience: PlanningAudience;
  onAudienceChange(audience: PlanningAudience): void;
  onClose(): void;
  onResult(values: Drafts, mode: "generate" | "revise"): void;
}

// The wizard's answers are born with each opening (and with each change of
// mode): Generate starts from the page's brief, Revise from nothing typed, and
// the model list arriving later leaves what the user typed alone.
export function FrameworkDraftWizard(props: FrameworkDraftWizardProps) {
  return props.mode ? <FrameworkDraftForm key={props.mode} {...props} mode={props.mode} /> : null;
}

function FrameworkDraftForm(props: FrameworkDraftWizardProps & { mode: "generate" | "revise" }) {
  const { config, mode, texts } = { ...props, texts: props.config.texts };
  const generate = mode === "generate";
  const choice = useGenerationChoice(props.settings);
  const [step, setStep] = useState(0);
  const [brief, setBrief] = useState<ProjectBrief>(() => (generate ? { ...props.initialBrief } : emptyProjectBrief()));
  const [instructions, setInstructions] = useState("");
  const request = useWizardRequest();
  const { running, error, setError } = request;
  const [hovering, setHovering] = useState(false);
  const audienceSteps = config.audience ? 1 : 0;
  const questions = config.questions;
  const labels = [
    ...(config.audience ? ["Audience"] : []),
    ...(generate ? questions.map((question) => question.label) : ["Updates"]),
    "Review",
    "Model",
  ];
  const count = labels.length;
  const last = step === count - 1;
  const requiredDone = questions.every((question) => !question.required || brief[question.key].trim() !== "");
  const hasInstructions = instructions.trim() !== "";
  const hasModel = choice.modelValue !== "";
  const complete = (index: number) => {
    const label = labels[index];
    if (label === "Audience") return true;
    if (label === "Model") return hasModel;
    if (label === "Review") return generate ? requiredDone : hasInstructions;
    if (label === "Updates") return hasInstructions;
    const question = questions[index - audienceSteps];
    return question ? brief[question.key].trim() !== "" : false;
  };
  const ready = hasModel && (generate ? requiredDone : hasInstructions) && !running;
  const style: DraftStyle = { detail: choice.verbosityLevel, format: choice.outputFormat, audience: props.audience };

  const run = async () => {
    if (!hasModel)
      return setError(
        generate
          ? "Choose a local or cloud model before generating."
          : "Choose a local or cloud model before revising.",
      );
    if (generate && !requiredDone) return setError(texts.generateMissing);
    if (!generate && !hasInstructions) return setError(texts.reviseMissing);
    try {
      await request.start(async (signal) => {
        const prompts = generate ? config.generatePrompts(brief, style) : config.revisePrompts(instructions, style);
        const text = await requestFrameworkDraft({
          settings: props.settings,
          modelValue: choice.modelValue,
          systemPrompt: prompts.system,
          userPrompt: prompts.user,
          schema: config.schema,
          numPredict: config.numPredict,
          reasoningLevel: choice.reasoningLevel,
          verbosityLevel: choice.verbosityLevel,
          signal,
        });
        if (signal.aborted) return;
        props.onResult(config.parse(text), mode);
        setStep(0);
        setBrief(emptyProjectBrief());
        setInstructions("");
        props.onClose();
      });
    } finally {
      setHovering(false);
    }
  };

  const close = () => {
    if (running) request.abort();
    props.onClose();
  };

  const label = labels[step];
  const question =
    generate && label !== "Audience" && label !== "Review" && label !== "Model"
      ? questions[step - audienceSteps]
      : undefined;
  const requirement = question ? (question.required ? "Required" : "Optional") : "Required";
  const chip = question ? "Prompt" : label === "Model" ? "Generation Model" : label!;
  const footer =
    !config.generateFooters || !generate
      ? null
      : last
        ? requiredDone
          ? "All required prompts are set. Generate when ready."
          : "Missing required prompts."
        : requiredDone
          ? "Required prompts complete."
          : "Fill required prompts.";
  const revising = props.baseVersion;

  return (
    <WizardFrame
      title={generate ? texts.generateTitle : texts.reviseTitle}
      intro={<p className="text-sm text-fg-muted">{generate ? texts.generateIntro : texts.reviseIntro}</p>}
      error={error}
      steps={labels.map((entry, index) => ({ label: entry, complete: complete(index) }))}
      step={step}
      onStepChange={setStep}
      footerText={footer}
      running={running}
      canAdvance
      action={
        generate
          ? { label: running ? "Generating" : "Generate", disabled: !ready, onClick: () => void run() }
          : {
              label: running ? (hovering ? "Interrupt" : "Revising") : "Apply Revision",
              disabled: !running && !ready,
              title: running
                ? hovering
                  ? "Click to interrupt the current revision."
                  : "Hover to reveal interrupt."
                : undefined,
              onMouseEnter: () => setHovering(true),
              onMouseLeave: () => setHovering(false),
              onClick: () => (running ? request.abort() : void run()),
            }
      }
      onAbort={request.abort}
      onClose={close}
      onDismiss={close}
    >
      {label === "Audience" && (
        <div className="space-y-3">
          <WizardStepHeading
            chip="Audience"
            index={step}
            count={count}
            requirement="Required"
            title="Strategy audience"
            description={(generate ? texts.audienceGenerate : texts.audienceRevise) ?? ""}
          />
          <div className="grid gap-2">
            {audienceOptions.map(([value, text, hint]) => (
              <button
                key={value}
                type="button"
                aria-pressed={props.audience === value}
                onClick={() => props.onAudienceChange(value)}
                className={cx(
                  "rounded-lg border p-3 text-left",
                  props.audience === value ? "border-accent bg-accent/10" : "border-line",
                )}
              >
                <span className="block text-sm font-semibold text-fg">{text}</span>
                <span className="block text-xs text-fg-muted">{hint}</span>
              </button>
            ))}
          </div>
        </div>
      )}
      {question && (
        <div className="space-y-3">
          <WizardStepHeading
            chip={chip}
            index={step}
            count={count}
            requirement={requirement}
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
      {label === "Updates" && (
        <div className="space-y-3">
          <WizardStepHeading
            chip="Updates"
            index={step}
            count={count}
            requirement="Required"
            title="Describe updates and changes"
            description={texts.reviseUpdates}
          />
          <label className="block space-y-1 text-sm font-medium text-fg">
            <span>Revision instructions</span>
            <TextArea
              className="min-h-36"
              placeholder={texts.revisePlaceholder}
              value={instructions}
              onChange={(event) => {
                setError(null);
                setInstructions(event.target.value);
              }}
            />
          </label>
          {revising && <RevisingBox version={revising} />}
        </div>
      )}
      {label === "Review" && (
        <div className="space-y-3">
          {generate ? (
            <>
              <WizardStepHeading
                chip="Review"
                index={step}
                count={count}
                requirement="Required"
                title="Review the brief"
                description={texts.generateReview}
              />
              {config.audience && (
                <p className="text-sm text-fg">
                  <span className="font-semibold">Strategy Audience</span>{" "}
                  {audienceOptions.find(([value]) => value === props.audience)?.[1]}
                </p>
              )}
              <ReviewList
                items={questions.map((entry) => ({
                  label: entry.label,
                  value: brief[entry.key],
                  requirement: entry.required ? "Required" : "Optional",
                }))}
              />
            </>
          ) : (
            <>
              <WizardStepHeading
                chip="Review"
                index={step}
                count={count}
                requirement="Required"
                title="Review the revision request"
                description="Confirm the version you are revising and the changes you have requested."
              />
              {revising ? (
                <RevisingBox version={revising} />
              ) : (
                <p className="text-sm text-fg-muted">{texts.reviseNoActive}</p>
              )}
              <RevisionUpdates instructions={instructions} />
            </>
          )}
        </div>
      )}
      {label === "Model" && (
        <WizardModelStep
          choice={choice}
          index={step}
          count={count}
          requirement="Required"
          description={generate ? texts.generateModel : texts.reviseModel}
          warning={
            generate
              ? texts.generateWarning
              : "Revise creates a new version with the AI updates applied. Your previous versions stay available in the version picker."
          }
        />
      )}
    </WizardFrame>
  );
}

function RevisingBox({ version }: { version: FrameworkVersion }) {
  return (
    <div className="rounded-md border border-line bg-surface-muted p-2">
      <p className="text-xs font-semibold text-fg">Revising</p>
      <p className="text-sm text-fg">{version.label}</p>
      <p className="text-[11px] text-fg-muted">Updated {formatVersionTimestamp(version.updatedAt)}</p>
    </div>
  );
}
