// @vitest-environment jsdom
import { act, fireEvent, render, renderHook, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { useWizardRequest } from "../hooks/use-wizard-request";
import { WizardFrame } from "./wizard-frame";

const steps = ["Prompt", "Review", "Model"].map((label) => ({ label, complete: true }));

function Wizard({ onGenerate, startAt }: { onGenerate(): void; startAt: number }) {
  const [step, setStep] = useState(startAt);
  return (
    <WizardFrame
      title="Generate"
      error={null}
      steps={steps}
      step={step}
      onStepChange={setStep}
      footerText={null}
      running={false}
      canAdvance
      action={{ label: "Generate", disabled: false, onClick: onGenerate }}
      onAbort={() => undefined}
      onClose={() => undefined}
      onDismiss={() => undefined}
    >
      <p>Step {steps[step]!.label}</p>
    </WizardFrame>
  );
}

describe("the drafting wizards' frame", () => {
  it("takes a double click on Next at Review as one step, without starting the generation", async () => {
    const onGenerate = vi.fn();
    render(<Wizard onGenerate={onGenerate} startAt={1} />);
    // The window sends a double click's second click to the button now under
    // the pointer: Generate, drawn where Next was.
    fireEvent.click(screen.getByRole("button", { name: "Next" }), { detail: 1 });
    fireEvent.click(screen.getByRole("button", { name: "Generate" }), { detail: 2 });
    expect(screen.getByText("Step Model")).toBeTruthy();
    expect(onGenerate).not.toHaveBeenCalled();
    await userEvent.setup().click(screen.getByRole("button", { name: "Generate" }));
    expect(onGenerate).toHaveBeenCalledTimes(1);
  });

  it("takes a double click on Next as one step on any step", async () => {
    render(<Wizard onGenerate={() => undefined} startAt={0} />);
    await userEvent.setup().dblClick(screen.getByRole("button", { name: "Next" }));
    expect(screen.getByText("Step Review")).toBeTruthy();
  });

  it("runs one request at a time, however fast the starts come", async () => {
    const { result } = renderHook(() => useWizardRequest());
    let finish = () => undefined as void;
    const task = vi.fn(
      () =>
        new Promise<void>((resolve) => {
          finish = resolve;
        }),
    );
    let first: Promise<void> = Promise.resolve();
    await act(async () => {
      first = result.current.start(task);
      void result.current.start(task);
    });
    expect(task).toHaveBeenCalledTimes(1);
    expect(result.current.running).toBe(true);
    await act(async () => {
      finish();
      await first;
    });
    expect(result.current.running).toBe(false);
    expect(result.current.error).toBeNull();
  });
});
