// The Capture step's texts and the upload's progress arithmetic: the status
// line, each stage's expected time, progress and remaining time while a stage
// runs, and how sizes and durations read.
import type { ModelDownloadState } from "./model-downloads";
import type { TranscriptionModelOption } from "./transcription-models";

// Milliseconds of expected processing per millisecond of audio.
const processingFactors: Readonly<Record<string, number>> = {
  "cloud:gpt-4o-transcribe-mini": 0.25,
  "cloud:tavorin-tolvan-lite": 0.2,
  "cloud:tavorin-tolvan-standard": 0.3,
  "cloud:tavorin-tolvan-advanced": 0.45,
  "cloud:gpt-4o-transcribe": 0.35,
  "cloud:gpt-4o-transcribe-diarize": 0.35,
  "local:openai-whisper-tiny": 0.45,
  "local:openai-whisper-small": 0.7,
  "local:openai-whisper-medium": 1,
  "local:openai-whisper-large-v3-turbo": 0.85,
  "local:openai-whisper-large-v3": 1.25,
};

export const processingFactor = (modelValue: string) => processingFactors[modelValue] ?? 0.8;

const clampMs = (low: number, high: number, value: number) => Math.max(low, Math.min(high, value));

export const expectedMs = {
  preparing: (bytes: number) => clampMs(1200, 6000, 1000 + (bytes / (1024 * 1024)) * 140),
  saving: (durationMs: number) => clampMs(600, 4000, 500 + durationMs * 0.04),
  transcribing: (durationMs: number, modelValue: string) =>
    clampMs(3500, 720000, 2000 + durationMs * processingFactor(modelValue)),
  identifying: (durationMs: number) => clampMs(2000, 45000, 1500 + durationMs * 0.3),
};

export const progressTickMs = 180;

// A stage's bar creeps towards its end and holds at 97% of the way until the
// next stage starts, so a slow engine never shows a finished bar.
export function stageProgress(
  start: number,
  end: number,
  elapsedMs: number,
  expected: number,
): { progress: number; etaMs: number } {
  const span = Math.max(600, expected);
  return { progress: start + (end - start) * Math.min(0.97, elapsedMs / span), etaMs: Math.max(0, span - elapsedMs) };
}

const twoDigits = (value: number) => String(value).padStart(2, "0");

export function remainingTimeText(etaMs: number): string {
  if (etaMs <= 0) return "Finishing up...";
  const seconds = Math.max(1, Math.ceil(etaMs / 1000));
  if (seconds < 60) return `About ${seconds}s remaining`;
  return `About ${Math.floor(seconds / 60)}m ${twoDigits(seconds % 60)}s remaining`;
}

export function formatFileSize(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes <= 0) return "Unknown size";
  const kib = 1024;
  if (bytes >= kib ** 3) return `${(bytes / kib ** 3).toFixed(1)} GB`;
  if (bytes >= kib ** 2) return `${(bytes / kib ** 2).toFixed(1)} MB`;
  if (bytes >= kib) return `${Math.round(bytes / kib)} KB`;
  return `${bytes} B`;
}

export function formatAudioDuration(durationMs: number): string {
  const seconds = Math.round(durationMs / 1000);
  if (seconds < 60) return `${seconds}s`;
  return `${Math.floor(seconds / 60)}m ${twoDigits(seconds % 60)}s`;
}

export interface CaptureStatusInput {
  option: TranscriptionModelOption | undefined;
  label: string;
  openAiKeyValid: boolean;
  liveEnabled: boolean;
  download: ModelDownloadState;
  liveError?: string;
  recording: boolean;
  processing: boolean;
  statusText?: string;
}

export function captureStatusLine(input: CaptureStatusInput): string {
  const { option, label, download } = input;
  const local = option?.group === "Local";
  if (input.liveError) return `Live transcription issue: ${input.liveError}`;
  if (option?.comingSoon) return `${label} is not available yet. Choose another transcription model.`;
  if (option?.gate === "openai" && !input.openAiKeyValid) return `OpenAI API key required for ${label}.`;
  if (option?.gate === "tolvan" && input.liveEnabled)
    return "Live transcription is not available for Tavorin Tolvan models yet.";
  if (local && download.status === "downloading") return `Downloading ${label} (${Math.round(download.progress)}%).`;
  if (local && download.status === "error")
    return `Model download failed${download.error ? `: ${download.error}` : "."}`;
  if (local && download.status !== "downloaded")
    return `${label} not available locally. Download required before transcription.`;
  if (input.recording && input.liveEnabled) return input.statusText || `Transcribing live audio with ${label}...`;
  if (input.recording) return `Recording with ${label}. Live transcription is off.`;
  if (input.processing) return input.statusText || `Finishing transcription with ${label}...`;
  return `${label} selected and ready.`;
}
