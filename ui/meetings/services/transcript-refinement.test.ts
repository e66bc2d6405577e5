import { describe, expect, it } from "vitest";
import {
  noRawTranscript,
  readRefinementOutput,
  refineTranscript,
  refinementEmpty,
  refinementKeyMissing,
  refinementModelUnsupported,
  refinementRequestBody,
  type RefinementRequest,
  type RefinementServices,
} from "./transcript-refinement";

describe("the OpenAI refinement request", () => {
  it.each([
    ["low", "low"],
    ["high", "high"],
    ["medium", "medium"],
    ["none", "medium"],
  ] as const)("reasoning %s asks for effort %s", (level, effort) => {
    expect(refinementRequestBody("Raw words", "gpt-5.4-mini", level)).toEqual({
      input: [
        {
          role: "user",
          content:
            "Improve the following meeting transcript for readability. Fix obvious errors, add light punctuation and paragraph breaks, but do not invent facts or speakers.\n\n---\nRaw words\n---",
        },
      ],
      model: "gpt-5.4-mini",
      reasoning: { effort, summary: "auto" },
      text: { verbosity: "medium" },
    });
  });
});

describe("reading the refined text of a Responses answer", () => {
  const message = (...texts: string[]) => ({
    type: "message",
    content: texts.map((text) => ({ type: "output_text", text })),
  });
  it.each([
    {
      name: "output_text first",
      answer: { output_text: "  Clean text. ", output: [message("Other")] },
      text: "Clean text.",
    },
    {
      name: "blank output_text falls to the message parts",
      answer: { output_text: " ", output: [message(" One. ", "Two.")] },
      text: "One.\n\nTwo.",
    },
    {
      name: "only output_text parts of message items",
      answer: {
        output: [
          { type: "reasoning", summary: [{ type: "summary_text", text: "Hmm" }] },
          message("Kept."),
          { type: "message", content: [{ type: "refusal", text: "No" }] },
        ],
      },
      text: "Kept.",
    },
    { name: "nothing usable", answer: { output: "odd" }, text: "" },
    { name: "not an object", answer: "text", text: "" },
  ])("$name", ({ answer, text }) => {
    expect(readRefinementOutput(answer)).toBe(text);
  });
});

describe("refining a transcript", () => {
  const request = (patch: Partial<RefinementRequest>): RefinementRequest => ({
    rawTranscript: "raw words",
    modelValue: "gpt-5.4-mini",
    reasoning: "medium",
    openAiKey: "sk-test",
    ollamaBaseUrl: "http://127.0.0.1:1",
    ...patch,
  });
  const services = (calls: unknown[], answer: unknown = { output_text: "Refined." }): RefinementServices => ({
    sendOllamaMessage: async (baseUrl, model, messages) => {
      calls.push({ baseUrl, model, messages });
      return { content: "<think>Tidy it.</think>\n Local refined. " };
    },
    requestOpenAi: async (apiKey, body, model) => {
      calls.push({ apiKey, body, model });
      return answer;
    },
  });

  it.each([
    { name: "a blank transcript", patch: { rawTranscript: "  " }, error: noRawTranscript },
    {
      name: "a cloud model without an OpenAI key",
      patch: { modelValue: "gemini-2.5-flash", openAiKey: "" },
      error: refinementKeyMissing,
    },
    {
      name: "a cloud model that is not GPT",
      patch: { modelValue: "gemini-2.5-flash" },
      error: refinementModelUnsupported,
    },
  ])("refuses $name without a call", async ({ patch, error }) => {
    const calls: unknown[] = [];
    await expect(refineTranscript(request(patch), services(calls))).rejects.toThrow(error);
    expect(calls).toEqual([]);
  });

  it("sends a local model its two messages and keeps the answer without the reasoning", async () => {
    const calls: { messages?: { id: string; content: string }[] }[] = [];
    const refined = await refineTranscript(
      request({ modelValue: "ollama::llama3:8b", openAiKey: "" }),
      services(calls as unknown[]),
    );
    expect(refined).toBe("Local refined.");
    expect(calls[0]).toMatchObject({ baseUrl: "http://127.0.0.1:1", model: "llama3:8b" });
    expect(calls[0]?.messages?.map((m) => m.id)).toEqual([
      "meeting-notes-transcript-refinement-system",
      "meeting-notes-transcript-refinement-user",
    ]);
    expect(calls[0]?.messages?.[1]?.content).toBe(
      "Please refine this raw meeting transcript without changing its meaning:\n\nraw words",
    );
  });

  it("fails rather than store an empty refinement", async () => {
    await expect(refineTranscript(request({}), services([], { output: [] }))).rejects.toThrow(refinementEmpty);
  });
});
