// A meeting recorded from the microphone, start to stored transcript: the live
// preview opened when asked (the device's stream, or OpenAI per batch), the
// capture started on the chosen input, the device's final pass readied while a
// meeting without a preview is recorded, and at stop the recording saved, the
// preview's late answers dropped and one final pass run with the chosen
// engine. A recording that could not be saved stays here, with the reason,
// until a later save works or the user lets it go.
import { reportAction, type MeetingNoteTranscript, type MeetingNoteTranscriptPatch } from "../../data";
import * as commands from "../api/transcription-commands";
import { audioCapture as sharedCapture, errorText, type AudioCapture } from "./audio-capture";
import { pcmDurationMs, transcriptionSampleRate } from "./audio-pcm";
import { runFinalTranscriptionPass, type CaptureSettings, type FinalPassOutcome } from "./final-transcription-pass";
import { LivePreview, type LiveView } from "./live-preview";
import { transcriptionOption } from "./transcription-models";

export const microphoneRefused = "Could not access the microphone. Check permissions and device settings.";
export const recordingProcessingFailed = "Recording processing failed.";
export const preparingLive = "Preparing live transcription...";
export const otherMeetingRecording =
  "Another meeting is being recorded. Stop that recording before starting a new one.";

export interface RecordingSettings extends CaptureSettings {
  liveEnabled: boolean;
  // The chosen microphone; null records the system default.
  deviceId: string | null;
}

export interface UnsavedRecording {
  pcm: Int16Array;
  error: string;
  projectId: string;
  sessionId: string;
}

export type RecorderPhase = "idle" | "recording" | "processing";

export interface RecorderState {
  phase: RecorderPhase;
  startedAt: Date | null;
  live: LiveView;
  // What the final pass says while it runs.
  statusText: string;
  unsaved: UnsavedRecording | null;
  savingAgain: boolean;
}

export type TranscriptStore = (patch: MeetingNoteTranscriptPatch) => Promise<MeetingNoteTranscript>;

export type Capture = Pick<AudioCapture, "subscribeLevel" | "isActive" | "startCapture" | "stopCapture">;

export interface RecorderParts {
  capture?: Capture;
  run?: typeof commands;
  alert?: (message: string) => void;
  now?: () => Date;
}

export function reportTranscribed(
  settings: { projectId: string; sessionId: string; sessionTitle: string; modelValue: string },
  rawText: string,
) {
  reportAction({
    action: "meeting_transcribed",
    entityId: settings.sessionId,
    projectId: settings.projectId,
    occurredAt: new Date().toISOString(),
    metadata: {
      model: settings.modelValue,
      normalizedContent: `${settings.sessionId.toLowerCase()}|${rawText.slice(0, 180)}`,
      title: settings.sessionTitle || "Meeting transcript",
    },
  });
}

export class MeetingRecorder {
  private readonly capture: Capture;
  private readonly run: typeof commands;
  private readonly alert: (message: string) => void;
  private readonly now: () => Date;
  private readonly live: LivePreview;
  private settings: RecordingSettings | null = null;
  private listeners = new Set<(state: RecorderState) => void>();
  state: RecorderState;

  constructor(parts: RecorderParts = {}) {
    this.capture = parts.capture ?? sharedCapture;
    this.run = parts.run ?? commands;
    this.alert = parts.alert ?? ((message) => window.alert(message));
    this.now = parts.now ?? (() => new Date());
    this.live = new LivePreview(this.run, (live) => this.update({ live }));
    this.state = {
      phase: "idle",
      startedAt: null,
      live: this.live.view,
      statusText: "",
      unsaved: null,
      savingAgain: false,
    };
  }

