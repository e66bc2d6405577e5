import { describe, expect, it } from "vitest";
import { formatOffset, speakerBlocks, timeLabel, timelogRows } from "./transcript-views";

describe("transcript views", () => {
  it.each([
    [0, "0:00"],
    [65_400, "1:05"],
    [3_599_999, "59:59"],
    [3_725_000, "1:02:05"],
  ])("%d ms reads %s", (ms, text) => {
    expect(formatOffset(ms)).toBe(text);
  });

  it("merges one speaker's consecutive segments and skips blank ones", () => {
    expect(
      speakerBlocks([
        { startMs: 0, endMs: 1000, text: "Hello", speakerId: 0 },
        { startMs: 1000, endMs: 2000, text: "  ", speakerId: 1 },
        { startMs: 2000, endMs: 3000, text: "again", speakerId: 0 },
        { startMs: 3000, endMs: 64000, text: "Yes", speakerId: 1 },
        { startMs: 64000, endMs: 65000, text: "unlabelled" },
        { startMs: 65000, endMs: 66000, text: "still" },
      ]),
    ).toEqual([
      { label: "Speaker 1", range: "[0:00 – 0:03]", text: "Hello again" },
      { label: "Speaker 2", range: "[0:03 – 1:04]", text: "Yes" },
      { label: "Speaker", range: "[1:04 – 1:06]", text: "unlabelled still" },
    ]);
  });

  it("logs wall-clock times from the start with a header at each new day", () => {
    const startedAt = new Date(2026, 2, 1, 23, 59, 58);
    const rows = timelogRows(
      [
        { startMs: 0, endMs: 1000, text: "late", speakerId: 2 },
        { startMs: -50, endMs: 1000, text: "clamped" },
        { startMs: 1500, endMs: 2000, text: " " },
        { startMs: 3000, endMs: 4000, text: "next day" },
      ],
      startedAt,
      "12h",
    );
    expect(
      rows.map((row) => (row.kind === "day" ? row.text.replace(/ \(.*\)$/, "") : [row.time, row.speaker, row.text])),
    ).toEqual([
      "Sunday, March 01, 2026",
      ["11:59:58 PM", "Speaker 3", "late"],
      ["11:59:58 PM", undefined, "clamped"],
      "Monday, March 02, 2026",
      ["12:00:01 AM", undefined, "next day"],
    ]);
    expect(rows[0]).toMatchObject({ text: expect.stringMatching(/\(.+\)$/) });
    expect(timeLabel(new Date(2026, 2, 1, 13, 5, 9), "24h")).toBe("13:05:09");
  });
});
