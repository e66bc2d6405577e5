import { afterEach, describe, expect, it, vi } from "vitest";
import type { MeetingNoteTranscript, MeetingNoteTranscriptPatch } from "../../data";
import { ScriptedBridge } from "../../testing/scripted-bridge";
import {
  missingOpenAiKey,
  runFinalTranscriptionPass,
  savedLiveTranscript,
  speakersUnavailable,
  tolvanNeedsRecording,
  type FinalPassRequest,
  type TranscriptionCommands,
} from "./final-transcription-pass";
import { unexpectedTolvanReply } from "./tolvan-reply";
import type { TranscriptionResult } from "./transcript-types";

const saved = {
  storageUri: "tavorin-files://recording/s1",
  absolutePath: "tavorin-files://recording/s1",
  durationMs: 9000,
};
const twelve = "one two three four five six seven eight nine ten eleven twelve";

function fakeCommands(result: TranscriptionResult, overrides: Partial<TranscriptionCommands> = {}) {
  const calls: [string, ...unknown[]][] = [];
  const record =
    <T>(name: string, answer: T) =>
    (...args: unknown[]) => {
      calls.push([name, ...args]);
      return Promise.resolve(answer);
    };
  const run: TranscriptionCommands = {
    transcriptionCommandFailed: "Transcription command failed.",
    resolveAudioPath: record("resolve", "/tmp/copy/s1.wav"),
    transcribeFullLocal: record("transcribeFullLocal", result),
    transcribeChunkLocal: record("transcribeChunkLocal", result),
    transcribeFullFileOpenAi: record("transcribeFullFileOpenAi", result),
    requestOpenAiTranscription: record("requestOpenAiTranscription", result),
    transcribeTolvanFile: record("transcribeTolvanFile", result),
    diarizeAudio: record("diarizeAudio", [
      { startMs: 0, endMs: 2000, speakerId: 0 },
      { startMs: 2000, endMs: 8000, speakerId: 1 },
    ]),
    saveRecordingWav: record("saveRecordingWav", saved),
    ...overrides,
  };
  return { run, calls };
}

function request(patch: Partial<FinalPassRequest> = {}) {
  const stored: MeetingNoteTranscriptPatch[] = [];
  const base: FinalPassRequest = {
    projectId: "p1",
    sessionId: "s1",
    modelValue: "local:openai-whisper-tiny",
    apiKey: "",
    useGpu: false,
    identifySpeakers: false,
    liveEnabled: false,
    pcm: new Int16Array(16),
    saved,
    now: () => new Date("2026-03-01T10:00:09Z"),
    store: (next) => {
      stored.push(next);
      return Promise.resolve(next as MeetingNoteTranscript);
    },
    ...patch,
  };
  return { base, stored };
}

