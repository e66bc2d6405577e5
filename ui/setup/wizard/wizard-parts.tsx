// Small pieces shared by the wizard's steps: the step pills, a step heading and
// the row of buttons at the bottom of a step.
import type { ReactNode } from "react";
import { Check } from "lucide-react";
import { cx } from "../../components";
import { wizardSteps, type WizardStep } from "./wizard-steps";

export function StepPills({ current }: { current: WizardStep }) {
  const currentIndex = wizardSteps.findIndex((step) => step.id === current);
  return (
    <ol className="flex flex-wrap items-center gap-2" aria-label="Setup steps">
      {wizardSteps.map((step, index) => {
        const done = index < currentIndex;
        const active = step.id === current;
        return (
          <li
            key={step.id}
            aria-current={active ? "step" : undefined}
            className={cx(
              "flex items-center gap-1.5 rounded-full border px-3 py-1 text-xs font-medium",
              active
                ? "border-accent bg-accent text-white"
                : done
                  ? "border-accent/40 text-accent"
                  : "border-line text-fg-muted",
            )}
          >
            {done ? <Check className="size-3" aria-hidden /> : <span aria-hidden>{index + 1}</span>}
            {step.label}
          </li>
        );
      })}
    </ol>
  );
}

export function StepHeading({ icon, title, children }: { icon?: ReactNode; title: string; children?: ReactNode }) {
  return (
    <div className="flex items-start gap-4">
      {icon && (
        <div className="flex size-11 shrink-0 items-center justify-center rounded-xl bg-accent/10 text-accent">
          {icon}
        </div>
      )}
      <div className="space-y-1.5">
        <h1 className="text-xl font-semibold text-fg">{title}</h1>
        {children && <div className="space-y-1 text-sm text-fg-muted">{children}</div>}
      </div>
    </div>
  );
}

export function StepActions({ children }: { children: ReactNode }) {
  return <div className="flex items-center justify-end gap-2 border-t border-line pt-4">{children}</div>;
}

export function Spinner() {
  return (
    <span
      className="inline-block size-4 animate-spin rounded-full border-2 border-accent border-t-transparent"
      aria-hidden
    />
  );
}
