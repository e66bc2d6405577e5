import { describe, expect, it } from "vitest";
import { mergeGeneratedKeywords } from "../news-feed/news-feed-panel";
import { validateSuggestions } from "./feed-wizard";
import {
  cutCollapsed,
  feedUserPrompt,
  googleNewsSuggestion,
  keywordUserPrompt,
  parseFeedSuggestions,
  parseKeywordAnswer,
  withSearchFeedFirst,
} from "./wizard-prompts";

let counter = 0;
const newId = () => `feed-suggestion-${(counter += 1)}`;
const base = "https://127.0.0.1:9443/rss/search";

describe("the keyword answer", () => {
  it.each([
    [
      "a fenced json block",
      '```json\n{"keywords": [" tide gauges ", "", "harbour dredging", 4]}\n```',
      ["tide gauges", "harbour dredging"],
    ],
    ["a bare object", '{"keywords":["ferries"]}', ["ferries"]],
  ])("reads %s", (_name, answer, keywords) => {
    expect(parseKeywordAnswer(answer)).toEqual(keywords);
  });

  it.each([
    ["an array", '["a", "b"]', "Missing keywords array in model output."],
    ["a number", "42", "The model returned an unexpected JSON shape."],
    ["a string", '"ferries"', "The model returned an unexpected JSON shape."],
    ["prose", "Here are some keywords: ferries", "The model did not return valid JSON."],
    ["only blank keywords", '{"keywords": ["  ", ""]}', "No keywords were parsed from the model output."],
  ])("refuses %s", (_name, answer, message) => {
    expect(() => parseKeywordAnswer(answer)).toThrow(message);
  });

  it("builds its context from the project, the narratives and the documents, cutting long texts", () => {
    const prompt = keywordUserPrompt(
      "  ",
      [{ title: "Plan", summary: "s".repeat(1300), narrative: "" }],
      [{ name: "Survey", summary: " ", extractedText: "Depths" }],
    );
    expect(prompt).toContain(
      "[PROJECT] Project\n\n[PLANNING NARRATIVES]\n### Plan\nSummary: " +
        "s".repeat(1200) +
        "…\n\n[KNOWLEDGE DOCUMENTS]\n### Survey\nDepths",
    );
    expect(keywordUserPrompt("Harbour", [], [])).toContain(
      "[PLANNING NARRATIVES]\n(none selected)\n\n[KNOWLEDGE DOCUMENTS]\n(none selected)",
    );
  });
});

