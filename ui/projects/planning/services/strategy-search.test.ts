import { describe, expect, it } from "vitest";
import { matchSnippet, searchStrategyContent } from "./strategy-search";
import { emptyStrategyWorkspace } from "../../../workspace/planning/strategy-workspace";

const brief = emptyStrategyWorkspace();
brief.intent.goals = "Port the engine to C++ (fast)";
brief.intent.purpose = "Harbour crews need it";
brief.situation.currentState = "Harbour pilots run weekly";
const search = (query: string) => searchStrategyContent({ brief, frameworks: [], narratives: [], query });

describe("searchStrategyContent", () => {
  it.each([
    ["c++", ["Intent"]],
    ["(", []],
    ["( fast", ["Intent"]],
    ["harbour", ["Intent", "Situation"]],
    ["harbour engine", ["Intent"]],
    ["pilots engine", []],
    ["x", []],
    ["  c  ", []],
  ])("%j matches %j", (query, titles) => {
    expect(search(query).map((result) => result.title)).toEqual(titles);
  });

  it("finds every occurrence of every term, longest first, without overlaps", () => {
    const [intent] = search("harbour harb crews");
    expect(
      intent!.occurrences.map((occurrence) => [occurrence.textIndex, occurrence.start, occurrence.length]),
    ).toEqual([
      [1, 9, 7],
      [1, 17, 5],
    ]);
  });
});

describe("matchSnippet", () => {
  const long = `${"a".repeat(300)}MATCH${"b".repeat(300)}`;
  it("keeps short texts whole and cuts long ones around the match within 240 characters plus ellipses", () => {
    expect(matchSnippet("short text", { start: 0, length: 5 })).toBe("short text");
    const snippet = matchSnippet(long, { start: 300, length: 5 });
    expect(snippet.startsWith("...") && snippet.endsWith("...")).toBe(true);
    expect(snippet.length).toBe(240);
    expect(snippet).toContain("MATCH");
    expect(matchSnippet(long, { start: 0, length: 3 }).startsWith("aaa")).toBe(true);
    expect(matchSnippet(long)).toHaveLength(240);
  });
});
