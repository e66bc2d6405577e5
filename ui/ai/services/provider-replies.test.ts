import { describe, expect, it } from "vitest";
import {
  assembleReply,
  readAnthropicReply,
  readGeminiReply,
  readOpenAiReply,
  readPerplexityReply,
} from "./provider-replies";

const origin = { modelId: "model-x", provider: "openai" as const };

describe("OpenAI replies", () => {
  it("puts two reasoning summaries before the output text", () => {
    const reply = readOpenAiReply({
      output_text: " The answer. ",
      output: [
        { type: "reasoning", summary: [{ text: " First. " }, { text: "" }, { text: "Second." }] },
        { type: "message", content: [{ type: "output_text", text: "ignored" }] },
      ],
      usage: { input_tokens: 12, output_tokens: 7 },
    });
    const message = assembleReply(reply, origin);
    expect(message.content).toBe("<reasoning>First.\n\nSecond.</reasoning>\n\nThe answer.");
    expect(message.tokenUsage).toEqual({ inputTokens: 12, outputTokens: 7 });
    expect(message).toMatchObject({ role: "assistant", modelId: "model-x", modelProvider: "openai" });
    expect(message.id).toMatch(/^assistant-message-/);
  });

  it("falls back to the output_text parts of message items", () => {
    const reply = readOpenAiReply({
      output: [
        {
          type: "message",
          content: [
            { type: "output_text", text: " One " },
            { type: "refusal", text: "no" },
          ],
        },
        { type: "message", content: [{ type: "output_text", text: "Two" }] },
      ],
    });
    expect(assembleReply(reply, origin).content).toBe("One\n\nTwo");
    expect(assembleReply(reply, origin)).not.toHaveProperty("tokenUsage");
  });
});

describe("Anthropic replies", () => {
  it("reads text and thinking blocks", () => {
    const reply = readAnthropicReply({
      content: [
        { type: "thinking", thinking: " Weigh it. " },
        { type: "thinking", thinking: "", text: "From text." },
        { type: "text", text: "Yes." },
        { type: "text", text: "  " },
      ],
      usage: { input_tokens: 3, output_tokens: "x" },
    });
    expect(assembleReply(reply, origin).content).toBe("<thinking>Weigh it.\n\nFrom text.</thinking>\n\nYes.");
    expect(reply.tokenUsage).toEqual({ inputTokens: 3 });
  });
});

describe("Gemini replies", () => {
  it("separates thought parts from the answer in the first candidate", () => {
    const reply = readGeminiReply({
      candidates: [
        {
          content: {
            parts: [
              { text: "Thinking...", thought: true },
              { text: "Signed", thoughtSignature: "abc" },
              { text: "Answer" },
              { text: " " },
            ],
          },
        },
        { content: { parts: [{ text: "second candidate" }] } },
      ],
      usageMetadata: { promptTokenCount: 5, candidatesTokenCount: 9 },
    });
    expect(assembleReply(reply, origin).content).toBe("<thinking>Thinking...\n\nSigned</thinking>\n\nAnswer");
    expect(reply.tokenUsage).toEqual({ inputTokens: 5, outputTokens: 9 });
  });
});

describe("Perplexity replies", () => {
  it("keeps a complete think pair in the content and adds no second block", () => {
    const reply = readPerplexityReply({
      choices: [{ message: { content: "<think>mine</think>\nAnswer", reasoning_content: "other" } }],
    });
    expect(assembleReply(reply, origin).content).toBe("<think>mine</think>\nAnswer");
  });

  it("takes reasoning_content, else reasoning", () => {
    expect(readPerplexityReply({ choices: [{ message: { content: "A", reasoning_content: " R1 " } }] }).reasoning).toBe(
      "R1",
    );
    expect(readPerplexityReply({ choices: [{ message: { content: "A", reasoning: "R2" } }] }).reasoning).toBe("R2");
  });

  it("flattens citations, drops blanks and repeats, keeps the first order", () => {
    const reply = readPerplexityReply({
      choices: [{ message: { content: "A" } }],
      citations: [
        " https://a.example ",
        ["https://b.example", ["https://a.example", ""]],
        7,
        null,
        "https://c.example",
      ],
      usage: { prompt_tokens: 1, completion_tokens: 2 },
    });
    expect(reply.citations).toEqual(["https://a.example", "https://b.example", "https://c.example"]);
    expect(reply.tokenUsage).toEqual({ inputTokens: 1, outputTokens: 2 });
    expect(readPerplexityReply({ choices: [{ message: { content: "A" } }] }).citations).toEqual([]);
  });
});

describe("unusable replies", () => {
  it.each([
    ["OpenAI", readOpenAiReply],
    ["Anthropic", readAnthropicReply],
    ["Gemini", readGeminiReply],
    ["Perplexity", readPerplexityReply],
  ])("%s: odd shapes give No response returned.", (_name, read) => {
    for (const reply of [null, "text", [], {}, { output: 5, content: "x", candidates: {}, choices: [null] }]) {
      expect(assembleReply(read(reply), origin).content).toBe("No response returned.");
    }
  });
});
