// The frame every drafting wizard shares: the dialog with its intro, error box
// and stepper around the current step, and the footer with its text, Cancel
// (which interrupts a running request) or Back, Next, and on the last step the
// wizard's action. The second click of a double click is ignored by Next and
// the action, so a double click on Next neither passes over a step nor starts
// the action that takes its place under the pointer.
import type { MouseEvent, ReactNode } from "react";
import { Button, Modal } from "../../../components";
import { WizardError, WizardStepper, type WizardStep } from "./wizard-parts";

export interface WizardAction {
  label: ReactNode;
  disabled: boolean;
  onClick(): void;
  title?: string;
  onMouseEnter?(): void;
  onMouseLeave?(): void;
}

export interface WizardFrameProps {
  title: string;
  intro?: ReactNode;
  error: string | null;
  steps: readonly WizardStep[];
  step: number;
  onStepChange(step: number): void;
  footerText: ReactNode;
  running: boolean;
  canAdvance: boolean;
  action: WizardAction;
  onAbort(): void;
  onClose(): void;
  // The dialog's own close (its button and Escape).
  onDismiss(): void;
  children: ReactNode;
}

const singleClick = (handler: () => void) => (event: MouseEvent) => {
  if (event.detail > 1) return;
  handler();
};

export function WizardFrame(props: WizardFrameProps) {
  const { step, running, action } = props;
  const last = step === props.steps.length - 1;
  return (
    <Modal title={props.title} open onClose={props.onDismiss} busy={running}>
      <div className="space-y-4">
        {props.intro}
        <WizardError message={props.error} />
        <WizardStepper steps={props.steps} current={step} onSelect={props.onStepChange} />
        {props.children}
        <footer className="flex items-center gap-2 border-t border-line pt-3">
          <p className="flex-1 text-xs text-fg-muted">{props.footerText}</p>
          {step === 0 || running ? (
            <Button variant="secondary" onClick={running ? props.onAbort : props.onClose}>
              Cancel
            </Button>
          ) : (
            <Button variant="secondary" onClick={() => props.onStepChange(step - 1)}>
              Back
            </Button>
          )}
          {last ? (
            <Button
              key="action"
              disabled={action.disabled}
              title={action.title}
              onMouseEnter={action.onMouseEnter}
              onMouseLeave={action.onMouseLeave}
              onClick={singleClick(action.onClick)}
            >
              {action.label}
            </Button>
          ) : (
            <Button
              key="next"
              disabled={!props.canAdvance || running}
              onClick={singleClick(() => props.onStepChange(step + 1))}
            >
              Next
            </Button>
          )}
        </footer>
      </div>
    </Modal>
  );
}
