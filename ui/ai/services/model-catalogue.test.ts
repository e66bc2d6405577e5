import { describe, expect, it } from "vitest";
import {
  formatModelName,
  getModelLimits,
  getModelTier,
  resolveModelSampling,
  supportsReasoning,
} from "./model-catalogue";

const sampling = {
  contextWindowSize: 32768,
  modelId: "gpt-5.4",
  provider: "openai",
  temperature: 1,
  temperatureEnabled: true,
  topP: 1,
  topPEnabled: true,
};

describe("resolveModelSampling", () => {
  it.each([
    [
      "claude-opus-4-6 at 1.7 sends 1",
      { modelId: "claude-opus-4-6", provider: "anthropic", temperature: 1.7 },
      { temperature: 1 },
    ],
    [
      "an unknown Anthropic model keeps Anthropic's ceiling",
      { modelId: "claude-next", provider: "anthropic", temperature: 1.5 },
      { temperature: 1 },
    ],
    ["a 131072 window on gpt-5.4 sends 65536", { contextWindowSize: 131072 }, { contextWindowSize: 65536 }],
    [
      "a 131072 window on Gemini is kept",
      { modelId: "Gemini 2.5 Pro", provider: "gemini", contextWindowSize: 131072 },
      { contextWindowSize: 131072 },
    ],
    [
      "a window that is no choice takes the largest allowed",
      { modelId: "llama3", provider: "ollama", contextWindowSize: 30000 },
      { contextWindowSize: 131072 },
    ],
    ["a negative temperature is clamped to 0", { temperature: -1 }, { temperature: 0 }],
    ["top-p above 1 is clamped", { topP: 3 }, { topP: 1 }],
  ])("%s", (_name, given, expected) => {
    expect(resolveModelSampling({ ...sampling, ...given })).toMatchObject(expected);
  });

  it("leaves out the values the user switched off", () => {
    expect(resolveModelSampling({ ...sampling, temperatureEnabled: false, topPEnabled: false })).toEqual({
      contextWindowSize: 32768,
    });
  });
});

describe("the model catalogue", () => {
  it.each([
    ["marlux-auto", "ollama", 131072, 2],
    ["gpt-5.4-pro", "openai", 128000, 2],
    ["claude-haiku-4-5", "anthropic", 200000, 1],
    ["Gemini 2.5 Flash", "gemini", 1000000, 2],
    ["Sonar Pro", "perplexity", 128000, 2],
    ["qwen3:8b", "ollama", 131072, 2],
    ["mystery", "openai", 131072, 2],
  ])("limits of %s under %s", (id, provider, window, temperature) => {
    expect(getModelLimits(id, provider)).toEqual({ maxContextWindow: window, maxTemperature: temperature });
  });

  it.each([
    ["marlux-auto", "Marlux Engine"],
    ["claude-sonnet-4-6", "Claude Sonnet 4.6"],
    ["CLAUDE-OPUS-4-6", "Claude Opus 4.6"],
    ["gpt-5.4-mini", "GPT 5.4 Mini"],
    ["gpt-5.4", "GPT 5.4"],
    ["GPT-5.4-PRO", "GPT 5.4 Pro"],
    ["Sonar Deep Research", "Sonar Deep Research"],
    ["llama3:8b", "llama3:8b"],
  ])("shows %s as %s", (id, name) => {
    expect(formatModelName(id)).toBe(name);
  });

  it.each([
    ["gpt-5.4-nano", "light", "light"],
    ["claude-haiku-4-5", "light", "light"],
    ["Gemini 2.5 Flash-Lite", "light", "light"],
    ["Sonar Reasoning Pro", "advanced", "advanced"],
    ["deepseek-r1-thinking", "advanced", "advanced"],
    ["Sonar Pro", "advanced", "standard"],
    ["Sonar Deep Research", "ultra", "standard"],
    ["gpt-5.4-pro", "ultra", "ultra"],
    ["claude-opus-4-6", "ultra", "ultra"],
    ["Gemini 2.5 Pro", "ultra", "ultra"],
    ["gpt-5.4-mini", "standard", "standard"],
    ["Gemini 2.5 Flash", "standard", "standard"],
    ["Sonar", "standard", "standard"],
    ["gpt-5.4", "advanced", "advanced"],
    ["llama3", "standard", "standard"],
    ["product-manager", "standard", "standard"],
  ])("ranks %s as %s (mini chat: %s)", (id, tier, miniTier) => {
    expect(getModelTier(id)).toBe(tier);
    expect(getModelTier(id, "mini-chat")).toBe(miniTier);
  });

  it("offers reasoning controls everywhere but on the plain Perplexity models", () => {
    expect(["Sonar", "Sonar Pro"].map((id) => supportsReasoning("perplexity", id))).toEqual([false, false]);
    expect(["Sonar Reasoning Pro", "Sonar Deep Research"].map((id) => supportsReasoning("perplexity", id))).toEqual([
      true,
      true,
    ]);
    expect(supportsReasoning("ollama", "Sonar")).toBe(true);
  });
});
