import { describe, expect, it } from "vitest";
import { normalizeAssistantSettings } from "../../data";
import { buildModelOptions, groupModelOptions, preferredModelValue, type ModelSurface } from "./model-options";

const body = "A1b2C3d4E5f6G7h8";
const keys = { openai: `sk-${body}`, anthropic: `sk-ant-api03-${body}`, gemini: "", perplexity: `pplx-${body}` };

const settingsWith = (stored: Record<string, unknown>) => normalizeAssistantSettings({ apiKeys: keys, ...stored });
const values = (
  surface: ModelSurface,
  stored: Record<string, unknown>,
  extra: { ollamaModels?: string[]; marluxAvailable?: boolean } = {},
) =>
  buildModelOptions(surface, {
    settings: settingsWith(stored),
    ollamaModels: extra.ollamaModels ?? [],
    marluxAvailable: extra.marluxAvailable,
  }).map((option) => option.value);

describe("model options", () => {
  const validated = { apiKeyValidation: { anthropic: { state: "valid" }, openai: { state: "valid" } } };

  it("orders Local, Marlux, Claude, Gemini, ChatGPT, Perplexity with local names sorted naturally", () => {
    const options = buildModelOptions("assistant", {
      settings: settingsWith({
        enabledOpenAiCloudModels: ["gpt-5.4"],
        enabledAnthropicCloudModels: ["claude-opus-4-6"],
      }),
      ollamaModels: ["qwen3:14b", "Llama3", "qwen3:8b"],
      marluxAvailable: true,
    });
    expect(options.map((o) => o.value)).toEqual([
      "ollama::Llama3",
      "ollama::qwen3:8b",
      "ollama::qwen3:14b",
      "marlux::marlux-auto",
      "anthropic::claude-opus-4-6",
      "openai::gpt-5.4",
      "perplexity::Sonar",
      "perplexity::Sonar Pro",
      "perplexity::Sonar Reasoning Pro",
      "perplexity::Sonar Deep Research",
    ]);
    expect(groupModelOptions(options).map((g) => [g.label, g.options.length])).toEqual([
      ["Local", 3],
      ["Marlux Engine", 1],
      ["Claude", 1],
      ["ChatGPT", 1],
      ["Perplexity", 4],
    ]);
    expect(options.find((o) => o.id === "Sonar")).toMatchObject({
      label: "Sonar",
      providerLabel: "Perplexity",
      reasoningSupported: false,
    });
    expect(options.find((o) => o.id === "claude-opus-4-6")?.label).toBe("Claude Opus 4.6");
  });

  it("lists Perplexity on the assistant page as soon as its key is well-formed, in settings only once it is valid", () => {
    const perplexity = (surface: ModelSurface, stored = {}) =>
      values(surface, stored).filter((v) => v.startsWith("perplexity::"));
    expect(perplexity("assistant")).toHaveLength(4);
    expect(perplexity("generation")).toHaveLength(4);
    expect(perplexity("settings")).toEqual([]);
    expect(perplexity("settings", { apiKeyValidation: { perplexity: { state: "valid" } } })).toHaveLength(4);
    expect(perplexity("assistant", { apiKeyValidation: { perplexity: { state: "invalid" } } })).toEqual([]);
  });

  it("leaves out a provider whose key could not be read", () => {
    const settings = settingsWith(validated);
    delete (settings.apiKeys as Record<string, string>).openai;
    const options = buildModelOptions("assistant", { settings, ollamaModels: [] });
    expect(options.some((o) => o.provider === "openai")).toBe(false);
  });

  it("honours the enabled lists: an empty list hides every model of its kind", () => {
    expect(
      values(
        "settings",
        { ...validated, enabledOllamaModels: [], enabledOpenAiCloudModels: [] },
        { ollamaModels: ["llama3"] },
      ),
    ).toEqual(["anthropic::claude-haiku-4-5", "anthropic::claude-sonnet-4-6", "anthropic::claude-opus-4-6"]);
    expect(
      values("assistant", { enabledOllamaModels: ["b"] }, { ollamaModels: ["a", "b"] }).filter((v) =>
        v.startsWith("ollama::"),
      ),
    ).toEqual(["ollama::b"]);
  });

  it("offers Marlux only while it is reachable", () => {
    expect(values("assistant", {}).includes("marlux::marlux-auto")).toBe(false);
    expect(values("assistant", {}, { marluxAvailable: true }).includes("marlux::marlux-auto")).toBe(true);
  });

  it("keeps the settings pickers' current selections even when nothing lists them", () => {
    const stored = {
      selectedChatModelProvider: "ollama",
      selectedChatModelId: "gone:7b",
      selectedFollowUpAgentProvider: "gemini",
      selectedFollowUpAgentModel: "Gemini 2.5 Pro",
      selectedBackgroundAgentProvider: "ollama",
      selectedBackgroundAgentModel: "gone:7b",
    };
    expect(values("settings", stored)).toEqual(["ollama::gone:7b", "gemini::Gemini 2.5 Pro"]);
    expect(values("assistant", stored).includes("ollama::gone:7b")).toBe(false);
  });

  it("puts the mini chat's local model first even when the server does not list it", () => {
    expect(values("mini-chat", { selectedOllamaModel: "z:1b" }, { ollamaModels: ["a", "z:1b"] }).slice(0, 2)).toEqual([
      "ollama::z:1b",
      "ollama::a",
    ]);
    expect(values("mini-chat", { selectedOllamaModel: "off:1b" }, { ollamaModels: ["a"] })[0]).toBe("ollama::off:1b");
  });

  it("starts generation dialogs on the chat model, else the local model, else the first option", () => {
    const options = buildModelOptions("generation", { settings: settingsWith({}), ollamaModels: ["a", "b"] });
    expect(
      preferredModelValue(
        settingsWith({ selectedChatModelProvider: "openai", selectedChatModelId: "gpt-5.4" }),
        options,
      ),
    ).toBe("openai::gpt-5.4");
    expect(
      preferredModelValue(
        settingsWith({ selectedChatModelProvider: "openai", selectedChatModelId: "gpt-9", selectedOllamaModel: "b" }),
        options,
      ),
    ).toBe("ollama::b");
    expect(preferredModelValue(settingsWith({}), options)).toBe("ollama::a");
    expect(preferredModelValue(settingsWith({}), [])).toBe("");
  });
});
