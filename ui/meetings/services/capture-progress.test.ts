import { describe, expect, it } from "vitest";
import {
  captureStatusLine,
  expectedMs,
  formatAudioDuration,
  formatFileSize,
  processingFactor,
  remainingTimeText,
  stageProgress,
  type CaptureStatusInput,
} from "./capture-progress";
import { transcriptionOption } from "./transcription-models";

const ready = { status: "downloaded" as const, progress: 100 };
const base = (value: string, patch: Partial<CaptureStatusInput> = {}): CaptureStatusInput => ({
  option: transcriptionOption(value),
  label: transcriptionOption(value)?.label ?? "Selected transcription model",
  openAiKeyValid: true,
  liveEnabled: false,
  download: ready,
  recording: false,
  processing: false,
  ...patch,
});
const tiny = "local:openai-whisper-tiny";

describe("the Capture step's status line", () => {
  it.each([
    ["a live error wins", base(tiny, { liveError: "boom", recording: true }), "Live transcription issue: boom"],
    [
      "coming soon",
      base("local:nvidia-parakeet-v3"),
      "Nvidia Parakeet V3 is not available yet. Choose another transcription model.",
    ],
    [
      "OpenAI without a valid key",
      base("cloud:gpt-4o-transcribe", { openAiKeyValid: false }),
      "OpenAI API key required for OpenAI GPT-4o Transcribe.",
    ],
    [
      "Tolvan with live on",
      base("cloud:tavorin-tolvan-lite", { liveEnabled: true }),
      "Live transcription is not available for Tavorin Tolvan models yet.",
    ],
    [
      "downloading",
      base(tiny, { download: { status: "downloading", progress: 41.6 } }),
      "Downloading OpenAI Whisper Tiny (42%).",
    ],
    [
      "download failed with a reason",
      base(tiny, { download: { status: "error", progress: 0, error: "disk full" } }),
      "Model download failed: disk full",
    ],
    [
      "download failed without one",
      base(tiny, { download: { status: "error", progress: 0 } }),
      "Model download failed.",
    ],
    [
      "not downloaded",
      base(tiny, { download: { status: "idle", progress: 0 } }),
      "OpenAI Whisper Tiny not available locally. Download required before transcription.",
    ],
    [
      "recording live with a status",
      base(tiny, { recording: true, liveEnabled: true, statusText: "Warming up OpenAI Whisper Tiny..." }),
      "Warming up OpenAI Whisper Tiny...",
    ],
    [
      "recording live without one",
      base(tiny, { recording: true, liveEnabled: true }),
      "Transcribing live audio with OpenAI Whisper Tiny...",
    ],
    [
      "recording without live",
      base(tiny, { recording: true }),
      "Recording with OpenAI Whisper Tiny. Live transcription is off.",
    ],
    ["processing with a status", base(tiny, { processing: true, statusText: "Preparing audio" }), "Preparing audio"],
    ["processing without one", base(tiny, { processing: true }), "Finishing transcription with OpenAI Whisper Tiny..."],
    [
      "a cloud model ignores the download state",
      base("cloud:gpt-4o-transcribe", { download: { status: "idle", progress: 0 } }),
      "OpenAI GPT-4o Transcribe selected and ready.",
    ],
    ["otherwise ready", base(tiny), "OpenAI Whisper Tiny selected and ready."],
  ])("%s", (_name, input, expected) => {
    expect(captureStatusLine(input)).toBe(expected);
  });
});

describe("upload progress", () => {
  it.each([
    ["the start", 4, 18, 0, 1200, 4, 1200],
    ["halfway", 18, 28, 300, 600, 23, 300],
    ["held at 97% of the way when late", 28, 96, 10000, 3500, 28 + 68 * 0.97, 0],
    ["an expected time below 600 ms counts as 600", 0, 100, 300, 100, 50, 300],
  ])("%s", (_name, start, end, elapsed, expected, progress, eta) => {
    const step = stageProgress(start, end, elapsed, expected);
    expect(step.progress).toBeCloseTo(progress, 6);
    expect(step.etaMs).toBe(eta);
  });

  it("expects each stage within its bounds", () => {
    expect(expectedMs.preparing(0)).toBe(1200);
    expect(expectedMs.preparing(10 * 1024 * 1024)).toBe(2400);
    expect(expectedMs.preparing(1e10)).toBe(6000);
    expect(expectedMs.saving(20000)).toBe(1300);
    expect(expectedMs.transcribing(20000, tiny)).toBe(11000);
    expect(expectedMs.transcribing(1e9, tiny)).toBe(720000);
    expect(expectedMs.transcribing(0, "cloud:gpt-4o-transcribe")).toBe(3500);
    expect(expectedMs.identifying(20000)).toBe(7500);
    expect([processingFactor("local:openai-whisper-large-v3"), processingFactor("local:unknown")]).toEqual([1.25, 0.8]);
  });

  it.each([
    [0, "Finishing up..."],
    [-5, "Finishing up..."],
    [1, "About 1s remaining"],
    [59000, "About 59s remaining"],
    [59001, "About 1m 00s remaining"],
    [125000, "About 2m 05s remaining"],
  ])("%d ms left reads %s", (eta, text) => {
    expect(remainingTimeText(eta)).toBe(text);
  });

  it.each([
    [Number.NaN, "Unknown size"],
    [0, "Unknown size"],
    [512, "512 B"],
    [1536, "2 KB"],
    [5 * 1024 * 1024 + 1, "5.0 MB"],
    [1.5 * 1024 ** 3, "1.5 GB"],
  ])("%d bytes read %s", (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text);
  });

  it.each([
    [0, "0s"],
    [20400, "20s"],
    [59600, "1m 00s"],
    [605000, "10m 05s"],
  ])("%d ms read %s", (ms, text) => {
    expect(formatAudioDuration(ms)).toBe(text);
  });
});