describe("the final transcription pass", () => {
  it("transcribes the stored recording's copy on the device, times its sentences and stores the row", async () => {
    const { run, calls } = fakeCommands({
      text: "Alpha beta gamma. Delta epsilon zeta eta theta iota. Kappa lambda mu.",
      segments: [],
    });
    const { base, stored } = request({ useGpu: true });
    const outcome = await runFinalTranscriptionPass(base, run);
    expect(calls.slice(0, 2)).toEqual([
      ["resolve", saved.absolutePath],
      ["transcribeFullLocal", "local:openai-whisper-tiny", "/tmp/copy/s1.wav", true],
    ]);
    expect(outcome.segments.map((segment) => [segment.startMs, segment.endMs])).toEqual([
      [0, 2250],
      [2250, 6750],
      [6750, 9000],
    ]);
    expect(outcome.captured).toBe(true);
    expect(stored[0]).toMatchObject({
      audioPath: saved.storageUri,
      rawTranscriptStartedAt: "2026-03-01T10:00:00.000Z",
      refinedTranscript: "",
      generatedActionItems: [],
      hasTranscriptProcessingCompleted: false,
      selectedTranscriptionModel: "local:openai-whisper-tiny",
      structuredSummarySections: {},
    });
  });

  it("labels twelve words over two speaker turns with an OpenAI model", async () => {
    const { run, calls } = fakeCommands({ text: twelve, segments: [{ startMs: 0, endMs: 8000, text: twelve }] });
    const before = vi.fn();
    const { base } = request({
      modelValue: "cloud:gpt-4o-transcribe",
      apiKey: "sk-test",
      identifySpeakers: true,
      onBeforeDiarization: before,
    });
    const outcome = await runFinalTranscriptionPass(base, run);
    expect(calls.map(([name]) => name)).toEqual(["resolve", "transcribeFullFileOpenAi", "resolve", "diarizeAudio"]);
    expect(before).toHaveBeenCalledOnce();
    expect(outcome.rawText).toBe(
      "[Speaker 1] one two three\n\n[Speaker 2] four five six seven eight nine ten eleven twelve",
    );
  });

  it.each([
    [
      "a failed diarization keeps the text",
      { diarizeAudio: () => Promise.reject(new Error("bad wav")) },
      "cloud:gpt-4o-transcribe",
      speakersUnavailable,
      false,
    ],
    [
      "a diarizing model that gave no speakers says so",
      { diarizeAudio: () => Promise.resolve([]) },
      "cloud:gpt-4o-transcribe-diarize",
      speakersUnavailable,
      false,
    ],
  ])("%s", async (_name, overrides, modelValue, status, labelled) => {
    const { run } = fakeCommands({ text: "hello there", segments: [] }, overrides);
    const onStatus = vi.fn();
    const { base } = request({ modelValue, apiKey: "sk-test", identifySpeakers: true, onStatus });
    const outcome = await runFinalTranscriptionPass(base, run);
    expect(onStatus).toHaveBeenLastCalledWith(status);
    expect(outcome.rawText.startsWith("[Speaker")).toBe(labelled);
  });

  it("stores the live transcript when the engine answers no text, and uses the PCM without a recording", async () => {
    const { run, calls } = fakeCommands({ text: " ", segments: [] });
    const onStatus = vi.fn();
    const { base, stored } = request({
      saved: null,
      durationMs: 3000,
      pcm: new Int16Array(48000),
      onStatus,
      fallbackSegments: [
        { startMs: 0, endMs: 3000, text: "hello world" },
        { startMs: 3000, endMs: 4000, text: " " },
      ],
    });
    await runFinalTranscriptionPass(base, run);
    expect(calls.map(([name]) => name)).toEqual(["transcribeChunkLocal"]);
    expect(onStatus).toHaveBeenCalledWith(savedLiveTranscript);
    expect(stored[0]?.rawSegments).toEqual([{ startMs: 0, endMs: 3000, text: "hello world" }]);
    expect(stored[0]).not.toHaveProperty("audioPath");
  });

  it("refuses a cloud pass without a key and stores nothing", async () => {
    const { run } = fakeCommands({ text: "x", segments: [] });
    const { base, stored } = request({ modelValue: "cloud:gpt-4o-transcribe" });
    await expect(runFinalTranscriptionPass(base, run)).rejects.toThrow(missingOpenAiKey);
    expect(stored).toEqual([]);
  });

  it("keeps an engine's speakers and replaces the status with its warnings", async () => {
    const segments = [{ startMs: 0, endMs: 500, text: "Hi", speakerId: 1 }];
    const { run, calls } = fakeCommands({ text: "Hi. Yes.", segments, warnings: ["Audio was clipped.", "Try again."] });
    const onStatus = vi.fn();
    const { base } = request({ identifySpeakers: true, onStatus });
    const outcome = await runFinalTranscriptionPass(base, run);
    expect(calls.map(([name]) => name)).not.toContain("diarizeAudio");
    expect(outcome.rawText).toBe("[Speaker 2] Hi");
    expect(onStatus).toHaveBeenLastCalledWith("Audio was clipped. Try again.");
  });
});

