// Recording the microphone in the web view: the chosen input (echo
// cancellation and noise suppression on, no video) through Web Audio, each
// processed block resampled to 16 kHz mono int16 and kept, every complete 3 s
// slice handed to the live preview when one listens, and a level for the
// meter on every animation frame. Every ten seconds of samples are staged in
// the core as they come, so stopping sends only the rest before the recording
// is stored as the session's asset; a save that fails keeps the samples and
// says why.
import { createId } from "../../data";
import { discardStagedRecording, saveRecordingWav, stageRecordingSamples } from "../api/transcription-commands";
import { PcmChunker, concatPcm, floatToInt16, resampleLinear, transcriptionSampleRate } from "./audio-pcm";
import type { SavedRecordingAsset } from "./transcript-types";

export const processorFrames = 4096;
export const recommendedMaximumMs = 30 * 60 * 1000;
export const maximumDurationWarning = "[AudioCapture] Recording reached the recommended maximum duration (30 min).";
export const stageEverySamples = 10 * transcriptionSampleRate;

export type LiveChunkHandler = (chunk: Int16Array) => void;
export type LevelListener = (level: number) => void;

export interface CaptureOutcome {
  pcm: Int16Array;
  saved: SavedRecordingAsset | null;
  // Why the recording could not be stored, when it could not.
  saveError: string | null;
}

// What the capture needs of the page; tests give their own.
export interface CaptureEnvironment {
  getUserMedia: (constraints: MediaStreamConstraints) => Promise<MediaStream>;
  createContext: () => AudioContext;
  save: typeof saveRecordingWav;
  // Without these the whole recording goes to the save at stop.
  stage?: typeof stageRecordingSamples;
  discardStaged?: typeof discardStagedRecording;
  now: () => number;
  requestFrame: (callback: () => void) => number;
  cancelFrame: (handle: number) => void;
}

const browserEnvironment = (): CaptureEnvironment => ({
  getUserMedia: (constraints) => {
    const devices = typeof navigator === "undefined" ? undefined : navigator.mediaDevices;
    if (!devices?.getUserMedia) return Promise.reject(new Error("Microphone capture is not available in this window."));
    return devices.getUserMedia(constraints);
  },
  createContext: () => new AudioContext(),
  save: saveRecordingWav,
  stage: stageRecordingSamples,
  discardStaged: discardStagedRecording,
  now: () => performance.now(),
  requestFrame: (callback) => requestAnimationFrame(callback),
  cancelFrame: (handle) => cancelAnimationFrame(handle),
});

// The meter's level: the mean of the analyser's frequency bins, scaled so that
// speech fills most of the range.
export function levelOf(bins: Uint8Array): number {
  if (bins.length === 0) return 0;
  let sum = 0;
  for (const bin of bins) sum += bin;
  return Math.min(1, (sum / bins.length / 255) * 2.2);
}

export const errorText = (error: unknown) =>
  error instanceof Error ? error.message : typeof error === "string" ? error : "The recording could not be saved.";

interface Running {
  stream: MediaStream;
  context: AudioContext;
  source: MediaStreamAudioSourceNode;
  analyser: AnalyserNode;
  processor: ScriptProcessorNode;
  blocks: Int16Array[];
  staging: Staging | null;
  startedAt: number;
  warned: boolean;
  frame: number | null;
}

// The blocks handed to the core so far, in order, and whether every hand-over
// went through; after one fails, nothing more is staged.
interface Staging {
  id: string;
  stagedBlocks: number;
  unstagedSamples: number;
  healthy: Promise<boolean>;
}

// Counts the block just kept and hands the blocks since the last hand-over to
// the core once they make ten seconds.
function stageNewBlocks(running: Running, block: Int16Array, env: CaptureEnvironment) {
  const staging = running.staging;
  const stage = env.stage;
  if (!staging || !stage) return;
  staging.unstagedSamples += block.length;
  if (staging.unstagedSamples < stageEverySamples) return;
  const piece = concatPcm(running.blocks.slice(staging.stagedBlocks));
  staging.stagedBlocks = running.blocks.length;
  staging.unstagedSamples = 0;
  staging.healthy = staging.healthy.then((healthy) =>
    healthy
      ? stage(staging.id, piece).then(
          () => true,
          (error: unknown) => {
            console.warn("[AudioCapture] Could not stage the recording; it is saved whole at stop", error);
            return false;
          },
        )
      : false,
  );
}

export class AudioCapture {
  private running: Running | null = null;
  private chunker: PcmChunker | null = null;
  private handler: LiveChunkHandler | null = null;
  private readonly levelListeners = new Set<LevelListener>();
  private env: CaptureEnvironment | null;

  constructor(env?: CaptureEnvironment) {
    this.env = env ?? null;
  }

  private environment(): CaptureEnvironment {
    this.env ??= browserEnvironment();
    return this.env;
  }

