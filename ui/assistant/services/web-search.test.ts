import { afterEach, describe, expect, it } from "vitest";
import { ScriptedBridge } from "../../testing/scripted-bridge";
import { buildWebSearchQuery, runWebSearch } from "./web-search";

describe("the web search query", () => {
  it.each([
    ["Can you help me figure out our pricing strategy?", "Harbor", "our pricing strategy? Harbor"],
    [
      "We met yesterday. Based on the attached notes, what changed in the law?",
      "Harbor",
      "notes, what changed in the law?",
    ],
    ["What is the capital of France?", "Harbor", "What is the capital of France?"],
    ["Please tell me about Harbor pricing.", "harbor", "about Harbor pricing."],
    ["", "Harbor", ""],
    ["please", "Harbor", "please"],
    ["Tell me. Then list it", "", "Then list it"],
  ])("%j with project %j", (text, project, query) => {
    expect(buildWebSearchQuery(text, project)).toBe(query);
  });

  it("cuts a long question to 120 characters at a whole word", () => {
    const words = Array.from({ length: 60 }, (_, at) => `word${at}`).join(" ");
    const query = buildWebSearchQuery(`${words}?`);
    expect(query.length).toBeLessThanOrEqual(120);
    expect(words.startsWith(query)).toBe(true);
    expect(words.charAt(query.length)).toBe(" ");
  });
});

describe("running a web search", () => {
  let bridge: ScriptedBridge | null = null;
  afterEach(() => bridge?.uninstall());

  it("asks Tavily with the user's key and the query, and gives its text trimmed", async () => {
    bridge = new ScriptedBridge()
      .install()
      .on("tavily_search", () => ({ contextBlock: "  [1] Rates\nURL: https://a\nUp.  " }));
    expect(await runWebSearch("tvly-key", "harbor rates")).toBe("[1] Rates\nURL: https://a\nUp.");
    expect(bridge.calls).toEqual([{ cmd: "tavily_search", args: { apiKey: "tvly-key", query: "harbor rates" } }]);
  });

  it("asks nothing without a key or a query", async () => {
    bridge = new ScriptedBridge().install();
    expect(await runWebSearch("", "harbor")).toBe("");
    expect(await runWebSearch("tvly-key", "  ")).toBe("");
    expect(bridge.calls).toEqual([]);
  });

  it("tries the hosted search first for a signed-in user and falls back to Tavily when it fails", async () => {
    bridge = new ScriptedBridge()
      .install()
      .on("velomar_zevra_search", () => {
        throw "Not signed in.";
      })
      .on("tavily_search", () => ({ contextBlock: "tavily" }));
    expect(await runWebSearch("tvly-key", "q", undefined, { signedIn: () => true })).toBe("tavily");
    const zevra = bridge.callsOf("velomar_zevra_search")[0]!.args.body as Record<string, unknown>;
    expect(zevra).toMatchObject({ maxResults: 5, query: "q" });
    expect(zevra.requestId).toMatch(/^[0-9a-f-]{36}$/);
  });

  it("formats the hosted search's results", async () => {
    bridge = new ScriptedBridge().install().on("velomar_zevra_search", () => ({
      results: [
        { title: "Rates", url: "https://a", snippet: "Up." },
        { title: "", snippet: "" },
      ],
    }));
    expect(await runWebSearch("", "q", undefined, { signedIn: () => true })).toBe(
      "[1] Rates\nhttps://a\nUp.\n[2] Result 2\nNo URL",
    );
  });
});