describe("the final pass with a hosted Tolvan tier", () => {
  const copy = "/tmp/tavorin-recordings-Ab12/s1.wav";
  const reply = {
    transcriptText: "Welcome to the weekly review. Thanks for coming.",
    durationSeconds: 9,
    language: "en",
    segments: [
      { startMs: 0, endMs: 4000, text: "Welcome to the weekly review." },
      { startMs: 4000, endMs: 9000, text: "Thanks for coming." },
    ],
  };
  let bridge: ScriptedBridge | undefined;
  afterEach(() => bridge?.uninstall());

  const script = (answer: () => unknown) => {
    bridge = new ScriptedBridge()
      .install()
      .on("resolve_recording_path", () => copy)
      .on("velomar_tolvan_transcribe_file", answer);
    return bridge;
  };

  it.each([
    ["cloud:tavorin-tolvan-lite", "lite", false],
    ["cloud:tavorin-tolvan-standard", "standard", false],
    ["cloud:tavorin-tolvan-advanced", "advanced", true],
  ])(
    "uploads the recording's copy with %s and stores the reply's segments",
    async (modelValue, model, diarizationRequested) => {
      const scripted = script(() => reply);
      const { base, stored } = request({ modelValue });
      const outcome = await runFinalTranscriptionPass(base);
      expect(scripted.calls.map((call) => call.cmd)).toEqual([
        "resolve_recording_path",
        "velomar_tolvan_transcribe_file",
      ]);
      expect(scripted.callsOf("resolve_recording_path")[0]?.args).toEqual({ pathOrUri: saved.absolutePath });
      const { clientJobId, ...sent } = scripted.callsOf("velomar_tolvan_transcribe_file")[0]?.args ?? {};
      expect(sent).toEqual({ filePath: copy, model, sourceType: "upload", diarizationRequested });
      expect(clientJobId).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/);
      expect(stored[0]).toMatchObject({
        audioPath: saved.storageUri,
        selectedTranscriptionModel: modelValue,
        rawSegments: reply.segments,
      });
      expect(outcome.rawText).toBe("Welcome to the weekly review.\n\nThanks for coming.");
    },
  );

  it("keeps the speakers the advanced tier found instead of diarizing on the device", async () => {
    const segments = [
      {
        startMs: 0,
        endMs: 4000,
        text: "Welcome.",
        speakerId: 0,
        words: [{ word: "Welcome.", startMs: 0, endMs: 900 }],
      },
      { startMs: 4000, endMs: 9000, text: "Thanks.", speakerId: 1 },
    ];
    const scripted = script(() => ({ text: "Welcome. Thanks.", segments }));
    const onStatus = vi.fn();
    const { base, stored } = request({ modelValue: "cloud:tavorin-tolvan-advanced", identifySpeakers: true, onStatus });
    const outcome = await runFinalTranscriptionPass(base);
    expect(scripted.callsOf("diarize_audio")).toEqual([]);
    expect(onStatus).not.toHaveBeenCalled();
    expect(stored[0]?.rawSegments).toEqual(segments);
    expect(outcome.rawText).toBe("[Speaker 1] Welcome.\n\n[Speaker 2] Thanks.");
  });

  it("gives every upload its own job id", async () => {
    const scripted = script(() => reply);
    for (let i = 0; i < 2; i += 1)
      await runFinalTranscriptionPass(request({ modelValue: "cloud:tavorin-tolvan-lite" }).base);
    const ids = scripted.callsOf("velomar_tolvan_transcribe_file").map((call) => call.args.clientJobId);
    expect(new Set(ids).size).toBe(2);
  });

  it.each([
    ["the core's sentence", () => Promise.reject("Please sign in again."), {}, "Please sign in again.", 1],
    ["a reply that is not an object", () => "Welcome", {}, unexpectedTolvanReply, 1],
    [
      "live samples without a stored recording",
      () => reply,
      { saved: null, pcm: new Int16Array(16000) },
      tolvanNeedsRecording,
      0,
    ],
  ])("fails with %s and stores nothing", async (_name, answer, patch, message, uploads) => {
    const scripted = script(answer);
    const { base, stored } = request({ modelValue: "cloud:tavorin-tolvan-standard", ...patch });
    await expect(runFinalTranscriptionPass(base)).rejects.toThrow(message);
    expect(scripted.callsOf("velomar_tolvan_transcribe_file")).toHaveLength(uploads);
    expect(stored).toEqual([]);
  });
});
