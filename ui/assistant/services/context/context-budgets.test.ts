import { describe, expect, it } from "vitest";
import {
  compressContextBudgets,
  computeContextBudgets,
  ollamaContextCaps,
  resolveAssistantTuning,
  retrievalBudgets,
} from "./context-budgets";

describe("context budgets", () => {
  it("shares a 32768-token window with medium reasoning and 10000 history characters", () => {
    expect(computeContextBudgets(32768, "medium", 10000)).toEqual({
      knowledge: 28612,
      planning: 20437,
      webSearch: 12262,
      artifacts: 12262,
      insights: 8175,
    });
  });

  it.each([
    // A small window still gets the 4096-character floor and the per-source minimums.
    [1024, "high", 0, { knowledge: 1200, planning: 800, webSearch: 600, artifacts: 600, insights: 400 }],
    // History takes at most 35 %: a huge history leaves the same rest as 35 % of it.
    [8192, "low", 1_000_000, computeContextBudgets(8192, "low", Math.floor(32768 * 0.35))],
  ])("window %i, reasoning %s, history %i", (window, reasoning, history, expected) => {
    expect(computeContextBudgets(window, reasoning, history)).toEqual(expected);
  });

  it("compresses with the ratio and keeps each floor", () => {
    const raw = { knowledge: 1000, planning: 20000, webSearch: 600, artifacts: 10000, insights: 400 };
    expect(compressContextBudgets(raw, { contextCompressionRatio: 0.72 })).toEqual({
      knowledge: 900,
      planning: 14400,
      webSearch: 500,
      artifacts: 7200,
      insights: 350,
    });
    expect(compressContextBudgets(raw, { contextCompressionRatio: 0.2 }).planning).toBe(12000);
  });

  it("hands a local model with all four sources on 1000 knowledge characters whatever the window", () => {
    const caps = ollamaContextCaps({ provider: "ollama", hasProjectContext: true, contextSectionCount: 4 });
    for (const window of [4096, 32768, 131072]) {
      const tuning = resolveAssistantTuning({
        contextSectionCount: 4,
        hasProjectContext: true,
        modelId: "llama3",
        provider: "ollama",
      });
      const budgets = retrievalBudgets(
        compressContextBudgets(computeContextBudgets(window, "medium", 0), tuning),
        caps,
      );
      expect(budgets.knowledge).toBe(1000);
    }
  });

  it.each([
    [
      { provider: "ollama", hasProjectContext: true, contextSectionCount: 3 },
      { planning: 1800, knowledge: 1500, artifacts: 1100, insights: 900 },
    ],
    [
      { provider: "ollama", hasProjectContext: true, contextSectionCount: 1 },
      { planning: 2400, knowledge: 1800, artifacts: 1400, insights: 1100 },
    ],
    [{ provider: "ollama", hasProjectContext: false, contextSectionCount: 4 }, null],
    [{ provider: "openai", hasProjectContext: true, contextSectionCount: 4 }, null],
  ])("caps %j", (request, caps) => {
    expect(ollamaContextCaps(request)).toEqual(caps);
  });
});

describe("send tuning", () => {
  const base = { hasProjectContext: true, modelId: "gpt-5.4-mini", provider: "openai" };

  it.each([
    [
      { ...base, contextSectionCount: 4 },
      { contextCompressionRatio: 0.82, ragTimeoutMs: 10000, webSearchTimeoutMs: 1800, followUpTimeoutMs: 8000 },
    ],
    [
      { ...base, provider: "ollama", modelId: "llama3", contextSectionCount: 4 },
      { contextCompressionRatio: 0.72, followUpTimeoutMs: 4000 },
    ],
    [
      { ...base, provider: "ollama", modelId: "llama3", contextSectionCount: 3 },
      { contextCompressionRatio: 0.82, webSearchTimeoutMs: 2000, followUpTimeoutMs: 5000 },
    ],
    [
      { ...base, hasProjectContext: false, contextSectionCount: 4 },
      { contextCompressionRatio: 1, webSearchTimeoutMs: 2200 },
    ],
    [{ ...base, contextSectionCount: 3, contextCompressionPercent: 60 }, { contextCompressionRatio: 0.6 }],
    [{ ...base, contextSectionCount: 0, modelId: "gpt-5.4-pro" }, { followUpTimeoutMs: 10000 }],
    [{ ...base, contextSectionCount: 0, modelId: "gpt-5.4" }, { followUpTimeoutMs: 9000 }],
    [
      { ...base, contextSectionCount: 0, ragTimeoutMs: 50, webSearchTimeoutMs: 99999, cloudFollowUpTimeoutMs: 100 },
      { ragTimeoutMs: 400, webSearchTimeoutMs: 15000, followUpTimeoutMs: 1500 },
    ],
    [
      {
        ...base,
        provider: "ollama",
        contextSectionCount: 0,
        localFollowUpTimeoutMs: 45000,
        cloudFollowUpTimeoutMs: 2000,
      },
      { followUpTimeoutMs: 30000 },
    ],
  ])("%j", (request, expected) => {
    expect(resolveAssistantTuning(request)).toMatchObject(expected);
  });
});
