import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { MeetingNoteTranscript, MeetingNoteTranscriptPatch } from "../../data";
import { ScriptedBridge } from "../../testing/scripted-bridge";
import type { CaptureOutcome, LiveChunkHandler } from "./audio-capture";
import { MeetingRecorder, microphoneRefused, type RecordingSettings } from "./meeting-recorder";

const saved = {
  storageUri: "tavorin-files://recording/s1",
  absolutePath: "tavorin-files://recording/s1",
  durationMs: 9000,
};
const chunk = (value: number) => new Int16Array(48000).fill(value);

class FakeCapture {
  handler: LiveChunkHandler | null = null;
  active = false;
  refuse = false;
  outcome: CaptureOutcome = { pcm: new Int16Array(144000), saved, saveError: null };
  subscribeLevel() {
    return () => undefined;
  }
  isActive() {
    return this.active;
  }
  startCapture({ onChunk }: { onChunk?: LiveChunkHandler | null }) {
    if (this.refuse) return Promise.reject(new Error("NotAllowedError"));
    this.handler = onChunk ?? null;
    this.active = true;
    return Promise.resolve();
  }
  stopCapture() {
    this.active = false;
    this.handler = null;
    return Promise.resolve(this.outcome);
  }
}

const settings = (patch: Partial<RecordingSettings> = {}): RecordingSettings => ({
  projectId: "p1",
  sessionId: "s1",
  sessionTitle: "Standup",
  modelValue: "local:openai-whisper-tiny",
  modelLabel: "OpenAI Whisper Tiny",
  apiKey: "",
  useGpu: false,
  identifySpeakers: false,
  liveEnabled: true,
  deviceId: null,
  ...patch,
});

