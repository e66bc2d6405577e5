// The focused page's four steps, Capture, Transcript, Summary and Actions, with
// the bar that moves between them. A step opens once what it works on exists;
// the Capture step stays mounted while another is shown, so a recording or an
// upload goes on. A step that closes (a new capture cleared the passes) hands
// the page back to Capture.
import { CheckCircle2 } from "lucide-react";
import { useEffect, useState, type ReactNode } from "react";
import { cx } from "../../components";
import type { MeetingNoteTranscript } from "../../data";
import { useMeetingAiPasses } from "../hooks/use-meeting-ai-passes";
import { ActionsStep, SummaryStep, TranscriptStep } from "./ai-pass-steps";

type StepId = "capture" | "transcript" | "summary" | "actions";

interface StepState {
  id: StepId;
  label: string;
  hint: string;
  completed: boolean;
  lockedTitle: string | null;
}

export function MeetingSteps({
  projectId,
  sessionId,
  sessionTitle,
  transcript,
  captureBusy,
  capture,
}: {
  projectId: string;
  sessionId: string;
  sessionTitle: string;
  transcript: MeetingNoteTranscript | null | undefined;
  captureBusy: boolean;
  capture: ReactNode;
}) {
  const passes = useMeetingAiPasses({ projectId, sessionId, sessionTitle, transcript });
  const [current, setCurrent] = useState<StepId>("capture");
  const refinedLock = passes.refined ? null : "Generate the improved transcript before opening";
  const steps: StepState[] = [
    { id: "capture", label: "Capture", hint: "Record or upload", completed: passes.captured, lockedTitle: null },
    {
      id: "transcript",
      label: "Transcript",
      hint: "Raw and refined versions",
      completed: passes.refinedText.trim() !== "",
      lockedTitle: passes.captured ? null : "Complete a capture before opening Transcript.",
    },
    {
      id: "summary",
      label: "Summary",
      hint: "View the structured recap",
      completed: passes.summarized,
      lockedTitle: refinedLock && `${refinedLock} Summary.`,
    },
    {
      id: "actions",
      label: "Actions",
      hint: "Generate work items",
      completed: passes.actionsGenerated,
      lockedTitle: refinedLock && `${refinedLock} Actions.`,
    },
  ];
  const currentLocked = steps.find((step) => step.id === current)?.lockedTitle !== null;
  useEffect(() => {
    if (currentLocked) setCurrent("capture");
  }, [currentLocked]);
  const shown = currentLocked ? "capture" : current;
  return (
    <div className="flex flex-col gap-4">
      <nav aria-label="Meeting notes steps">
        <ol className="grid gap-2 sm:grid-cols-4">
          {steps.map((step, index) => (
            <li key={step.id}>
              <button
                type="button"
                aria-label={step.label}
                disabled={step.lockedTitle !== null}
                title={step.lockedTitle ?? undefined}
                aria-current={shown === step.id ? "step" : undefined}
                onClick={() => setCurrent(step.id)}
                className={cx(
                  "flex w-full items-center gap-3 rounded-lg border px-3 py-2 text-left disabled:cursor-not-allowed disabled:opacity-50",
                  shown === step.id ? "border-accent bg-surface-muted" : "border-line hover:border-accent",
                )}
              >
                <span
                  className={cx(
                    "flex size-6 shrink-0 items-center justify-center rounded-full text-xs font-semibold",
                    step.completed ? "bg-accent text-white" : "bg-surface-muted text-fg-muted",
                  )}
                >
                  {step.completed ? <CheckCircle2 size={14} aria-label="Completed" /> : index + 1}
                </span>
                <span className="min-w-0">
                  <span className="block text-sm font-semibold">{step.label}</span>
                  <span className="block truncate text-xs text-fg-muted">{step.hint}</span>
                </span>
              </button>
            </li>
          ))}
        </ol>
      </nav>
      <div hidden={shown !== "capture"}>{capture}</div>
      {shown === "transcript" && <TranscriptStep passes={passes} transcript={transcript} captureBusy={captureBusy} />}
      {shown === "summary" && <SummaryStep passes={passes} />}
      {shown === "actions" && <ActionsStep passes={passes} />}
    </div>
  );
}