  subscribeLevel(listener: LevelListener): () => void {
    this.levelListeners.add(listener);
    return () => this.levelListeners.delete(listener);
  }

  setLiveChunkHandler(handler: LiveChunkHandler | null) {
    this.handler = handler;
    this.chunker = handler ? new PcmChunker() : null;
  }

  isActive(): boolean {
    return this.running !== null;
  }

  async startCapture({
    deviceId,
    onChunk,
  }: {
    deviceId?: string | null;
    onChunk?: LiveChunkHandler | null;
  }): Promise<void> {
    if (this.running) this.release(this.running);
    this.running = null;
    const env = this.environment();
    const stream = await env.getUserMedia({
      audio: { echoCancellation: true, noiseSuppression: true, ...(deviceId ? { deviceId: { exact: deviceId } } : {}) },
      video: false,
    });
    let context: AudioContext | null = null;
    try {
      context = env.createContext();
      const source = context.createMediaStreamSource(stream);
      const analyser = context.createAnalyser();
      analyser.fftSize = 256;
      analyser.smoothingTimeConstant = 0.65;
      const processor = context.createScriptProcessor(processorFrames, 1, 1);
      const running: Running = {
        stream,
        context,
        source,
        analyser,
        processor,
        blocks: [],
        staging: env.stage
          ? { id: createId("recording"), stagedBlocks: 0, unstagedSamples: 0, healthy: Promise.resolve(true) }
          : null,
        startedAt: env.now(),
        warned: false,
        frame: null,
      };
      const rate = context.sampleRate;
      processor.onaudioprocess = (event) => {
        if (this.running !== running) return;
        const block = floatToInt16(resampleLinear(event.inputBuffer.getChannelData(0), rate, transcriptionSampleRate));
        running.blocks.push(block);
        stageNewBlocks(running, block, env);
        if (!running.warned && env.now() - running.startedAt >= recommendedMaximumMs) {
          running.warned = true;
          console.warn(maximumDurationWarning);
        }
        const handler = this.handler;
        if (handler && this.chunker) for (const slice of this.chunker.push(block)) handler(slice);
      };
      source.connect(analyser);
      source.connect(processor);
      processor.connect(context.destination);
      this.setLiveChunkHandler(onChunk ?? null);
      this.running = running;
      // A context made after an awaited permission may start suspended.
      if (context.state === "suspended") await context.resume();
      this.watchLevel(running, env);
    } catch (error) {
      for (const track of stream.getTracks()) track.stop();
      if (context) void context.close().catch(() => undefined);
      this.running = null;
      throw error;
    }
  }

  private watchLevel(running: Running, env: CaptureEnvironment) {
    const bins = new Uint8Array(running.analyser.frequencyBinCount);
    const step = () => {
      if (this.running !== running) return;
      running.analyser.getByteFrequencyData(bins);
      const level = levelOf(bins);
      for (const listener of this.levelListeners) listener(level);
      running.frame = env.requestFrame(step);
    };
    running.frame = env.requestFrame(step);
  }

  private release(running: Running) {
    const env = this.environment();
    if (running.frame !== null) env.cancelFrame(running.frame);
    running.processor.onaudioprocess = null;
    for (const node of [running.source, running.analyser, running.processor]) {
      try {
        node.disconnect();
      } catch {
        // already apart
      }
    }
    for (const track of running.stream.getTracks()) track.stop();
    void running.context.close().catch(() => undefined);
  }

  // Ends the recording and stores it as the session's recording. The rolling
  // remainder shorter than a live slice never reaches the preview.
  async stopCapture(sessionId: string | null, projectId: string | null): Promise<CaptureOutcome> {
    const running = this.running;
    this.running = null;
    this.setLiveChunkHandler(null);
    if (!running) return { pcm: new Int16Array(0), saved: null, saveError: null };
    this.release(running);
    const env = this.environment();
    const pcm = concatPcm(running.blocks);
    const staging = running.staging;
    const staged = staging && staging.stagedBlocks > 0 && (await staging.healthy);
    const tail = staged ? concatPcm(running.blocks.slice(staging.stagedBlocks)) : pcm;
    running.blocks.length = 0;
    if (pcm.length === 0) return { pcm, saved: null, saveError: null };
    if (staged) {
      try {
        return {
          pcm,
          saved: await env.save(tail, transcriptionSampleRate, sessionId, projectId, staging.id),
          saveError: null,
        };
      } catch (error) {
        console.warn("[AudioCapture] The staged save failed; saving the recording whole", error);
      }
    }
    if (staging) void env.discardStaged?.(staging.id).catch(() => undefined);
    try {
      return {
        pcm,
        saved: await env.save(pcm, transcriptionSampleRate, sessionId, projectId),
        saveError: null,
      };
    } catch (error) {
      console.error("[AudioCapture] save_recording_wav failed", error);
      return { pcm, saved: null, saveError: errorText(error) };
    }
  }
}

// The one capture of the page.
export const audioCapture = new AudioCapture();
