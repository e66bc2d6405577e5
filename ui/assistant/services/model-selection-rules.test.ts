import { describe, expect, it } from "vitest";
import { normalizeAssistantSettings } from "../../data";
import { modelOption } from "../../ai";
import { chatChoicePatch, localListPatch, reconcileSelections, storedCloudList } from "./model-selection-rules";

const settings = (stored: Record<string, unknown>) => normalizeAssistantSettings(stored);

describe("model selection rules", () => {
  const local = [modelOption("ollama", "a:1b"), modelOption("ollama", "b:1b")];

  it("sets the local model with a local chat choice and none for the empty entry", () => {
    expect(chatChoicePatch("ollama::a:1b")).toEqual({
      selectedChatModelProvider: "ollama",
      selectedChatModelId: "a:1b",
      selectedOllamaModel: "a:1b",
    });
    expect(chatChoicePatch("openai::gpt-5.4")).toEqual({
      selectedChatModelProvider: "openai",
      selectedChatModelId: "gpt-5.4",
    });
    expect(chatChoicePatch("")).toEqual({ selectedChatModelProvider: "none", selectedChatModelId: "" });
  });

  it.each([
    [
      "a missing chat model falls back to the local model",
      { selectedChatModelId: "gone", selectedOllamaModel: "b:1b", selectedBackgroundAgentModel: "a:1b" },
      local,
      { selectedChatModelProvider: "ollama", selectedChatModelId: "b:1b" },
    ],
    [
      "then to the first option",
      { selectedChatModelId: "gone", selectedBackgroundAgentModel: "a:1b" },
      local,
      { selectedChatModelProvider: "ollama", selectedChatModelId: "a:1b" },
    ],
    [
      "then to none",
      { selectedChatModelId: "gone" },
      [],
      { selectedChatModelProvider: "none", selectedChatModelId: "" },
    ],
    [
      "no model chosen stays so",
      { selectedChatModelProvider: "none", selectedBackgroundAgentModel: "a:1b" },
      local,
      null,
    ],
    [
      "agents that lost their model take the chat model",
      {
        selectedChatModelId: "b:1b",
        followUpAgentUsesChatModel: false,
        selectedFollowUpAgentModel: "x",
        selectedBackgroundAgentModel: "",
      },
      local,
      {
        selectedFollowUpAgentProvider: "ollama",
        selectedFollowUpAgentModel: "b:1b",
        selectedBackgroundAgentProvider: "ollama",
        selectedBackgroundAgentModel: "b:1b",
      },
    ],
    [
      "a follow-up agent that follows the chat keeps its own field",
      {
        selectedChatModelId: "b:1b",
        selectedFollowUpAgentModel: "x",
        selectedBackgroundAgentModel: "a:1b",
      },
      local,
      null,
    ],
  ])("%s", (_name, stored, options, expected) => {
    expect(reconcileSelections(settings(stored), options)).toEqual(expected);
  });

  it("stores cloud switches as no list when all are on and an empty list when none is", () => {
    const catalogue = ["x", "y", "z"];
    expect(storedCloudList(catalogue, new Set(["z", "x"]))).toEqual(["x", "z"]);
    expect(storedCloudList(catalogue, new Set())).toEqual([]);
    expect(storedCloudList(catalogue, new Set(catalogue))).toBeUndefined();
  });

  it("keeps the local list sorted and the selected local model only while it is on", () => {
    expect(localListPatch(settings({ selectedOllamaModel: "b" }), ["m10", "b", "m9"])).toEqual({
      enabledOllamaModels: ["b", "m9", "m10"],
      selectedOllamaModel: "b",
    });
    expect(localListPatch(settings({ selectedOllamaModel: "b" }), ["m10", "m9"])).toEqual({
      enabledOllamaModels: ["m9", "m10"],
      selectedOllamaModel: "m9",
    });
    expect(localListPatch(settings({ selectedOllamaModel: "b" }), [])).toEqual({
      enabledOllamaModels: [],
      selectedOllamaModel: "",
    });
  });
});
