// The pieces every planning wizard is built from: the numbered stepper, the
// step heading with its chip and counter, the red error box and the list of
// answers on a Review step, and the requested updates on a revision's.
import { Check } from "lucide-react";
import { cx } from "../../../components";

export interface WizardStep {
  label: string;
  complete: boolean;
}

export function WizardStepper({
  steps,
  current,
  onSelect,
}: {
  steps: readonly WizardStep[];
  current: number;
  onSelect: (index: number) => void;
}) {
  return (
    <ol className="flex flex-wrap items-center gap-1.5" aria-label="Wizard steps">
      {steps.map((step, index) => {
        const state = index === current ? " (current)" : step.complete ? " (complete)" : "";
        return (
          <li key={`${step.label}-${index}`}>
            <button
              type="button"
              aria-label={`${index + 1}. ${step.label}${state}`}
              title={step.label}
              onClick={() => onSelect(index)}
              className={cx(
                "flex size-7 items-center justify-center rounded-full border text-xs font-semibold",
                index === current
                  ? "border-accent bg-accent text-white"
                  : step.complete
                    ? "border-emerald-500 bg-emerald-500/15 text-emerald-700 dark:text-emerald-300"
                    : "border-line text-fg-muted",
              )}
            >
              {step.complete && index !== current ? <Check className="size-3.5" aria-hidden /> : index + 1}
            </button>
          </li>
        );
      })}
    </ol>
  );
}

export function WizardStepHeading({
  chip,
  index,
  count,
  requirement,
  title,
  description,
}: {
  chip: string;
  index: number;
  count: number;
  requirement?: "Required" | "Optional";
  title: string;
  description: string;
}) {
  return (
    <div className="space-y-1">
      <div className="flex items-center gap-2 text-xs">
        <span className="rounded-full bg-accent/15 px-2 py-0.5 font-medium text-accent">{chip}</span>
        <span className="text-fg-muted">
          Step {index + 1} of {count}
        </span>
        {requirement && <span className="text-fg-muted">{requirement}</span>}
      </div>
      <h3 className="text-base font-semibold text-fg">{title}</h3>
      <p className="text-sm text-fg-muted">{description}</p>
    </div>
  );
}

export function WizardError({ message }: { message: string | null }) {
  if (!message) return null;
  return (
    <div
      role="alert"
      className="rounded-md border border-red-500/40 bg-red-500/10 px-3 py-2 text-sm text-red-700 dark:text-red-300"
    >
      {message}
    </div>
  );
}

export function ReviewList({ items }: { items: readonly { label: string; value: string; requirement?: string }[] }) {
  return (
    <dl className="space-y-2">
      {items.map((item) => (
        <div key={item.label} className="rounded-md border border-line p-2">
          <dt className="flex items-center gap-2 text-xs font-semibold text-fg">
            {item.label}
            {item.requirement && <span className="font-normal text-fg-muted">{item.requirement}</span>}
          </dt>
          <dd className="whitespace-pre-wrap text-sm text-fg-muted">{item.value.trim() || "Not provided."}</dd>
        </div>
      ))}
    </dl>
  );
}

export function RevisionUpdates({ instructions }: { instructions: string }) {
  return (
    <div className="rounded-md border border-line p-2">
      <p className="text-xs font-semibold text-fg">Updates</p>
      <p className="whitespace-pre-wrap text-sm text-fg-muted">
        {instructions.trim() || "Not provided. Add revision instructions before applying."}
      </p>
    </div>
  );
}
