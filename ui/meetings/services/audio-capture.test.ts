import { afterEach, describe, expect, it, vi } from "vitest";
import {
  AudioCapture,
  maximumDurationWarning,
  recommendedMaximumMs,
  stageEverySamples,
  type CaptureEnvironment,
} from "./audio-capture";

// A Web Audio stand-in: the processor's blocks are pushed by the test.
function fakeAudio(sampleRate = 48000) {
  const stopped: string[] = [];
  let processor: {
    onaudioprocess: ((event: { inputBuffer: { getChannelData: () => Float32Array } }) => void) | null;
  } | null = null;
  const node = () => ({ connect: vi.fn(), disconnect: vi.fn() });
  const context = {
    sampleRate,
    state: "running",
    destination: {},
    createMediaStreamSource: () => node(),
    createAnalyser: () => ({
      ...node(),
      fftSize: 0,
      smoothingTimeConstant: 0,
      frequencyBinCount: 128,
      getByteFrequencyData: (bins: Uint8Array) => bins.fill(51),
    }),
    createScriptProcessor: () => (processor = { ...node(), onaudioprocess: null }),
    close: vi.fn(() => Promise.resolve()),
    resume: vi.fn(() => Promise.resolve()),
  };
  const constraints: MediaStreamConstraints[] = [];
  let clock = 0;
  const frames: (() => void)[] = [];
  const saves: [Int16Array, number, string | null, string | null, string | undefined][] = [];
  let saveError: unknown = null;
  const env: CaptureEnvironment = {
    getUserMedia: (asked) => {
      constraints.push(asked);
      return Promise.resolve({ getTracks: () => [{ stop: () => stopped.push("track") }] } as unknown as MediaStream);
    },
    createContext: () => context as unknown as AudioContext,
    save: (samples, rate, sessionId, projectId, stagingId) => {
      saves.push([samples, rate, sessionId, projectId, stagingId]);
      return saveError
        ? Promise.reject(saveError)
        : Promise.resolve({ storageUri: "tavorin-files://recording/s1", absolutePath: "tavorin-files://recording/s1" });
    },
    now: () => clock,
    requestFrame: (callback) => frames.push(callback),
    cancelFrame: () => undefined,
  };
  const block = (value: number, frames = 4096) =>
    processor?.onaudioprocess?.({ inputBuffer: { getChannelData: () => new Float32Array(frames).fill(value) } });
  return {
    env,
    context,
    constraints,
    saves,
    stopped,
    block,
    frames,
    advance: (ms: number) => (clock += ms),
    failSaves: (error: unknown) => (saveError = error),
  };
}

describe("the microphone capture", () => {
  afterEach(() => vi.restoreAllMocks());

  it("asks for the chosen microphone alone, keeps 16 kHz int16 blocks and hands the preview whole 3 s slices in order", async () => {
    const audio = fakeAudio();
    const capture = new AudioCapture(audio.env);
    const slices: Int16Array[] = [];
    await capture.startCapture({ deviceId: "mic-2", onChunk: (slice) => slices.push(slice) });
    expect(audio.constraints).toEqual([
      { audio: { echoCancellation: true, noiseSuppression: true, deviceId: { exact: "mic-2" } }, video: false },
    ]);
    // 36 blocks of 4096 frames at 48 kHz: 36 x 1365 = 49140 samples, one slice.
    for (let i = 0; i < 36; i++) audio.block(i < 35 ? 0.5 : -1);
    expect(slices).toHaveLength(1);
    expect(slices[0]).toHaveLength(48000);
    expect(slices[0]?.[0]).toBe(16384);
    const outcome = await capture.stopCapture("s1", "p1");
    expect(outcome.pcm).toHaveLength(49140);
    expect(outcome.pcm[49139]).toBe(-32768);
    expect(outcome.saveError).toBeNull();
    expect(
      audio.saves.map(([samples, rate, session, project, staging]) => [
        samples.length,
        rate,
        session,
        project,
        staging,
      ]),
    ).toEqual([[49140, 16000, "s1", "p1", undefined]]);
    expect(audio.stopped).toEqual(["track"]);
    expect(audio.context.close).toHaveBeenCalled();
    expect(capture.isActive()).toBe(false);
  });

  it("gives the level to its listeners and warns once past thirty minutes, recording on", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const audio = fakeAudio(16000);
    const capture = new AudioCapture(audio.env);
    const levels: number[] = [];
    capture.subscribeLevel((level) => levels.push(level));
    await capture.startCapture({});
    expect(audio.constraints[0]).toEqual({ audio: { echoCancellation: true, noiseSuppression: true }, video: false });
    audio.frames.shift()?.();
    expect(levels[0]).toBeCloseTo(0.44, 5);
    audio.block(0.1);
    audio.advance(recommendedMaximumMs);
    audio.block(0.1);
    audio.block(0.1);
    expect(warn.mock.calls.filter(([text]) => text === maximumDurationWarning)).toHaveLength(1);
    expect((await capture.stopCapture(null, null)).pcm).toHaveLength(3 * 4096);
  });

  it("answers the samples and the reason when the recording cannot be saved", async () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    const audio = fakeAudio(16000);
    const capture = new AudioCapture(audio.env);
    audio.failSaves("Could not save recording: database is locked");
    await capture.startCapture({});
    audio.block(0.25, 1600);
    const outcome = await capture.stopCapture("s1", "p1");
    expect(outcome).toMatchObject({ saved: null, saveError: "Could not save recording: database is locked" });
    expect(outcome.pcm).toHaveLength(1600);
    // Nothing recorded, nothing saved.
    await capture.startCapture({});
    expect(await capture.stopCapture("s1", "p1")).toEqual({ pcm: new Int16Array(0), saved: null, saveError: null });
    expect(audio.saves).toHaveLength(1);
  });

  it("stages every ten seconds as they come and saves only the rest at stop, or the whole after a failed hand-over", async () => {
    for (const failing of [false, true]) {
      const audio = fakeAudio(16000);
      const staged: [string, number[]][] = [];
      const discarded: string[] = [];
      audio.env.stage = async (id, samples) => {
        if (failing && staged.length === 1) throw new Error("Could not stage");
        staged.push([id, [samples.length, samples[0]!]]);
        return null;
      };
      audio.env.discardStaged = async (id) => (discarded.push(id), null);
      vi.spyOn(console, "warn").mockImplementation(() => undefined);
      const capture = new AudioCapture(audio.env);
      await capture.startCapture({});
      // 25 s of 1 s blocks, each its own value: two stagings of ten blocks, five left.
      for (let second = 0; second < 25; second++) audio.block(second / 32768, stageEverySamples / 10);
      const outcome = await capture.stopCapture("s1", "p1");
      expect(outcome.pcm).toHaveLength(25 * 16000);
      const id = staged[0]![0];
      const [[tail, , , , stagingId]] = audio.saves as [(typeof audio.saves)[number]];
      if (failing) {
        expect(staged.map(([, piece]) => piece)).toEqual([[160000, 0]]);
        expect(stagingId).toBeUndefined();
        expect(tail).toHaveLength(25 * 16000);
        expect(discarded).toEqual([id]);
      } else {
        expect(staged.map(([, piece]) => piece)).toEqual([
          [160000, 0],
          [160000, 10],
        ]);
        expect(staged.every(([each]) => each === id)).toBe(true);
        expect(stagingId).toBe(id);
        expect([tail.length, tail[0]]).toEqual([5 * 16000, 20]);
        expect(discarded).toEqual([]);
      }
    }
  });
});
