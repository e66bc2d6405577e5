// The live transcript while a meeting is recorded: 3 s slices queue up, one
// drain at a time sends everything waiting as one batch (so a slow engine
// falls behind in larger batches, never in a pile of requests), and the words
// are appended with the batch's times. On the device the session's stream
// answers only each batch's new words; a stream that fails is closed and a
// stream that gives nothing is backed up by a one-shot decode of the same
// batch. Each recording is a generation: anything answered for an older one is
// dropped, so nothing arrives after stop.
import * as commands from "../api/transcription-commands";
import { concatPcm, pcmDurationMs, transcriptionSampleRate } from "./audio-pcm";
import { hasSpeakerId, type TranscriptSegment, type TranscriptionResult } from "./transcript-types";

export type LiveCommands = Pick<
  typeof commands,
  | "requestOpenAiTranscription"
  | "startLocalTranscriptionStream"
  | "streamLocalTranscriptionChunk"
  | "endLocalTranscriptionStream"
  | "transcribeChunkLocal"
>;

export interface LiveSettings {
  sessionId: string;
  modelValue: string;
  modelLabel: string;
  apiKey: string;
  useGpu: boolean;
  // OpenAI transcribes each batch; otherwise the device does.
  cloud: boolean;
}

export interface LiveView {
  text: string;
  segments: TranscriptSegment[];
  statusText: string;
  liveError: string;
}

// Each slice handed to the preview is marked on the page's timeline, so the
// time from a slice to its words can be read in a profile.
export const liveChunkMark = "tavorin:live-chunk";

export const liveChunkFailed = "Live transcription chunk failed.";
export const stillRecording = "Recording is still running; final transcription will run after stop.";

interface QueuedChunk {
  chunk: Int16Array;
  startMs: number;
  endMs: number;
}

const emptyView = (): LiveView => ({ text: "", segments: [], statusText: "", liveError: "" });

export class LivePreview {
  private generation = 0;
  private recording: number | null = null;
  private queue: QueuedChunk[] = [];
  private offsetMs = 0;
  private draining = false;
  private streamOpen = false;
  private streamTried = false;
  private settings: LiveSettings | null = null;
  view: LiveView = emptyView();

  constructor(
    private readonly run: LiveCommands = commands,
    private readonly onChange: (view: LiveView) => void = () => undefined,
  ) {}

  private update(patch: Partial<LiveView>) {
    this.view = { ...this.view, ...patch };
    this.onChange(this.view);
  }

  // A new recording: a new generation, an empty queue and an empty transcript.
  begin(settings: LiveSettings, statusText = ""): number {
    this.generation += 1;
    this.recording = this.generation;
    this.settings = settings;
    this.queue = [];
    this.offsetMs = 0;
    this.streamOpen = false;
    this.streamTried = false;
    this.view = { ...emptyView(), statusText };
    this.onChange(this.view);
    return this.generation;
  }

  // Opens the device's stream for the session; without it the preview decodes
  // each batch on its own.
  async openStream(): Promise<void> {
    const settings = this.settings;
    if (!settings) return;
    const generation = this.generation;
    this.streamTried = true;
    this.update({ statusText: `Warming up ${settings.modelLabel}...` });
    try {
      await this.run.startLocalTranscriptionStream(
        settings.sessionId,
        settings.modelValue,
        transcriptionSampleRate,
        settings.useGpu,
      );
      if (generation === this.generation) this.streamOpen = true;
    } catch (error) {
      console.error("[MeetingNotes] Could not open local stream", error);
      if (generation === this.generation)
        this.update({ statusText: `Using ${settings.modelLabel} in chunk mode for live preview...` });
    }
  }

  readonly handleChunk = (chunk: Int16Array) => {
    if (this.recording === null) return;
    if (typeof performance !== "undefined") performance.mark(liveChunkMark);
    const startMs = this.offsetMs;
    const endMs = startMs + pcmDurationMs(chunk.length);
    this.offsetMs = endMs;
    this.queue.push({ chunk: chunk.slice(), startMs, endMs });
    void this.drain();
  };

