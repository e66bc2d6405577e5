import { describe, expect, it } from "vitest";
import { applySpeakerSegments, formatRawTranscript, splitIntoTimedSentences } from "./transcript-timing";

describe("sentence timing", () => {
  it("splits at sentence ends and line breaks, collapsing the spaces", () => {
    const segments = splitIntoTimedSentences(
      "One two three.  Four five six\nseven eight nine! Ten eleven twelve?",
      9000,
    );
    expect(segments).toEqual([
      { startMs: 0, endMs: 2250, text: "One two three." },
      { startMs: 2250, endMs: 4500, text: "Four five six" },
      { startMs: 4500, endMs: 6750, text: "seven eight nine!" },
      { startMs: 6750, endMs: 9000, text: "Ten eleven twelve?" },
    ]);
  });

  it.each([
    [
      "three sentences over 9000 ms",
      "Alpha beta gamma. Delta epsilon zeta eta theta iota. Kappa lambda mu.",
      9000,
      [
        [0, 2250],
        [2250, 6750],
        [6750, 9000],
      ],
    ],
    [
      "two sentences over 1000 ms spread over 1400 ms",
      "Hi. There it is.",
      1000,
      [
        [0, 350],
        [350, 1400],
      ],
    ],
    [
      "a one-word sentence keeps 250 ms",
      "Yes. And then we moved on to the next item on the long list today.",
      2000,
      [
        [0, 250],
        [250, 2000],
      ],
    ],
  ])("%s", (_name, text, duration, spans) => {
    const segments = splitIntoTimedSentences(text, duration) ?? [];
    expect(segments.map((segment) => [segment.startMs, segment.endMs])).toEqual(spans);
    for (const segment of segments.slice(0, -1)) expect(segment.endMs - segment.startMs).toBeGreaterThanOrEqual(250);
  });

  it("never splits a single sentence and carries the speaker onto every piece", () => {
    expect(splitIntoTimedSentences("Only one sentence here.", 5000)).toBeNull();
    expect(splitIntoTimedSentences("   ", 5000)).toBeNull();
    expect(splitIntoTimedSentences("A b. C d.", 2000, 1)?.map((segment) => segment.speakerId)).toEqual([1, 1]);
  });
});

describe("speaker assignment", () => {
  const twelve = "one two three four five six seven eight nine ten eleven twelve";

  it("gives 0-2000 ms three of twelve words and 2000-8000 ms nine", () => {
    const result = applySpeakerSegments({ text: twelve, segments: [{ startMs: 0, endMs: 8000, text: twelve }] }, [
      { startMs: 0, endMs: 2000, speakerId: 0 },
      { startMs: 2000, endMs: 8000, speakerId: 1 },
    ]);
    expect(result.text).toBe(
      "[Speaker 1] one two three\n\n[Speaker 2] four five six seven eight nine ten eleven twelve",
    );
    expect(result.segments).toEqual([
      { startMs: 0, endMs: 2000, text: "one two three", speakerId: 0 },
      { startMs: 2000, endMs: 8000, text: "four five six seven eight nine ten eleven twelve", speakerId: 1 },
    ]);
  });

  it("leaves unassigned words in an unlabelled block timed by the result's segment", () => {
    const result = applySpeakerSegments(
      {
        text: "a b c d",
        segments: [
          { startMs: 0, endMs: 1000, text: "a b" },
          { startMs: 1000, endMs: 4000, text: "c d" },
        ],
      },
      [{ startMs: 0, endMs: 1000, speakerId: 2 }],
    );
    expect(result.text).toBe("[Speaker 3] a\n\nb c d");
    expect(result.segments).toEqual([
      { startMs: 0, endMs: 1000, text: "a", speakerId: 2 },
      { startMs: 1000, endMs: 4000, text: "b c d" },
    ]);
  });

  it("gives the words spoken in the pauses between turns to the turns around them", () => {
    const sentence = "Hello world. The crane arrives on Monday.";
    const text = [sentence, sentence, sentence].join(" ");
    const result = applySpeakerSegments(
      { text, segments: [0, 4700, 9400].map((startMs) => ({ startMs, endMs: startMs + 2700, text: sentence })) },
      [
        { startMs: 200, endMs: 2700, speakerId: 0 },
        { startMs: 4700, endMs: 7400, speakerId: 1 },
        { startMs: 9400, endMs: 12100, speakerId: 0 },
      ],
    );
    expect(result.segments.map((segment) => [segment.speakerId, segment.text.split(" ").length])).toEqual([
      [0, 8],
      [1, 8],
      [0, 5],
    ]);
    expect(result.segments.map((segment) => segment.text).join(" ")).toBe(text);
  });

  it("stops once every word is given and keeps a blank text or no speakers as it was", () => {
    const speakers = [0, 1, 2].map((id) => ({ startMs: id * 10, endMs: id * 10 + 10, speakerId: id }));
    expect(
      applySpeakerSegments({ text: "hello", segments: [{ startMs: 0, endMs: 30, text: "hello" }] }, speakers).text,
    ).toBe("[Speaker 1] hello");
    const blank = { text: "  ", segments: [] };
    expect(applySpeakerSegments(blank, speakers)).toBe(blank);
    const unchanged = { text: "words", segments: [] };
    expect(applySpeakerSegments(unchanged, [])).toBe(unchanged);
  });
});

describe("formatRawTranscript", () => {
  it.each([
    ["no segments", [], ""],
    [
      "plain segments",
      [
        { startMs: 0, endMs: 1, text: "Hello." },
        { startMs: 1, endMs: 2, text: "Again." },
      ],
      "Hello.\n\nAgain.",
    ],
    [
      "speaker ids from 0",
      [
        { startMs: 0, endMs: 1, text: "Hi", speakerId: 0 },
        { startMs: 1, endMs: 2, text: "Yo" },
        { startMs: 2, endMs: 3, text: "Ok", speakerId: 4 },
      ],
      "[Speaker 1] Hi\n\nYo\n\n[Speaker 5] Ok",
    ],
  ])("%s", (_name, segments, expected) => {
    expect(formatRawTranscript(segments)).toBe(expected);
  });
});