  subscribe(listener: (state: RecorderState) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  private update(patch: Partial<RecorderState>) {
    this.state = { ...this.state, ...patch };
    for (const listener of this.listeners) listener(this.state);
  }

  subscribeLevel(listener: (level: number) => void): () => void {
    return this.capture.subscribeLevel(listener);
  }

  // Starts recording; a refused microphone is alerted and leaves nothing open.
  async start(settings: RecordingSettings): Promise<boolean> {
    if (this.state.phase !== "idle") return false;
    if (this.capture.isActive()) {
      this.alert(otherMeetingRecording);
      return false;
    }
    this.settings = settings;
    const cloud = transcriptionOption(settings.modelValue)?.group === "Cloud";
    const streaming = settings.liveEnabled && !cloud;
    this.live.begin({ ...settings, cloud }, settings.liveEnabled ? preparingLive : "");
    this.update({ phase: "recording", startedAt: this.now(), statusText: "", unsaved: null });
    try {
      if (streaming) await this.live.openStream();
      await this.capture.startCapture({
        deviceId: settings.deviceId,
        onChunk: settings.liveEnabled ? this.live.handleChunk : null,
      });
      if (!cloud && !settings.liveEnabled) this.prepareFinalPass(settings);
      return true;
    } catch (error) {
      this.live.finish();
      console.error("[MeetingNotes] Could not start recording", error);
      this.update({ phase: "idle", startedAt: null });
      this.alert(microphoneRefused);
      return false;
    }
  }

  // Without the live preview, the device's final pass would otherwise load its
  // model and run its first decode at stop, while the user waits (the live
  // stream has done both by then, and a second warm-up would only compete with
  // its first slices). A failure here shows again at stop.
  private prepareFinalPass(settings: RecordingSettings) {
    void this.run
      .prepareLocalTranscription(settings.modelValue, settings.useGpu)
      .catch((error: unknown) => console.warn("[MeetingNotes] Could not prepare the final transcription", error));
  }

  // Stops recording, stores the audio and the transcript of one final pass.
  async stop(store: TranscriptStore): Promise<FinalPassOutcome | null> {
    const settings = this.settings;
    if (this.state.phase !== "recording" || !settings) return null;
    const fallback = this.live.finish();
    this.update({ phase: "processing", statusText: "" });
    const startedAt = this.state.startedAt ?? undefined;
    try {
      const { pcm, saved, saveError } = await this.capture.stopCapture(settings.sessionId, settings.projectId);
      if (saveError)
        this.update({
          unsaved: { pcm, error: saveError, projectId: settings.projectId, sessionId: settings.sessionId },
        });
      const outcome = await runFinalTranscriptionPass(
        {
          projectId: settings.projectId,
          sessionId: settings.sessionId,
          modelValue: settings.modelValue,
          apiKey: settings.apiKey,
          useGpu: settings.useGpu,
          identifySpeakers: settings.identifySpeakers,
          liveEnabled: settings.liveEnabled,
          pcm,
          saved,
          durationMs: pcmDurationMs(pcm.length),
          startedAt,
          fallbackText: fallback.text,
          fallbackSegments: fallback.segments,
          onStatus: (statusText) => this.update({ statusText }),
          store,
        },
        this.run,
      );
      if (outcome.captured) reportTranscribed(settings, outcome.rawText);
      return outcome;
    } catch (error) {
      console.error("[MeetingNotes] Recording processing failed", error);
      this.alert(error instanceof Error && error.message ? error.message : recordingProcessingFailed);
      return null;
    } finally {
      // The pass's last word (a warning, the live fallback) stays shown.
      this.update({ phase: "idle" });
    }
  }

  // Tries again to store a recording whose save failed; the transcript then
  // points at it.
  async saveAgain(store: TranscriptStore): Promise<boolean> {
    const unsaved = this.state.unsaved;
    if (!unsaved || this.state.savingAgain) return false;
    this.update({ savingAgain: true });
    try {
      const saved = await this.run.saveRecordingWav(
        unsaved.pcm,
        transcriptionSampleRate,
        unsaved.sessionId,
        unsaved.projectId,
      );
      await store({ audioPath: saved.storageUri || saved.absolutePath });
      this.update({ unsaved: null });
      return true;
    } catch (error) {
      console.error("[MeetingNotes] Could not save the recording again", error);
      this.update({ unsaved: { ...unsaved, error: errorText(error) } });
      return false;
    } finally {
      this.update({ savingAgain: false });
    }
  }

  discardUnsaved() {
    this.update({ unsaved: null });
  }
}

// One recorder per session for the whole run: a recording goes on while the
// user looks elsewhere, and an unsaved one is still offered when they return.
const recorders = new Map<string, MeetingRecorder>();

export function meetingRecorderFor(sessionId: string): MeetingRecorder {
  let recorder = recorders.get(sessionId);
  if (!recorder) {
    recorder = new MeetingRecorder();
    recorders.set(sessionId, recorder);
  }
  return recorder;
}
