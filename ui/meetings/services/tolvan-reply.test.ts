import { describe, expect, it } from "vitest";
import { normaliseTolvanReply, unexpectedTolvanReply } from "./tolvan-reply";

const opening = { startMs: 0, endMs: 1800, text: "Welcome to the weekly review." };

describe("reading the hosted transcription reply", () => {
  it.each([
    [
      "the service's usual reply, its blank segment kept",
      {
        transcriptText: "Welcome to the weekly review.",
        text: "ignored",
        durationSeconds: 4.25,
        language: "en",
        model: "lite",
        segments: [opening, { startMs: 1800, endMs: 4250, text: "" }],
      },
      {
        text: "Welcome to the weekly review.",
        durationMs: 4250,
        language: "en",
        segments: [opening, { startMs: 1800, endMs: 4250, text: "" }],
      },
    ],
    [
      "text when transcriptText is not a string; duration rounded",
      { transcriptText: 7, text: "Hello.", durationSeconds: 1.2345, segments: [] },
      { text: "Hello.", durationMs: 1235, segments: [] },
    ],
    [
      "no text, duration, language or segments at all",
      { language: 3, durationSeconds: "4", segments: "none" },
      { text: "", segments: [] },
    ],
    [
      "segments without numeric times or a string text are left out; the rest keep every field",
      {
        text: "Hi there",
        segments: [
          {
            startMs: 0,
            endMs: 900,
            text: "Hi",
            speakerId: 1,
            confidence: 0.9,
            words: [{ word: "Hi", startMs: 0, endMs: 900 }],
          },
          { startMs: "0", endMs: 900, text: "string time" },
          { startMs: 900, text: "no end" },
          { startMs: 900, endMs: 1200, text: null },
          "there",
          null,
          [900, 1200],
          { startMs: 900, endMs: 1200, text: "there" },
        ],
      },
      {
        text: "Hi there",
        segments: [
          {
            startMs: 0,
            endMs: 900,
            text: "Hi",
            speakerId: 1,
            confidence: 0.9,
            words: [{ word: "Hi", startMs: 0, endMs: 900 }],
          },
          { startMs: 900, endMs: 1200, text: "there" },
        ],
      },
    ],
  ])("%s", (_name, reply, expected) => {
    expect(normaliseTolvanReply(reply)).toStrictEqual(expected);
  });

  it.each([
    ["null", null],
    ["a string", "Welcome"],
    ["an array", [opening]],
    ["a number", 4],
  ])("refuses %s", (_name, reply) => {
    expect(() => normaliseTolvanReply(reply)).toThrow(unexpectedTolvanReply);
  });
});
