// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import {
  hasStoredProgressNotes,
  progressNotesStorageKey,
  readStoredRecommendations,
  recommendationsFromToday,
  recommendationsStorageKey,
} from "./insight-records";

const note = { taskSummary: "a", howItRelates: "b", whyImportant: "c", risks: "d", waysToAccomplish: "e" };

beforeEach(() => localStorage.clear());

describe("stored recommendations", () => {
  it("keeps complete items of the project only", () => {
    localStorage.setItem(
      recommendationsStorageKey,
      JSON.stringify({
        p1: {
          items: [
            { category: "risk", title: "Add buffer", detail: "Two weeks", relatedInsightPanel: "progress" },
            { title: "no category", detail: "x" },
          ],
          generatedAt: "2026-03-01T10:00:00Z",
          lastGeneratedAt: "never",
        },
        p2: { items: [{ category: "c", title: "t", detail: "d" }] },
      }),
    );
    expect(readStoredRecommendations("p1")).toEqual({
      items: [{ category: "risk", title: "Add buffer", detail: "Two weeks", relatedInsightPanel: "progress" }],
      generatedAt: "2026-03-01T10:00:00Z",
      lastGeneratedAt: null,
    });
    expect(readStoredRecommendations("p3")).toBeNull();
  });

  it.each([
    ["unparsable text", "{oops"],
    ["a list", "[1]"],
  ])("reads %s as none", (_name, stored) => {
    localStorage.setItem(recommendationsStorageKey, stored);
    expect(readStoredRecommendations("p1")).toBeNull();
  });

  it("tells whether they were generated today", () => {
    const now = new Date(2026, 2, 5, 15);
    const at = (date: Date) => ({ items: [], generatedAt: null, lastGeneratedAt: date.toISOString() });
    expect(recommendationsFromToday(at(new Date(2026, 2, 5, 0, 5)), now)).toBe(true);
    expect(recommendationsFromToday(at(new Date(2026, 2, 4, 23, 55)), now)).toBe(false);
    expect(recommendationsFromToday(null, now)).toBe(false);
  });
});

describe("stored progress notes", () => {
  it.each([
    ["a single complete note", { a1: { kind: "single", note } }, true],
    [
      "a per-risk map with one complete note",
      { a1: { kind: "perRisk", notes: { r1: { ...note, risks: 3 }, r2: note } } },
      true,
    ],
    [
      "only incomplete notes",
      { a1: { kind: "single", note: { taskSummary: "a" } }, a2: { kind: "perTask", notes: {} } },
      false,
    ],
    ["an unknown kind", { a1: { kind: "other", note } }, false],
  ])("%s", (_name, notes, expected) => {
    localStorage.setItem(progressNotesStorageKey, JSON.stringify({ p1: notes }));
    expect(hasStoredProgressNotes("p1")).toBe(expected);
    expect(hasStoredProgressNotes("p2")).toBe(false);
  });
});
