import { describe, expect, it } from "vitest";
import { parseModelChoice, tokenUsageOf } from "./chat";

describe("parseModelChoice", () => {
  it.each([
    ["openai::gpt-5.4-mini", { provider: "openai", modelId: "gpt-5.4-mini" }],
    ["ollama::llama3:8b", { provider: "ollama", modelId: "llama3:8b" }],
    ["ollama::a::b", { provider: "ollama", modelId: "a::b" }],
    ["gemini::", { provider: "gemini", modelId: "" }],
    ["openai:gpt", null],
    ["OpenAI::gpt", null],
    ["none::x", null],
    ["", null],
  ])("%j", (value, expected) => {
    expect(parseModelChoice(value)).toEqual(expected);
  });
});

describe("tokenUsageOf", () => {
  it.each([
    [3, 4, { inputTokens: 3, outputTokens: 4 }],
    [3, "4", { inputTokens: 3 }],
    [Number.NaN, Infinity, undefined],
    [undefined, undefined, undefined],
  ])("%j and %j", (input, output, expected) => {
    expect(tokenUsageOf(input, output)).toEqual(expected);
  });
});
