// The "Live Transcript" box of the Capture step: the status line, an upload's
// stage and progress while it runs, and the live words of a recording or the
// stored transcript as continuous text, speaker blocks or a time log. Transcripts are drawn as text only.
import { useEffect, useRef, useState } from "react";
import { cx } from "../../components";
import type { UploadProgress } from "../hooks/use-upload-capture";
import { remainingTimeText } from "../services/capture-progress";
import { formatRawTranscript } from "../services/transcript-timing";
import { hasSpeakerId, type TranscriptSegment } from "../services/transcript-types";
import { speakerBlocks, timelogRows, type ClockFormat, type TranscriptViewMode } from "../services/transcript-views";

export interface TranscriptBoxProps {
  statusLine: string;
  modelLabel: string;
  processing: boolean;
  progress: UploadProgress | null;
  liveText: string;
  segments: TranscriptSegment[];
  startedAt: Date | null;
  passDone: boolean;
  // While recording: the live words (when the preview is on) with the recording's start.
  recording?: { live: boolean; text: string; segments: TranscriptSegment[]; startedAt: Date | null } | null;
}

const modes: { value: TranscriptViewMode; label: string }[] = [
  { value: "continuous", label: "Continuous" },
  { value: "speakers", label: "Speakers" },
  { value: "timelog", label: "Timelog" },
];

export function Switch<T extends string>({
  label,
  options,
  value,
  onChange,
}: {
  label: string;
  options: { value: T; label: string }[];
  value: T;
  onChange: (value: T) => void;
}) {
  return (
    <div role="group" aria-label={label} className="inline-flex rounded-md border border-line p-0.5">
      {options.map((option) => (
        <button
          key={option.value}
          type="button"
          aria-pressed={value === option.value}
          onClick={() => onChange(option.value)}
          className={cx(
            "rounded px-2 py-0.5 text-xs",
            value === option.value ? "bg-accent text-white" : "text-fg-muted hover:bg-surface-muted",
          )}
        >
          {option.label}
        </button>
      ))}
    </div>
  );
}

export function TranscriptText({
  mode,
  segments,
  startedAt,
  clock,
  text,
}: {
  mode: TranscriptViewMode;
  segments: TranscriptSegment[];
  startedAt: Date | null;
  clock: ClockFormat;
  text?: string;
}) {
  if (mode === "speakers") {
    return (
      <div className="flex flex-col gap-3" data-testid="transcript-speakers">
        {speakerBlocks(segments).map((block, index) => (
          <div key={index}>
            <p className="text-xs font-semibold text-fg-muted">
              {block.label} <span className="font-normal">{block.range}</span>
            </p>
            <p className="whitespace-pre-wrap text-sm">{block.text}</p>
          </div>
        ))}
      </div>
    );
  }
  if (mode === "timelog") {
    return (
      <ol className="flex flex-col gap-1 text-sm" data-testid="transcript-timelog">
        {timelogRows(segments, startedAt ?? new Date(), clock).map((row, index) =>
          row.kind === "day" ? (
            <li key={index} className="pt-1 text-xs font-semibold text-fg-muted">
              {row.text}
            </li>
          ) : (
            <li key={index} className="grid grid-cols-[auto_1fr] gap-x-3">
              <span className="font-mono text-xs text-fg-muted">
                {row.time}
                {row.speaker ? ` ${row.speaker}` : ""}
              </span>
              <span className="whitespace-pre-wrap">{row.text}</span>
            </li>
          ),
        )}
      </ol>
    );
  }
  return (
    <p className="whitespace-pre-wrap text-sm" data-testid="transcript-continuous">
      {text ?? formatRawTranscript(segments)}
    </p>
  );
}

export function TranscriptBox(props: TranscriptBoxProps) {
  const { processing, progress, recording } = props;
  const segments = recording ? (recording.live ? recording.segments : []) : props.segments;
  const startedAt = recording ? recording.startedAt : props.startedAt;
  const [mode, setMode] = useState<TranscriptViewMode>("continuous");
  const [clock, setClock] = useState<ClockFormat>("12h");
  const hasSpeakers = segments.some(hasSpeakerId);
  // The page turns to the Speakers view by itself once, the first time labels appear.
  const switchedToSpeakers = useRef(false);
  useEffect(() => {
    if (hasSpeakers && !switchedToSpeakers.current) {
      switchedToSpeakers.current = true;
      setMode("speakers");
    }
  }, [hasSpeakers]);
  const shownMode = mode === "speakers" && !hasSpeakers ? "continuous" : mode;
  const hasText = segments.some((segment) => segment.text.trim());
  const badge = recording ? "Live" : processing ? "Processing" : hasText ? "Ready" : "Idle";
  const placeholder = recording?.live
    ? "[Listening… transcript chunks appear here as they arrive.]"
    : recording
      ? "[Recording… Raw transcript appears after you stop.]"
      : processing
        ? "[Processing audio… raw transcript will appear here when ready.]"
        : props.passDone
          ? "[No transcript text was captured.]"
          : "[Raw transcript will appear here after recording finishes.]";
  return (
    <section aria-label="Live Transcript" className="flex flex-col gap-3 rounded-lg border border-line p-3">
      <div className="flex flex-wrap items-center justify-between gap-2">
        <div className="flex items-center gap-2">
          <h3 className="text-sm font-semibold">Live Transcript</h3>
          <span className="rounded-full bg-surface-muted px-2 py-0.5 text-xs" data-testid="transcript-badge">
            {badge}
          </span>
        </div>
        <div className="flex items-center gap-2">
          {shownMode === "timelog" && (
            <Switch
              label="Clock"
              value={clock}
              onChange={setClock}
              options={[
                { value: "12h", label: "AM/PM" },
                { value: "24h", label: "24-Hour" },
              ]}
            />
          )}
          <Switch
            label="Transcript view"
            value={shownMode}
            onChange={setMode}
            options={modes.filter((option) => option.value !== "speakers" || hasSpeakers)}
          />
        </div>
      </div>
      <p className="text-xs text-fg-muted" data-testid="capture-status">
        {props.statusLine}
      </p>
      {progress && (
        <div className="flex flex-col gap-1" data-testid="upload-progress">
          <div className="flex justify-between text-sm">
            <span data-testid="upload-stage">{progress.stage}</span>
            <span>{Math.round(progress.progress)}%</span>
          </div>
          <p className="text-xs text-fg-muted">{progress.detail}</p>
          <div
            className="h-2 overflow-hidden rounded bg-surface-muted"
            role="progressbar"
            aria-valuenow={Math.round(progress.progress)}
            aria-valuemin={0}
            aria-valuemax={100}
          >
            <div className="h-full bg-accent transition-[width]" style={{ width: `${progress.progress}%` }} />
          </div>
          <p className="text-xs text-fg-muted">
            {remainingTimeText(progress.etaMs)} · {props.modelLabel}
          </p>
          {processing && (
            <p className="whitespace-pre-wrap text-sm">{props.liveText || "[Working on the uploaded file now.]"}</p>
          )}
        </div>
      )}
      <div className="max-h-[28rem] overflow-auto rounded-md bg-surface-muted p-3">
        {!processing && hasText ? (
          <TranscriptText
            mode={shownMode}
            segments={segments}
            startedAt={startedAt}
            clock={clock}
            text={recording ? recording.text.trim() : undefined}
          />
        ) : (
          <p className="text-sm text-fg-muted">{placeholder}</p>
        )}
      </div>
    </section>
  );
}
