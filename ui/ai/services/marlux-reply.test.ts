import { describe, expect, it } from "vitest";
import { normalizeMarluxReply } from "./marlux-reply";

describe("normalizeMarluxReply", () => {
  it.each([
    ["not an object", "hello", { content: "No response returned." }],
    ["content first", { content: " A ", text: "B" }, { content: "A", modelId: "marlux-auto" }],
    ["blank content falls to text", { content: "  ", text: "B" }, { content: "B", modelId: "marlux-auto" }],
    ["outputText", { outputText: "C" }, { content: "C", modelId: "marlux-auto" }],
    ["message content and model", { message: { content: "D", model: "m1" } }, { content: "D", modelId: "m1" }],
    ["choices object entry 0", { choices: { "0": "E" } }, { content: "E", modelId: "marlux-auto" }],
    ["choices list is not read", { choices: ["F"] }, { content: "No response returned.", modelId: "marlux-auto" }],
  ])("%s", (_name, reply, expected) => {
    expect(normalizeMarluxReply(reply)).toEqual(expected);
  });

  it("reads model, provider, citations, request id and usage", () => {
    expect(
      normalizeMarluxReply({
        text: "Answer",
        model: " gpt-x ",
        provider: "openai",
        citations: ["https://a.example", 3, " ", "https://b.example"],
        id: "req-1",
        usage: { promptTokens: "12", completion_tokens: 4.5, outputTokens: "n/a" },
      }),
    ).toEqual({
      content: "Answer",
      modelId: "gpt-x",
      provider: "openai",
      citations: ["https://a.example", "https://b.example"],
      requestId: "req-1",
      tokenUsage: { inputTokens: 12, outputTokens: 4.5 },
    });
  });

  it("gives zero counts for a usage object without numbers and no citations when none are text", () => {
    expect(normalizeMarluxReply({ content: "x", usage: {}, citations: [1] })).toEqual({
      content: "x",
      modelId: "marlux-auto",
      tokenUsage: { inputTokens: 0, outputTokens: 0 },
    });
  });
});