  // Ends the recording's preview: later answers are dropped, the stream is
  // closed, and the words seen so far come back as the final pass's fallback.
  finish(): { text: string; segments: TranscriptSegment[] } {
    this.generation += 1;
    this.recording = null;
    const fallback = { text: this.view.text, segments: this.view.segments };
    this.queue = [];
    this.view = emptyView();
    this.onChange(this.view);
    this.closeStream();
    return fallback;
  }

  private closeStream() {
    const settings = this.settings;
    const tried = this.streamTried;
    this.streamOpen = false;
    this.streamTried = false;
    if (settings && tried) void this.run.endLocalTranscriptionStream(settings.sessionId);
  }

  private async drain(): Promise<void> {
    if (this.draining) return;
    this.draining = true;
    const generation = this.generation;
    try {
      while (this.queue.length > 0 && generation === this.generation && this.settings) {
        const batch = this.queue.splice(0);
        const samples = concatPcm(batch.map((item) => item.chunk));
        const startMs = batch[0]?.startMs ?? 0;
        const endMs = batch.at(-1)?.endMs ?? startMs;
        const settings = this.settings;
        this.update({ statusText: `Transcribing live audio with ${settings.modelLabel}...` });
        try {
          if (settings.cloud) {
            const result = await this.run.requestOpenAiTranscription(
              settings.apiKey,
              settings.modelValue,
              samples,
              transcriptionSampleRate,
            );
            this.appendResult(result, startMs, endMs, generation);
          } else {
            this.appendText(await this.deviceText(settings, samples, generation), startMs, endMs, generation);
          }
        } catch (error) {
          if (generation !== this.generation) continue;
          this.update({
            liveError: error instanceof Error && error.message ? error.message : liveChunkFailed,
            statusText: stillRecording,
          });
          console.warn("[MeetingNotes] Live transcription chunk failed", error);
        }
      }
    } finally {
      this.draining = false;
      if (this.queue.length > 0 && this.recording === this.generation) queueMicrotask(() => void this.drain());
    }
  }

  private async deviceText(settings: LiveSettings, samples: Int16Array, generation: number): Promise<string> {
    let text = "";
    if (this.streamOpen) {
      try {
        text = await this.run.streamLocalTranscriptionChunk(settings.sessionId, samples, transcriptionSampleRate);
      } catch (error) {
        if (generation === this.generation) {
          this.streamOpen = false;
          this.closeStream();
        }
        console.warn("[MeetingNotes] Local stream chunk failed; falling back to one-shot chunks.", error);
      }
    }
    if (text.trim() || generation !== this.generation) return text;
    return (
      (await this.run.transcribeChunkLocal(settings.modelValue, samples, transcriptionSampleRate, settings.useGpu))
        .text ?? ""
    );
  }

  private appendText(text: string, startMs: number, endMs: number, generation: number) {
    const trimmed = text.trim();
    if (!trimmed || generation !== this.generation) return;
    this.update({
      text: `${this.view.text}${trimmed} `,
      segments: [...this.view.segments, { startMs, endMs, text: trimmed }],
      statusText: "",
      liveError: "",
    });
  }

  private appendResult(result: TranscriptionResult, startMs: number, endMs: number, generation: number) {
    if (generation !== this.generation) return;
    const text = (result.text ?? "").trim();
    const segments = result.segments ?? [];
    if (!text && segments.length === 0) return;
    const timed = segments.some((segment) => hasSpeakerId(segment) || segment.startMs !== 0 || segment.endMs !== 0);
    const shifted = timed
      ? segments
          .map((segment) => ({ ...segment, startMs: segment.startMs + startMs, endMs: segment.endMs + startMs }))
          .filter((segment) => segment.text.trim())
      : [];
    if (shifted.length === 0) return this.appendText(text, startMs, endMs, generation);
    this.update({
      text: text ? `${this.view.text}${text} ` : this.view.text,
      segments: [...this.view.segments, ...shifted],
      statusText: "",
      liveError: "",
    });
  }
}
