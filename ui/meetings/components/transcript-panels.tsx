// The two transcript panels of the Transcript step: the raw transcript as it
// was captured, in the same views as the Capture step, and the AI-refined
// copy beside it. Both are drawn as text only.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { hasSpeakerId, type TranscriptSegment } from "../services/transcript-types";
import type { ClockFormat, TranscriptViewMode } from "../services/transcript-views";
import { Switch, TranscriptText } from "./transcript-box";

export const refinedPlaceholder =
  "[Generate an AI-refined transcript from the Transcript tab. The original raw transcript stays unchanged.]";

const modes: { value: TranscriptViewMode; label: string }[] = [
  { value: "continuous", label: "Continuous" },
  { value: "speakers", label: "Speakers" },
  { value: "timelog", label: "Timelog" },
];

function Panel({
  title,
  badge,
  tools,
  children,
}: {
  title: string;
  badge: string;
  tools?: ReactNode;
  children: ReactNode;
}) {
  return (
    <section aria-label={title} className="flex min-w-0 flex-col gap-3 rounded-lg border border-line p-3">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <div className="flex items-center gap-2">
          <h3 className="text-sm font-semibold">{title}</h3>
          <span
            className="rounded-full bg-surface-muted px-2 py-0.5 text-xs"
            data-testid={`${title.toLowerCase().replace(/[^a-z]+/g, "-")}-badge`}
          >
            {badge}
          </span>
        </div>
        {tools}
      </div>
      <div className="max-h-[32rem] min-h-40 overflow-auto rounded-md bg-surface-muted p-3">{children}</div>
    </section>
  );
}

export function RawTranscriptPanel({ segments, startedAt }: { segments: TranscriptSegment[]; startedAt: Date | null }) {
  const [mode, setMode] = useState<TranscriptViewMode>("continuous");
  const [clock, setClock] = useState<ClockFormat>("12h");
  const hasSpeakers = segments.some(hasSpeakerId);
  const switched = useRef(false);
  useEffect(() => {
    if (hasSpeakers && !switched.current) {
      switched.current = true;
      setMode("speakers");
    }
  }, [hasSpeakers]);
  const shown = mode === "speakers" && !hasSpeakers ? "continuous" : mode;
  const hasText = segments.some((segment) => segment.text.trim());
  const tools = (
    <div className="flex items-center gap-2">
      {shown === "timelog" && (
        <Switch
          label="Raw transcript clock"
          value={clock}
          onChange={setClock}
          options={[
            { value: "12h", label: "AM/PM" },
            { value: "24h", label: "24-Hour" },
          ]}
        />
      )}
      <Switch
        label="Raw transcript view"
        value={shown}
        onChange={setMode}
        options={modes.filter((option) => option.value !== "speakers" || hasSpeakers)}
      />
    </div>
  );
  return (
    <Panel title="Raw Transcript" badge="Source" tools={tools}>
      {hasText ? (
        <TranscriptText mode={shown} segments={segments} startedAt={startedAt} clock={clock} />
      ) : (
        <p className="text-sm text-fg-muted">[No transcript text was captured.]</p>
      )}
    </Panel>
  );
}

export function RefinedTranscriptPanel({ text, refined }: { text: string; refined: boolean }) {
  return (
    <Panel title="AI-Refined Transcript" badge={refined ? "Generated" : "AI"}>
      {text.trim() ? (
        <p className="whitespace-pre-wrap text-sm" data-testid="refined-transcript">
          {text}
        </p>
      ) : (
        <p className="text-sm text-fg-muted">{refinedPlaceholder}</p>
      )}
    </Panel>
  );
}
