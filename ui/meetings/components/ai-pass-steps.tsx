// The Transcript, Summary and Actions steps of a meeting: each with its model
// and reasoning pickers and the button that runs its pass.
import { Sparkles } from "lucide-react";
import type { ReactNode } from "react";
import { Button, Card } from "../../components";
import type { MeetingNoteTranscript } from "../../data";
import type { MeetingAiPasses, PassPicker } from "../hooks/use-meeting-ai-passes";
import type { MeetingAiPass } from "../services/meeting-ai-models";
import { PassModelPicker } from "./pass-model-picker";
import { SuggestionColumns } from "./suggestion-columns";
import { SummaryCards } from "./summary-cards";
import { RawTranscriptPanel, RefinedTranscriptPanel } from "./transcript-panels";

interface PassButtonTexts {
  first: string;
  again: string;
  running: string;
  titles: { running: string; enabled: string; disabled: string };
}

function PassStep({
  pass,
  heading,
  description,
  passes,
  picker,
  texts,
  done,
  enabled,
  children,
}: {
  pass: MeetingAiPass;
  heading: string;
  description: string;
  passes: MeetingAiPasses;
  picker: PassPicker;
  texts: PassButtonTexts;
  done: boolean;
  enabled: boolean;
  children: ReactNode;
}) {
  const running = passes.running === pass;
  const busy = passes.running !== null;
  const title = running ? texts.titles.running : enabled ? texts.titles.enabled : texts.titles.disabled;
  const start = pass === "transcript" ? passes.refine : pass === "summary" ? passes.summarize : passes.generateActions;
  return (
    <Card className="flex flex-col gap-4" aria-label={heading}>
      <div>
        <h2 className="text-lg font-semibold">{heading}</h2>
        <p className="text-sm text-fg-muted">{description}</p>
      </div>
      <div className="flex flex-wrap items-end justify-between gap-3">
        <PassModelPicker picker={picker} groups={passes.groups} disabled={busy} />
        <Button title={title} disabled={!enabled || busy || !passes.ready} onClick={() => void start()}>
          <Sparkles size={14} />
          {running ? texts.running : done ? texts.again : texts.first}
        </Button>
      </div>
      {children}
    </Card>
  );
}

export function TranscriptStep({
  passes,
  transcript,
  captureBusy,
}: {
  passes: MeetingAiPasses;
  transcript: MeetingNoteTranscript | null | undefined;
  captureBusy: boolean;
}) {
  const startedAt = transcript?.rawTranscriptStartedAt ? new Date(transcript.rawTranscriptStartedAt) : null;
  return (
    <PassStep
      pass="transcript"
      heading="Transcript"
      passes={passes}
      picker={passes.pickers.transcript}
      description="Keep the full raw transcript intact, then run a separate AI pass to make it easier to read and understand."
      done={passes.refined}
      enabled={passes.captured && !captureBusy}
      texts={{
        first: "Generate improved transcript",
        again: "Reprocess transcript",
        running: "Processing transcript...",
        titles: {
          running: "Generating the improved transcript.",
          enabled: "Create a separate AI-refined transcript.",
          disabled: "Wait until recording finishes or uploaded media finishes processing.",
        },
      }}
    >
      <div className="grid gap-3 lg:grid-cols-2">
        <RawTranscriptPanel
          segments={transcript?.rawSegments ?? []}
          startedAt={startedAt && !Number.isNaN(startedAt.getTime()) ? startedAt : null}
        />
        <RefinedTranscriptPanel text={passes.refinedText} refined={passes.refined} />
      </div>
    </PassStep>
  );
}

export function SummaryStep({ passes }: { passes: MeetingAiPasses }) {
  return (
    <PassStep
      pass="summary"
      heading="Summary"
      passes={passes}
      picker={passes.pickers.summary}
      description="Structured recap for leadership review and project handoff."
      done={passes.summarized}
      enabled={passes.refined}
      texts={{
        first: "Generate summary",
        again: "Regenerate summary",
        running: "Generating summary...",
        titles: {
          running: "Generating the structured summary.",
          enabled: "Generate a structured meeting summary.",
          disabled: "Process the transcript first to unlock summary generation.",
        },
      }}
    >
      <SummaryCards sections={passes.sections} generated={passes.summaryGenerated} />
    </PassStep>
  );
}

export function ActionsStep({ passes }: { passes: MeetingAiPasses }) {
  return (
    <PassStep
      pass="actions"
      heading="Actions"
      passes={passes}
      picker={passes.pickers.actions}
      description="Review the summary and AI-refined transcript to create project work items: tasks and risks."
      done={passes.actionsGenerated}
      enabled={passes.summarized}
      texts={{
        first: "Generate actions",
        again: "Regenerate actions",
        running: "Generating actions...",
        titles: {
          running: "Generating tasks and risks from the summary.",
          enabled: "Generate tasks and risks from the current summary.",
          disabled: "Generate the structured summary first to unlock action generation.",
        },
      }}
    >
      <SuggestionColumns
        suggestions={passes.suggestions}
        generated={passes.actionsGenerated}
        review={{
          accept: (item) => void passes.accept(item),
          accepting: passes.accepting,
          discard: (id) => void passes.discard(id),
          saveEdit: (id, draft) => void passes.saveEdit(id, draft),
        }}
      />
    </PassStep>
  );
}
