// The OpenAI transcription commands of the real native core against the fake
// providers' speech-to-text route: the form each upload carries and what each
// of the fake's scenarios becomes.
import { mkdtemp, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import {
  startFakeProviders,
  type FakeProviders,
  type TranscriptionScenario,
} from "../../testing/node/fake-providers.js";
import { invoke } from "../bridge";
import { NativeTestBridge } from "./native-test-bridge";

describe("OpenAI transcription through the native commands", () => {
  let fake: FakeProviders;
  let bridge: NativeTestBridge;
  let dir: string;
  beforeAll(async () => {
    fake = await startFakeProviders();
    dir = await mkdtemp(path.join(tmpdir(), "tavorin-openai-transcription-"));
    bridge = (await NativeTestBridge.start({ env: { TAVORIN_OPENAI_BASE_URL: fake.baseUrl } })).install();
  });
  afterAll(async () => {
    await bridge?.stop();
    await fake?.close();
    if (dir) await rm(dir, { recursive: true, force: true });
  });

  const samples = (scenario: TranscriptionScenario, cloudModelValue = "cloud:gpt-4o-transcribe", apiKey = fake.key) => {
    fake.transcriptionScenario(scenario);
    return invoke("request_openai_transcription", {
      apiKey,
      cloudModelValue,
      samples: [1, 2, 3, 4],
      sampleRate: 16000,
    });
  };

  it("sends the model's form and maps a verbose reply", async () => {
    const result = await samples("byFormat", "cloud:gpt-4o-transcribe-mini");
    expect(
      fake.uploads
        .at(-1)!
        .map((p) => (p.fileName ? `${p.name}:${p.fileName}:${p.contentType}:${p.size}` : `${p.name}=${p.value}`)),
    ).toEqual([
      "file:chunk.wav:audio/wav:52",
      "model=gpt-4o-mini-transcribe",
      "response_format=verbose_json",
      "timestamp_granularities[]=segment",
      "timestamp_granularities[]=word",
    ]);
    expect(result).toMatchObject({
      text: "Ship it on Friday.",
      language: "english",
      durationMs: 2500,
      segments: [
        { startMs: 0, endMs: 1200, text: "Ship it", words: [{ word: "Ship" }, { word: "it" }] },
        { text: "on Friday." },
      ],
    });
  });

  it.each([
    [
      "diarized",
      "cloud:gpt-4o-transcribe-diarize",
      { segments: [{ speakerId: 0, speakerLabel: "A" }, { speakerId: 1 }, { speakerId: 0 }] },
    ],
    [
      "textOnly",
      "cloud:gpt-4o-transcribe-diarize",
      { text: "Hello", segments: [], warnings: ["Speaker identification unavailable for this recording."] },
    ],
  ] as const)("maps the %s reply", async (scenario, model, expected) => {
    expect(await samples(scenario, model)).toMatchObject(expected);
  });

  it.each([
    ["refusedKey", 'OpenAI transcription error (401 Unauthorized): {"error":{"message":"Incorrect API key provided."'],
    ["notJson", "OpenAI transcription JSON parse failed: "],
  ] as const)("words the %s reply as one sentence", async (scenario, start) => {
    await expect(samples(scenario)).rejects.toThrow(start);
  });

  it("uploads a saved file under its own name and type", async () => {
    const file = path.join(dir, "meeting.ogg");
    await writeFile(file, "OggS fake audio");
    fake.transcriptionScenario("textOnly");
    const result = await invoke("transcribe_full_file_openai", {
      apiKey: fake.key,
      cloudModelValue: "cloud:gpt-4o-transcribe",
      wavPath: file,
    });
    expect(fake.uploads.at(-1)![0]).toMatchObject({
      name: "file",
      fileName: "recording.ogg",
      contentType: "audio/ogg",
      size: 15,
    });
    expect(result).toMatchObject({
      warnings: ["Format `ogg` is supported but WAV/MP3/M4A is preferred for best accuracy."],
    });
  });

  it("refuses a key that would break the header without sending anything", async () => {
    const before = fake.requests.length;
    await expect(samples("verbose", "cloud:gpt-4o-transcribe", "key\r\nX-Evil: 1")).rejects.toThrow(
      "OpenAI transcription request failed: header Authorization is not allowed",
    );
    expect(fake.requests.length).toBe(before);
  });
});
