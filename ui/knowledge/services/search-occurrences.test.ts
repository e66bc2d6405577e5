import { describe, expect, it } from "vitest";
import { findOccurrences, markedParts, occurrenceTexts, queryTerms, snippetAround } from "./search-occurrences";
import { movedKeys } from "../components/knowledge-item-list";
import type { Document, Note } from "../../data";

describe("search occurrences", () => {
  it("counts each occurrence once, longest term first, across the item's texts in order", () => {
    const note = { title: "Crane budget", content: "The crane  budget\nand the crane-hire." } as Note;
    const texts = occurrenceTexts({ note });
    expect(texts).toEqual(["The crane budget and the crane-hire.", "Crane budget"]);
    const terms = queryTerms("  Crane cranes CRANE budget ");
    expect(terms).toEqual(["crane", "cranes", "budget"]);
    expect(findOccurrences(texts, terms)).toEqual([
      { text: 0, start: 4, length: 5 },
      { text: 0, start: 10, length: 6 },
      { text: 0, start: 25, length: 5 },
      { text: 1, start: 0, length: 5 },
      { text: 1, start: 6, length: 6 },
    ]);
    expect(findOccurrences(["cranes"], ["crane", "cranes"])).toEqual([{ text: 0, start: 0, length: 6 }]);
  });

  it("searches a document's text without its page markers, then its summary and name", () => {
    const document = {
      extractedText: "[page 1] Intro\n[page 2] Harbour",
      summary: "Sum",
      name: "Report.pdf",
    } as Document;
    expect(occurrenceTexts({ document })).toEqual(["Intro Harbour", "Sum", "Report.pdf"]);
  });

  it.each([
    ["a short text whole", "x".repeat(240), 100, "x".repeat(240)],
    [
      "a match near the start without a leading cut",
      `${"a".repeat(10)}MATCH${"b".repeat(485)}`,
      10,
      `${"a".repeat(10)}MATCH${"b".repeat(222)}...`,
    ],
    [
      "a match near the end without a trailing cut",
      `${"a".repeat(485)}MATCH${"b".repeat(10)}`,
      485,
      `...${"a".repeat(222)}MATCH${"b".repeat(10)}`,
    ],
  ])("shows %s", (_name, text, start, expected) => {
    const snippet = snippetAround(text, { start, length: 5 });
    expect(snippet).toBe(expected);
    expect(snippet.length).toBeLessThanOrEqual(240);
  });

  it("centres a match in the middle of a long text within 240 characters", () => {
    const text = `${"a".repeat(500)}MATCH${"b".repeat(500)}`;
    const snippet = snippetAround(text, { start: 500, length: 5 });
    expect(snippet).toHaveLength(240);
    expect(snippet.startsWith("...") && snippet.endsWith("...")).toBe(true);
    const at = snippet.indexOf("MATCH");
    expect(Math.abs(at - (240 - at - 5))).toBeLessThanOrEqual(1);
    const long = "y".repeat(300);
    expect(snippetAround(`${"a".repeat(400)}${long}`, { start: 400, length: 300 })).toBe(`...${long}`);
  });

  it("marks the parts equal to a term in any case, and nothing else", () => {
    expect(markedParts("Crane and CRANES (c.)", ["crane", "c."])).toEqual([
      { text: "Crane", marked: true },
      { text: " and ", marked: false },
      { text: "CRANE", marked: true },
      { text: "S (", marked: false },
      { text: "c.", marked: true },
      { text: ")", marked: false },
    ]);
  });
});

describe("reordering", () => {
  it.each([
    [["a", "b", "c"], "c", "a", ["c", "a", "b"]],
    [["a", "b", "c"], "a", "c", ["b", "c", "a"]],
    [["a", "b", "c"], "a", "x", ["a", "b", "c"]],
  ])("moves %j: %s onto %s", (keys, dragged, target, expected) => {
    expect(movedKeys(keys, dragged, target)).toEqual(expected);
  });
});
