import { describe, expect, it } from "vitest";
import { meetingModelChoice, meetingModelGroups, settledMeetingModel } from "./meeting-ai-models";

describe("the meeting passes' models", () => {
  it.each([
    ["gpt-5.4", { provider: "openai", model: "gpt-5.4" }],
    ["gemini-2.5-pro", { provider: "gemini", model: "gemini-2.5-pro" }],
    ["claude-sonnet-4-6", { provider: "anthropic", model: "claude-sonnet-4-6" }],
    ["ollama::qwen3:4b", { provider: "ollama", model: "qwen3:4b" }],
    ["ollama::", null],
    ["mistral-large", null],
  ])("%s maps to %o", (value, choice) => {
    expect(meetingModelChoice(value)).toEqual(choice);
  });

  it("offers only the Cloud group without local models and settles a lost value on the first cloud model", () => {
    const cloudOnly = meetingModelGroups([]);
    expect(cloudOnly.map((group) => group.label)).toEqual(["Cloud"]);
    expect(settledMeetingModel("ollama::gone", cloudOnly)).toBe("gpt-5.4-mini");
    const both = meetingModelGroups(["llama3:8b"]);
    expect(both[1]?.options).toEqual([{ value: "ollama::llama3:8b", label: "llama3:8b", group: "Local" }]);
    expect(settledMeetingModel("ollama::llama3:8b", both)).toBe("ollama::llama3:8b");
  });
});