describe("the source suggestions", () => {
  const suggestion = (url: string, title = "Feed") => ({ title, url, category: "news", rationale: "Relevant" });

  it("drops reasoning blocks and prose around the object, and keeps complete http(s) entries, at most eight", () => {
    const answer = `<think>maybe {"suggestions": []}</think>\n\`\`\`json\n${JSON.stringify({
      suggestions: [
        suggestion("ftp://files.example/feed.xml"),
        suggestion("https://Port.example/rss"),
        { ...suggestion("https://x.example"), rationale: " " },
        ...Array.from({ length: 9 }, (_, i) => suggestion(`http://feeds.example/${i}`, `Feed ${i}`)),
      ],
    })}\n\`\`\``;
    const parsed = parseFeedSuggestions(answer, newId);
    expect(parsed).toHaveLength(8);
    expect(parsed[0]).toMatchObject({
      url: "https://port.example/rss",
      title: "Feed",
      category: "news",
      rationale: "Relevant",
    });
    expect(parsed.map((entry) => entry.url)).not.toContain("ftp://files.example/feed.xml");
  });

  it.each([
    ["no object", "I could not find feeds.", "The selected model did not return JSON."],
    ["no list", '{"feeds": []}', "The selected model did not return source suggestions."],
    [
      "only an ftp address",
      JSON.stringify({ suggestions: [suggestion("ftp://files.example/feed.xml")] }),
      "No usable RSS feed suggestions were returned.",
    ],
  ])("reports %s", (_name, answer, message) => {
    expect(() => parseFeedSuggestions(answer, newId)).toThrow(message);
  });

  it("puts the trimmed project name's search feed first and drops repeated addresses", () => {
    const search = googleNewsSuggestion("  Harbour Watch ", base, newId);
    expect(search).toMatchObject({
      title: "Google News: Harbour Watch",
      url: `${base}?q=Harbour+Watch&hl=en-US&gl=US&ceid=US%3Aen`,
      category: "news search",
      rationale: "Broad coverage for Harbour Watch across publishers indexed by Google News.",
    });
    expect(googleNewsSuggestion("   ", base, newId)).toBeNull();
    const merged = withSearchFeedFirst(
      [
        { id: "a", ...suggestion("https://a.example/rss") },
        { id: "b", ...suggestion("https://A.example/rss/") },
        { id: "c", ...suggestion(search?.url ?? "") },
      ],
      search,
    );
    expect(merged.map((entry) => entry.id)).toEqual([search?.id, "a"]);
  });

  it("shares the excerpt budgets: narratives 8000 at 1600 each, notes and documents 5000 at 900 each", () => {
    const narratives = Array.from({ length: 6 }, (_, i) => ({
      title: `N${i}`,
      summary: "",
      narrative: "n".repeat(2000),
    }));
    const notes = Array.from({ length: 7 }, (_, i) => ({
      title: i === 0 ? " " : `Note ${i}`,
      content: "o".repeat(1000),
    }));
    const documents = [
      { name: "Empty", summary: "", extractedText: "" },
      { name: "Summary", summary: "short one", extractedText: "ignored" },
    ];
    const prompt = feedUserPrompt({
      name: "Harbour",
      description: "",
      addedContext: "",
      existingFeeds: ["https://a.example/rss"],
      narratives,
      notes,
      documents,
    });
    const excerpts = (label: string) =>
      [...prompt.matchAll(new RegExp(`${label} \\d+: [^\\n]*\\nExcerpt: ([^\\n]*)`, "g"))].map(
        (match) => match[1]?.length,
      );
    expect(excerpts("Narrative")).toEqual([1600, 1600, 1600, 1600, 1600, "(no narrative content available)".length]);
    expect(excerpts("Note")).toEqual([900, 900, 900, 900, 900, 500, "(no note content available)".length]);
    expect(prompt).toContain("Note 1: Untitled note");
    expect(prompt).toContain(
      "Document 1: Empty\nExcerpt: (no document text available)\n\nDocument 2: Summary\nExcerpt: short one",
    );
    expect(prompt).toContain(
      "[PROJECT]\nName: Harbour\nDescription: (not provided)\nAdded context: (none provided)\n\n[EXISTING FEEDS]\n1. https://a.example/rss",
    );
    expect(cutCollapsed("a  b   c", 4)).toBe("a b…");
  });

  it("marks a saved feed written differently as added, a failing one unavailable and a working one validated", async () => {
    const sources = [{ id: "s", url: "https://saved.example/rss", addedAt: "t" }];
    const fetched: string[] = [];
    const fetchSource = async (source: { id: string; url: string }) => {
      fetched.push(source.url);
      const error = source.url.includes("missing") ? "The feed could not be loaded." : null;
      return {
        sourceId: source.id,
        sourceUrl: source.url,
        sourceTitle: "Port Authority",
        siteUrl: null,
        description: null,
        articles: [],
        articleCount: error ? 0 : 3,
        error,
        fetchedAt: "t",
      };
    };
    const validated = await validateSuggestions(
      [
        { id: "1", ...suggestion("HTTPS://SAVED.example/rss/") },
        { id: "2", ...suggestion("https://missing.example/rss") },
        { id: "3", ...suggestion("https://port.example/rss") },
      ],
      sources,
      fetchSource,
    );
    expect(
      validated.map((entry) => [
        entry.validationState,
        entry.validationMessage,
        entry.articleCount,
        entry.resolvedTitle,
      ]),
    ).toEqual([
      ["duplicate", "This feed is already saved for the project.", null, null],
      ["invalid", "The feed could not be loaded.", null, null],
      ["valid", null, 3, "Port Authority"],
    ]);
    expect(fetched).toEqual(["https://missing.example/rss", "https://port.example/rss"]);
  });
});

describe("generated keywords in the panel", () => {
  it("puts each new keyword first in turn and the generated ones first among the filters", () => {
    expect(
      mergeGeneratedKeywords({ savedKeywords: ["Ferries", "tides"], selectedKeywordFilters: ["tides", "Ferries"] }, [
        "dredging",
        " ferries ",
        "Pilot  boats",
      ]),
    ).toEqual({
      savedKeywords: ["Pilot boats", "dredging", "Ferries", "tides"],
      selectedKeywordFilters: ["dredging", "Ferries", "Pilot boats", "tides"],
    });
  });
});
