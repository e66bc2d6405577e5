// Recording from the microphone on the Capture step: the level meter with its
// time ruler, the record button with its start and stop dialogs, the
// microphone list, the live transcription switch, and a recording whose save
// failed, offered to save again or to discard.
import { useEffect, useRef, useState } from "react";
import { Mic, Square } from "lucide-react";
import { Button, Modal } from "../../components";
import type { Microphone } from "../hooks/use-meeting-recorder";
import {
  barHeightPx,
  clockText,
  decibelText,
  meterBars,
  meterStepMs,
  restingLevel,
  rulerTicks,
} from "../services/level-meter";
import type { UnsavedRecording } from "../services/meeting-recorder";

export function LevelMeter({
  recording,
  elapsedSeconds,
  subscribeLevel,
}: {
  recording: boolean;
  elapsedSeconds: number;
  subscribeLevel: (listener: (level: number) => void) => () => void;
}) {
  const [bars, setBars] = useState<number[]>(() => Array<number>(meterBars).fill(restingLevel));
  const [level, setLevel] = useState(restingLevel);
  const lastShift = useRef(0);
  useEffect(() => {
    if (!recording) {
      setLevel(restingLevel);
      return;
    }
    return subscribeLevel((next) => {
      const now = performance.now();
      if (now - lastShift.current < meterStepMs) return;
      lastShift.current = now;
      setLevel(next);
      setBars((previous) => [...previous.slice(1), next]);
    });
  }, [recording, subscribeLevel]);
  return (
    <div className="flex flex-col gap-1 rounded-lg border border-line p-3" data-testid="level-meter">
      <div className="flex items-center justify-between text-xs text-fg-muted">
        <span data-testid="recording-level">{decibelText(level, recording)}</span>
        <span className="font-mono text-sm text-fg" data-testid="recording-elapsed">
          {clockText(elapsedSeconds)}
        </span>
      </div>
      <div className="flex h-8 items-end gap-px" aria-hidden="true">
        {bars.map((value, index) => (
          <span
            key={index}
            className={recording ? "flex-1 rounded-sm bg-accent" : "flex-1 rounded-sm bg-line"}
            style={{ height: `${barHeightPx(value)}px` }}
          />
        ))}
      </div>
      <div className="flex justify-between font-mono text-[10px] text-fg-muted" aria-hidden="true">
        {rulerTicks(elapsedSeconds).map((tick, index) => (
          <span key={index}>{tick}</span>
        ))}
      </div>
    </div>
  );
}

export interface CaptureSettingsSummary {
  microphone: string;
  model: string;
  live: boolean;
  speakers: boolean;
}

export function RecordControls(props: {
  recording: boolean;
  disabled: boolean;
  microphones: Microphone[];
  chosenMicrophone: string | null;
  onChooseMicrophone: (deviceId: string | null) => void;
  liveEnabled: boolean;
  onToggleLive: () => void;
  summary: CaptureSettingsSummary;
  unsaved: UnsavedRecording | null;
  // Why recording cannot start now, alerted instead of the dialog.
  refusal: () => string | null;
  onStart: () => void;
  onStop: () => void;
}) {
  const [asking, setAsking] = useState<"start" | "stop" | null>(null);
  const press = () => {
    if (props.recording) return setAsking("stop");
    const refusal = props.refusal();
    if (refusal) window.alert(refusal);
    else setAsking("start");
  };
  const on = (value: boolean) => (value ? "On" : "Off");
  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap items-center gap-3">
        <Button onClick={press} disabled={props.disabled} variant={props.recording ? "secondary" : "primary"}>
          {props.recording ? (
            <>
              <Square size={14} />
              Stop recording
            </>
          ) : (
            <>
              <Mic size={14} />
              Start recording
            </>
          )}
        </Button>
        <label className="flex min-w-[16rem] flex-1 items-center gap-2 text-sm">
          <span className="shrink-0 text-fg-muted">Microphone</span>
          <select
            aria-label="Microphone"
            className="min-w-0 flex-1 rounded-md border border-line bg-surface px-2 py-1"
            disabled={props.recording}
            value={props.chosenMicrophone ?? ""}
            onChange={(event) => props.onChooseMicrophone(event.target.value || null)}
          >
            <option value="">System default microphone</option>
            {props.microphones.map((microphone) => (
              <option key={microphone.deviceId} value={microphone.deviceId}>
                {microphone.label}
              </option>
            ))}
          </select>
        </label>
      </div>
      <label className="flex items-center gap-2 text-sm">
        <input
          type="checkbox"
          role="switch"
          checked={props.liveEnabled}
          onChange={props.onToggleLive}
          disabled={props.recording}
          aria-describedby="live-transcription-note"
        />
        Live transcription
      </label>
      <p id="live-transcription-note" className="-mt-3 text-xs text-fg-muted">
        Leave off for faster processing. Turn on if you have a more powerful computer and want words to appear while
        recording.
      </p>
      <Modal open={asking === "start"} title="Start recording?" onClose={() => setAsking(null)}>
        <p className="text-sm">Make sure your microphone is ready and everyone is set before you begin recording.</p>
        <dl className="mt-3 grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 text-sm">
          <dt className="text-fg-muted">Microphone</dt>
          <dd>{props.summary.microphone}</dd>
          <dt className="text-fg-muted">Transcription model</dt>
          <dd>{props.summary.model}</dd>
          <dt className="text-fg-muted">Live transcription</dt>
          <dd>{on(props.summary.live)}</dd>
          <dt className="text-fg-muted">Identify speakers</dt>
          <dd>{on(props.summary.speakers)}</dd>
        </dl>
        {props.unsaved && (
          <p className="mt-3 text-sm text-red-600">
            The last recording was not saved. Starting a new recording discards it.
          </p>
        )}
        <div className="mt-4 flex justify-end gap-2">
          <Button variant="secondary" onClick={() => setAsking(null)}>
            Cancel
          </Button>
          <Button
            onClick={() => {
              setAsking(null);
              props.onStart();
            }}
          >
            Start recording
          </Button>
        </div>
      </Modal>
      <Modal open={asking === "stop"} title="Stop recording?" onClose={() => setAsking(null)}>
        <p className="text-sm">Stop now and process the audio captured so far?</p>
        <div className="mt-4 flex justify-end gap-2">
          <Button variant="secondary" onClick={() => setAsking(null)}>
            Keep recording
          </Button>
          <Button
            onClick={() => {
              setAsking(null);
              props.onStop();
            }}
          >
            Stop recording
          </Button>
        </div>
      </Modal>
    </div>
  );
}

export function UnsavedRecordingNotice({
  unsaved,
  saving,
  onSaveAgain,
  onDiscard,
}: {
  unsaved: UnsavedRecording;
  saving: boolean;
  onSaveAgain: () => void;
  onDiscard: () => void;
}) {
  const seconds = Math.round(unsaved.pcm.length / 16000);
  return (
    <div
      role="alert"
      className="flex flex-wrap items-center gap-3 rounded-lg border border-red-500 p-3 text-sm"
      data-testid="unsaved-recording"
    >
      <p className="min-w-0 flex-1">
        {`The recording (${clockText(seconds)}) could not be saved: ${unsaved.error} It is kept here until it is saved or discarded.`}
      </p>
      <Button onClick={onSaveAgain} disabled={saving}>
        {saving ? "Saving..." : "Save again"}
      </Button>
      <Button variant="secondary" onClick={onDiscard} disabled={saving}>
        Discard recording
      </Button>
    </div>
  );
}
