import { describe, expect, it } from "vitest";
import { modelOption } from "../../../ai";
import { assistantSettingsDefaults, type AssistantSettings } from "../../../data";
import {
  attachmentWaitMessage,
  chooseSendModels,
  geminiProNeedsThinking,
  gptProNeedsMedium,
  sendBlockedReason,
} from "./send-models";

const options = [
  modelOption("ollama", "llama3:8b"),
  modelOption("ollama", "qwen:4b"),
  modelOption("openai", "gpt-5.4-mini"),
];
const settings = (patch: Partial<AssistantSettings>): AssistantSettings => ({
  ...assistantSettingsDefaults(),
  ...patch,
});
const ids = (models: ReturnType<typeof chooseSendModels>) => [
  models.chat?.value ?? null,
  models.followUp?.value ?? null,
  models.background?.value ?? null,
];

describe("the models of a send", () => {
  it.each([
    [
      "the selected chat model, followed by follow-ups and titles",
      {
        selectedChatModelProvider: "openai",
        selectedChatModelId: "gpt-5.4-mini",
        selectedBackgroundAgentProvider: "ollama",
        selectedBackgroundAgentModel: "qwen:4b",
      },
      ["openai::gpt-5.4-mini", "openai::gpt-5.4-mini", "ollama::qwen:4b"],
    ],
    [
      "a chat model no longer listed, made up from its id",
      { selectedChatModelProvider: "ollama", selectedChatModelId: "gone:1b" },
      ["ollama::gone:1b", "ollama::gone:1b", "ollama::gone:1b"],
    ],
    [
      "the local model when no chat model is chosen",
      { selectedChatModelProvider: "none", selectedChatModelId: "", selectedOllamaModel: "qwen:4b" },
      ["ollama::qwen:4b", "ollama::qwen:4b", "ollama::qwen:4b"],
    ],
    [
      "no follow-up model when follow-ups are off",
      { selectedChatModelProvider: "ollama", selectedChatModelId: "llama3:8b", followUpAgentEnabled: false },
      ["ollama::llama3:8b", null, "ollama::llama3:8b"],
    ],
    [
      "a follow-up model of its own",
      {
        selectedChatModelProvider: "ollama",
        selectedChatModelId: "llama3:8b",
        followUpAgentUsesChatModel: false,
        selectedFollowUpAgentProvider: "ollama",
        selectedFollowUpAgentModel: "qwen:4b",
      },
      ["ollama::llama3:8b", "ollama::qwen:4b", "ollama::llama3:8b"],
    ],
    [
      "a background model known only by its local name",
      {
        selectedChatModelProvider: "openai",
        selectedChatModelId: "gpt-5.4-mini",
        selectedBackgroundAgentProvider: "openai",
        selectedBackgroundAgentModel: "qwen:4b",
      },
      ["openai::gpt-5.4-mini", "openai::gpt-5.4-mini", "ollama::qwen:4b"],
    ],
  ] as const)("%s", (_name, patch, expected) => {
    expect(ids(chooseSendModels(settings(patch as Partial<AssistantSettings>), options))).toEqual(expected);
  });

  it("has no models when none are offered and none is chosen", () => {
    expect(ids(chooseSendModels(settings({ selectedChatModelProvider: "none", selectedChatModelId: "" }), []))).toEqual(
      [null, null, null],
    );
  });
});

describe("what stops a send", () => {
  it.each([
    [modelOption("gemini", "Gemini 2.5 Pro"), "none", geminiProNeedsThinking],
    [modelOption("gemini", "Gemini 2.5 Pro"), "low", null],
    [modelOption("openai", "gpt-5.4-pro"), "low", gptProNeedsMedium],
    [modelOption("openai", "gpt-5.4-pro"), "medium", null],
    [modelOption("openai", "gpt-5.4"), "none", null],
  ] as const)("%j with reasoning %s", (model, level, reason) => {
    expect(sendBlockedReason(model, level)).toBe(reason);
  });

  it.each([
    [1, 0, "Parsing 1 file. Wait until it finishes before sending."],
    [3, 0, "Parsing 3 files. Wait until it finishes before sending."],
    [1, 1, "Could not finish parsing 1 file. Remove the file or try another upload."],
    [0, 2, "Could not finish parsing 2 files. Remove the files or try another upload."],
    [0, 0, null],
  ])("%i parsing and %i failed files", (parsing, failed, message) => {
    expect(attachmentWaitMessage(parsing, failed)).toBe(message);
  });
});