// Lets every pending promise and microtask run.
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("recording a meeting", () => {
  let bridge: ScriptedBridge;
  let capture: FakeCapture;
  let alerts: string[];
  let stored: MeetingNoteTranscriptPatch[];
  const store = (patch: MeetingNoteTranscriptPatch) => {
    stored.push(patch);
    return Promise.resolve(patch as MeetingNoteTranscript);
  };
  const recorder = () => new MeetingRecorder({ capture, alert: (message) => alerts.push(message) });

  beforeEach(() => {
    bridge = new ScriptedBridge().install();
    capture = new FakeCapture();
    alerts = [];
    stored = [];
    vi.spyOn(console, "warn").mockImplementation(() => undefined);
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    bridge
      .on("start_local_transcription_stream", () => null)
      .on("end_local_transcription_stream", () => null)
      .on("resolve_recording_path", () => "/tmp/tavorin-recordings-x/s1.wav")
      .on("transcribe_full_local", () => ({
        text: "hello world",
        segments: [{ startMs: 0, endMs: 1000, text: "hello world" }],
      }));
  });
  afterEach(() => {
    bridge.uninstall();
    vi.restoreAllMocks();
  });

  it("falls back to a one-shot decode of the same batch when the stream gives nothing or fails, then keeps to one-shot decodes", async () => {
    const streamAnswers: (string | Error)[] = [
      "hello world",
      "",
      new Error("Whisper streaming inference failed: busy"),
    ];
    bridge
      .on("stream_local_transcription_chunk", () => {
        const answer = streamAnswers.shift();
        if (answer instanceof Error) throw answer.message;
        return answer;
      })
      .on("transcribe_chunk_local", (args) => ({ text: `one-shot ${(args.samples as number[])[0]}`, segments: [] }));
    const meeting = recorder();
    expect(await meeting.start(settings())).toBe(true);
    for (const value of [1, 2, 3, 4]) {
      capture.handler?.(chunk(value));
      await settle();
    }
    expect(meeting.state.live.text).toBe("hello world one-shot 2 one-shot 3 one-shot 4 ");
    expect(meeting.state.live.segments.map((segment) => [segment.startMs, segment.endMs])).toEqual([
      [0, 3000],
      [3000, 6000],
      [6000, 9000],
      [9000, 12000],
    ]);
    // The failed stream was closed once and never asked again.
    expect(bridge.callsOf("stream_local_transcription_chunk")).toHaveLength(3);
    expect(bridge.callsOf("end_local_transcription_stream")).toHaveLength(1);
    expect(bridge.callsOf("transcribe_chunk_local").map((call) => (call.args.samples as number[]).length)).toEqual([
      48000, 48000, 48000,
    ]);
  });

  it("never shows a live answer that arrives after stop, and still runs the final pass", async () => {
    let answerLate: (text: string) => void = () => undefined;
    bridge.on("stream_local_transcription_chunk", () => new Promise<string>((resolve) => (answerLate = resolve)));
    const meeting = recorder();
    await meeting.start(settings());
    capture.handler?.(chunk(5));
    await settle();
    const outcome = await meeting.stop(store);
    answerLate("too late");
    await settle();
    expect(meeting.state.live.text).toBe("");
    expect(meeting.state.phase).toBe("idle");
    expect(outcome?.rawText).toBe("hello world");
    expect(bridge.callsOf("transcribe_full_local")).toHaveLength(1);
    expect(bridge.callsOf("transcribe_chunk_local")).toHaveLength(0);
    expect(stored).toHaveLength(1);
    expect(stored[0]).toMatchObject({
      audioPath: saved.storageUri,
      liveTranscriptionEnabled: true,
      rawSegments: [{ startMs: 0, endMs: 1000, text: "hello world" }],
    });
  });

  it("batches the chunks that wait behind a slow answer into one request", async () => {
    const pending: ((text: string) => void)[] = [];
    bridge.on("stream_local_transcription_chunk", () => new Promise<string>((resolve) => pending.push(resolve)));
    const meeting = recorder();
    await meeting.start(settings());
    capture.handler?.(chunk(1));
    capture.handler?.(chunk(2));
    capture.handler?.(chunk(3));
    await settle();
    pending.shift()?.("first");
    await settle();
    pending.shift()?.("rest");
    await settle();
    expect(
      bridge.callsOf("stream_local_transcription_chunk").map((call) => (call.args.samples as number[]).length),
    ).toEqual([48000, 96000]);
    expect(meeting.state.live.segments.map((segment) => [segment.startMs, segment.endMs, segment.text])).toEqual([
      [0, 3000, "first"],
      [3000, 9000, "rest"],
    ]);
  });

  it("keeps a recording whose save failed, transcribes its samples and stores it once a later save works", async () => {
    capture.outcome = { pcm: new Int16Array(32000), saved: null, saveError: "Could not write recording: disk full" };
    bridge.on("transcribe_chunk_local", () => ({ text: "hello world", segments: [] }));
    const meeting = recorder();
    await meeting.start(settings({ liveEnabled: false }));
    await meeting.stop(store);
    expect(meeting.state.unsaved?.error).toBe("Could not write recording: disk full");
    expect(meeting.state.unsaved?.pcm).toHaveLength(32000);
    expect(stored[0]?.audioPath).toBeUndefined();
    expect(stored[0]?.rawSegments).toEqual([{ startMs: 0, endMs: 2000, text: "hello world" }]);

    let failures = 1;
    bridge.on("save_recording_wav", () => {
      if (failures-- > 0) throw "Could not write recording: still full";
      return saved;
    });
    expect(await meeting.saveAgain(store)).toBe(false);
    expect(meeting.state.unsaved?.error).toBe("Could not write recording: still full");
    expect(await meeting.saveAgain(store)).toBe(true);
    expect(meeting.state.unsaved).toBeNull();
    expect(stored.at(-1)).toEqual({ audioPath: saved.storageUri });
    expect((bridge.callsOf("save_recording_wav")[1]?.args.samples as number[]).length).toBe(32000);
  });

  it.each([
    { name: "a local model without the live preview", patch: { liveEnabled: false }, prepared: 1 },
    { name: "a local model with its stream", patch: {}, prepared: 0 },
    {
      name: "a cloud model",
      patch: { modelValue: "cloud:gpt-4o-transcribe", apiKey: "sk-test", liveEnabled: false },
      prepared: 0,
    },
  ])("readies the device's final pass once recording has started: $name", async ({ patch, prepared }) => {
    bridge.on("prepare_local_transcription", () => null);
    const meeting = recorder();
    expect(await meeting.start(settings(patch))).toBe(true);
    await settle();
    expect(bridge.callsOf("prepare_local_transcription").map((call) => call.args)).toEqual(
      Array.from({ length: prepared }, () => ({ modelValue: "local:openai-whisper-tiny", useGpu: false })),
    );
  });

  it("records and transcribes at stop when the final pass could not be readied", async () => {
    bridge.on("prepare_local_transcription", () => {
      throw "Model weights not found at /models/ggml-tiny.bin. Download `ggml-tiny.bin` from `ggerganov/whisper.cpp` first.";
    });
    const meeting = recorder();
    expect(await meeting.start(settings({ liveEnabled: false }))).toBe(true);
    await settle();
    expect(meeting.state.phase).toBe("recording");
    expect((await meeting.stop(store))?.rawText).toBe("hello world");
    expect(alerts).toEqual([]);
  });

  it("alerts a refused microphone and closes the stream it opened", async () => {
    capture.refuse = true;
    const meeting = recorder();
    expect(await meeting.start(settings())).toBe(false);
    expect(alerts).toEqual([microphoneRefused]);
    expect(meeting.state.phase).toBe("idle");
    expect(bridge.callsOf("end_local_transcription_stream")).toHaveLength(1);
  });

  it("sends each live batch to OpenAI with its times when a cloud model is chosen", async () => {
    bridge.on("request_openai_transcription", () => ({
      text: "Ship it",
      segments: [
        { startMs: 200, endMs: 1400, text: "Ship it" },
        { startMs: 1400, endMs: 1500, text: " " },
      ],
    }));
    const meeting = recorder();
    await meeting.start(settings({ modelValue: "cloud:gpt-4o-transcribe", apiKey: "sk-test" }));
    capture.handler?.(chunk(1));
    await settle();
    capture.handler?.(chunk(2));
    await settle();
    expect(bridge.callsOf("start_local_transcription_stream")).toHaveLength(0);
    expect(meeting.state.live.segments.map((segment) => [segment.startMs, segment.endMs])).toEqual([
      [200, 1400],
      [3200, 4400],
    ]);
    expect(meeting.state.live.text).toBe("Ship it Ship it ");
  });
});
