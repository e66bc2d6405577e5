// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import {
  buildTrendsTimeframe,
  listSnapshots,
  normalizeKeywordBank,
  normalizeLastQuery,
  normalizeSnapshot,
  readKeywordBank,
  readKeywordSnapshot,
  readLatestSnapshot,
  trendSeries,
  trendsKeywordBankKey,
  trendsLastSnapshotKey,
  trendsStorageChangedEvent,
  writeKeywordBank,
  writeSnapshot,
  type TrendsSnapshot,
} from "./trends-records";

beforeEach(() => localStorage.clear());

const query = {
  geo: "US",
  keyword: "solar power",
  requestedAt: "2026-05-01T10:00:00.000Z",
  timeframeAmount: 3,
  timeframeUnit: "months" as const,
};
const snapshot = (
  keyword: string,
  requestedAt: string,
  values: Record<string, number[]> = { [keyword]: [10, 20] },
): TrendsSnapshot => ({
  ...query,
  keyword,
  requestedAt,
  data: { dates: ["2026-04-01", "2026-04-08"], values, relatedQueries: {}, relatedTopics: {} },
});

describe("the keyword bank", () => {
  it("reads older texts and objects, collapsing, dropping empties and case duplicates, filling missing times", () => {
    const now = Date.parse("2026-05-01T12:00:00.000Z");
    expect(
      normalizeKeywordBank(
        [
          "  Solar   Power ",
          { keyword: "wind", addedAt: "2026-01-01T00:00:00.000Z" },
          "SOLAR power",
          "  ",
          7,
          { keyword: 3 },
          { keyword: "tidal", addedAt: "soon" },
        ],
        now,
      ),
    ).toEqual([
      { keyword: "Solar Power", addedAt: "2026-05-01T12:00:00.000Z" },
      { keyword: "wind", addedAt: "2026-01-01T00:00:00.000Z" },
      { keyword: "tidal", addedAt: "2026-05-01T11:59:54.000Z" },
    ]);
  });

  it("is written per project and reads unreadable storage as empty", () => {
    writeKeywordBank("p1", [{ keyword: " a  b ", addedAt: "2026-01-01T00:00:00.000Z" }]);
    writeKeywordBank("p2", [{ keyword: "c", addedAt: "2026-01-01T00:00:00.000Z" }]);
    expect(readKeywordBank("p1")).toEqual([{ keyword: "a b", addedAt: "2026-01-01T00:00:00.000Z" }]);
    localStorage.setItem(trendsKeywordBankKey, "{oops");
    expect(readKeywordBank("p1")).toEqual([]);
  });
});

describe("queries and snapshots", () => {
  it.each([
    [
      "a numeric text amount, another unit and geo",
      { ...query, timeframeAmount: "12", timeframeUnit: "days", geo: "FR" },
      { ...query, timeframeAmount: 12, timeframeUnit: "months", geo: "" },
    ],
    ["a large amount", { ...query, timeframeAmount: 1200.4 }, { ...query, timeframeAmount: 999 }],
    [
      "a small amount",
      { ...query, timeframeAmount: 0.2, keyword: "  solar  power " },
      { ...query, timeframeAmount: 1 },
    ],
    ["an empty keyword", { ...query, keyword: "   " }, null],
    ["an unreadable time", { ...query, requestedAt: "later" }, null],
  ])("reads a last query with %s", (_name, stored, read) => {
    expect(normalizeLastQuery(stored)).toEqual(read);
  });

  it("keeps text dates and values clamped to 0-100, and related entries with text and a finite value", () => {
    const read = normalizeSnapshot({
      ...query,
      data: {
        dates: ["2026-04-01", 5, "2026-04-08"],
        values: { "solar power": ["55", 101, -3, "x", null, 12.6] },
        relatedQueries: {
          "solar power": [
            { query: "panels", value: 40.6 },
            { query: 3, value: 1 },
            { query: "roofs", value: "9" },
          ],
        },
        relatedTopics: { "solar power": [{ topic: "Energy", value: 100 }] },
      },
    });
    expect(read?.data).toEqual({
      dates: ["2026-04-01", "2026-04-08"],
      values: { "solar power": [55, 100, 0, 13] },
      relatedQueries: { "solar power": [{ query: "panels", value: 41 }] },
      relatedTopics: { "solar power": [{ topic: "Energy", value: 100 }] },
    });
    expect(normalizeSnapshot({ ...query, data: { dates: [], values: { a: [1] } } })).toBeNull();
    expect(normalizeSnapshot({ ...query, data: { dates: ["2026-04-01"] } })).toBeNull();
  });

  it("files the latest under its keyword, reads the older direct form, and falls back to the newest", () => {
    const events: unknown[] = [];
    window.addEventListener(trendsStorageChangedEvent, (event) => events.push((event as CustomEvent).detail.projectId));
    writeSnapshot("p", snapshot("Wind", "2026-05-01T10:00:00.000Z"));
    writeSnapshot("p", snapshot("Solar", "2026-05-02T10:00:00.000Z"));
    expect(readLatestSnapshot("p")?.keyword).toBe("Solar");
    expect(readKeywordSnapshot("p", "  WIND ")?.keyword).toBe("Wind");
    expect(listSnapshots("p").map((entry) => entry.keyword)).toEqual(["Solar", "Wind"]);
    expect(events).toEqual(["p", "p"]);

    localStorage.setItem(
      trendsLastSnapshotKey,
      JSON.stringify({
        old: snapshot("Tide", "2026-05-01T10:00:00.000Z"),
        lost: {
          latest: { broken: true },
          byKeyword: {
            x: snapshot("Reef", "2026-05-01T10:00:00.000Z"),
            y: snapshot("Kelp", "2026-05-03T10:00:00.000Z"),
          },
        },
      }),
    );
    expect(readKeywordSnapshot("old", "tide")?.keyword).toBe("Tide");
    expect(readLatestSnapshot("lost")?.keyword).toBe("Kelp");
  });

  it.each([
    [
      "a key in other letter case",
      { "SOLAR  Power": [1, 9, 9], other: [50, 50, 50] },
      "SOLAR  Power",
      { value: 9, date: "2026-04-08" },
    ],
    ["no matching key", { wind: [3, 1, 2], tide: [70, 80, 90] }, "wind", { value: 3, date: "2026-04-01" }],
  ])("draws the series of %s", (_name, values, key, peak) => {
    const series = trendSeries({
      ...(snapshot("solar power", query.requestedAt) as TrendsSnapshot),
      data: { dates: ["2026-04-01", "2026-04-08", "2026-04-15"], values, relatedQueries: {}, relatedTopics: {} },
    });
    expect(series.key).toBe(key);
    expect(series.peakInfo).toEqual(peak);
    expect(series.timeframeSummary).toBe("2026-04-01 to 2026-04-15");
  });
});

describe("the timeframe text", () => {
  it.each([
    [3, "months", new Date(2026, 4, 31, 15), "2026-03-03 2026-05-31"],
    [3, "months", new Date(2024, 4, 31, 15), "2024-03-02 2024-05-31"],
    [2, "weeks", new Date(2026, 0, 10, 9), "2025-12-27 2026-01-10"],
    [0, "years", new Date(2024, 1, 29, 9), "2023-03-01 2024-02-29"],
  ] as const)("%s %s back from %s reads %j", (amount, unit, now, text) => {
    expect(buildTrendsTimeframe(amount, unit, now)).toBe(text);
  });
});
