import { describe, expect, it } from "vitest";
import { applyAssistantPatch, assistantSettingsDefaults, normalizeAssistantSettings } from "./assistant-settings";

const read = (stored: Record<string, unknown>) => normalizeAssistantSettings(stored);

describe("normalizeAssistantSettings", () => {
  it("fills every field from the defaults and keeps fields it does not know", () => {
    const settings = read({ futureFlag: { on: true } });
    expect(settings).toEqual({ ...assistantSettingsDefaults(), futureFlag: { on: true } });
    expect(settings.apiKeys).toEqual({ openai: "", anthropic: "", gemini: "", perplexity: "" });
    expect(settings.searchApiKeys).toEqual({ tavily: "" });
    expect(normalizeAssistantSettings([1, 2])).toEqual(assistantSettingsDefaults());
  });

  it.each([
    ["temperature", "1.26", 1.3],
    ["temperature", 5, 2],
    ["temperature", -1, 0],
    ["temperature", "warm", 1],
    ["topP", 0.456, 0.46],
    ["topP", "2", 1],
    ["contextWindowSize", 20000, 32768],
    ["contextWindowSize", "8192", 32768],
    ["contextWindowSize", 65536, 65536],
    ["miniChatReasoningLevel", "extreme", "none"],
    ["miniChatVerbosityLevel", "loud", "low"],
    ["miniChatOutputFormat", "poem", "tables-lists"],
    ["reasoningLevel", "extreme", "medium"],
    ["assistantOutputFormat", "poem", "hybrid"],
    ["contextWindowSize", 30000, 32768],
    ["assistantAdvancedRagTimeoutMs", 50, 400],
    ["selectedChatModelProvider", "none", "none"],
    ["selectedFollowUpAgentProvider", "none", "ollama"],
    ["selectedOllamaModel", "  llama3  ", "llama3"],
    ["selectedChatModelId", 7, ""],
    ["followUpAgentEnabled", "false", true],
    ["ollamaSetupDismissed", "true", false],
    ["ollamaSetupDismissed", true, true],
    ["assistantAdvancedRagTimeoutMs", "", 400],
    ["assistantAdvancedRagTimeoutMs", 99999, 10000],
    ["assistantAdvancedOllamaNumParallel", 2.5, 3],
    ["assistantAdvancedOllamaNumParallel", null, 4],
    ["assistantAdvancedContextCompressionPercent", "abc", 100],
  ])("%s stored as %j reads as %j", (field, stored, expected) => {
    expect(read({ [field]: stored })[field]).toEqual(expected);
  });

  it.each([
    ["some models, in catalogue order", ["gpt-5.4", "gpt-5.4-nano", "gpt-9"], ["gpt-5.4-nano", "gpt-5.4"]],
    ["all of them", ["gpt-5.4-pro", "gpt-5.4", "gpt-5.4-mini", "gpt-5.4-nano"], undefined],
    ["an empty list", [], []],
    ["no list", "gpt-5.4", undefined],
  ])("filters enabled OpenAI models given %s", (_name, stored, expected) => {
    const settings = read({ enabledOpenAiCloudModels: stored });
    expect(settings.enabledOpenAiCloudModels).toEqual(expected);
    expect("enabledOpenAiCloudModels" in settings).toBe(expected !== undefined);
  });

  it("cleans the Ollama model and compute backend lists", () => {
    expect(read({ enabledOllamaModels: [" a ", "", "b", "a", 3] }).enabledOllamaModels).toEqual(["a", "b"]);
    expect(read({ enabledOllamaModels: ["  "] }).enabledOllamaModels).toEqual([]);
    expect("enabledOllamaModels" in read({ enabledOllamaModels: "llama3" })).toBe(false);
    expect(
      read({ ollamaPreferredComputeBackends: ["cuda", "tpu", "cpu", "cuda"] }).ollamaPreferredComputeBackends,
    ).toEqual(["cuda", "cpu", "cuda"]);
    expect("ollamaPreferredComputeBackends" in read({ ollamaPreferredComputeBackends: ["tpu"] })).toBe(false);
  });

  it("keeps key maps of other providers and only valid validations of the known ones", () => {
    const settings = read({
      apiKeys: { openai: "__zqaamt__", mistral: "m" },
      apiKeyValidation: {
        openai: { state: "valid", checkedAt: " 2024-05-01 " },
        anthropic: { state: "maybe" },
        gemini: { state: "invalid", checkedAt: "" },
        mistral: { state: "valid" },
      },
      searchApiKeyValidation: { tavily: { state: "unverified" }, other: { state: "valid" } },
    });
    expect(settings.apiKeys).toEqual({ openai: "__zqaamt__", anthropic: "", gemini: "", perplexity: "", mistral: "m" });
    expect(settings.apiKeyValidation).toEqual({
      openai: { state: "valid", checkedAt: "2024-05-01" },
      gemini: { state: "invalid" },
    });
    expect(settings.searchApiKeyValidation).toEqual({ tavily: { state: "unverified" } });
  });
});

describe("applyAssistantPatch", () => {
  it("runs only the fields the patch names through their rules", () => {
    const current = read({ temperature: 0.5, selectedOllamaModel: "llama3" });
    const next = applyAssistantPatch(current, { selectedOllamaModel: "", topP: "0.333", enabledOllamaModels: [] });
    expect(next).toMatchObject({ temperature: 0.5, selectedOllamaModel: "", topP: 0.33, enabledOllamaModels: [] });
    expect("enabledOpenAiCloudModels" in applyAssistantPatch(current, { enabledOpenAiCloudModels: undefined })).toBe(
      false,
    );
  });
});
