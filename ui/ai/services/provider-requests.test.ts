import { describe, expect, it } from "vitest";
import type { AssistantAttachment, AssistantMessage, ReasoningLevel } from "../types/chat";
import { messageTextWithAttachments } from "./message-text";
import {
  anthropicRequestBody,
  geminiRequestBody,
  openAiRequestBody,
  perplexityImagesRefused,
  perplexityRequestBody,
} from "./provider-requests";

const image: AssistantAttachment = {
  id: "a1",
  name: "chart.png",
  mimeType: "image/png",
  kind: "image",
  dataUrl: "data:image/png;base64,iVBORw0KGgo=",
};

function message(
  role: AssistantMessage["role"],
  content: string,
  attachments?: AssistantAttachment[],
): AssistantMessage {
  return { id: `m-${role}`, role, content, createdAt: "2026-01-01T00:00:00.000Z", attachments };
}

function input(messages: AssistantMessage[], reasoningLevel: ReasoningLevel = "none") {
  return { messages, model: "m", reasoningLevel };
}

describe("message text with attached files", () => {
  it("leaves a message without documents unchanged", () => {
    expect(messageTextWithAttachments(message("user", "  hi  ", [image]))).toBe("  hi  ");
  });

  it("adds the attached-files block with collapsed summaries, excerpts and fallbacks", () => {
    const long = `${"word ".repeat(1000)}`;
    const text = messageTextWithAttachments(
      message("user", " Compare them ", [
        {
          id: "d1",
          name: "plan.pdf",
          mimeType: "application/pdf",
          kind: "document",
          summary: " A  plan\n\nfor Q3 ",
          extractedText: long,
        },
        { id: "d2", name: "empty.txt", mimeType: "text/plain", kind: "document" },
      ]),
    );
    const blocks = text.split("\n\n");
    expect(blocks.slice(0, 3)).toEqual([
      "Compare them",
      "Use the attached file context below when it is relevant to the user request.",
      "[ATTACHED FILES]",
    ]);
    expect(blocks[3]).toBe(`File 1: plan.pdf\nSummary: A plan for Q3\nExcerpt: ${"word ".repeat(800).trim()}`);
    expect(blocks[4]).toBe(
      "File 2: empty.txt\nSummary: (no summary available)\nExcerpt: (no extractable text available)",
    );
  });

  it("leaves the content out when it is empty", () => {
    const text = messageTextWithAttachments(
      message("user", "", [{ id: "d", name: "n", mimeType: "t", kind: "document" }]),
    );
    expect(text.startsWith("Use the attached file context")).toBe(true);
  });
});

describe("image-only and empty messages", () => {
  const imageOnly = [message("user", "", [image])];
  const empty = [message("user", "   ")];

  it("OpenAI gets only the image part, with the whole data URL", () => {
    const body = openAiRequestBody(input(imageOnly));
    expect(body.input).toEqual([{ role: "user", content: [{ image_url: image.dataUrl, type: "input_image" }] }]);
    expect(openAiRequestBody(input(empty)).input).toEqual([
      { role: "user", content: [{ text: "", type: "input_text" }] },
    ]);
  });

  it("Anthropic gets only the image part, with the payload after the comma", () => {
    expect(anthropicRequestBody(input(imageOnly)).messages).toEqual([
      {
        role: "user",
        content: [{ source: { data: "iVBORw0KGgo=", media_type: "image/png", type: "base64" }, type: "image" }],
      },
    ]);
    expect(anthropicRequestBody(input(empty)).messages).toEqual([
      { role: "user", content: [{ text: "", type: "text" }] },
    ]);
  });

  it("Gemini gets only the inline data part", () => {
    expect(geminiRequestBody(input(imageOnly)).contents).toEqual([
      { role: "user", parts: [{ inlineData: { data: "iVBORw0KGgo=", mimeType: "image/png" } }] },
    ]);
    expect(geminiRequestBody(input(empty)).contents).toEqual([{ role: "user", parts: [{ text: "" }] }]);
  });

  it("Perplexity refuses images before anything is sent", () => {
    expect(() => perplexityRequestBody(input(imageOnly))).toThrow(perplexityImagesRefused);
  });
});

describe("roles", () => {
  const conversation = [
    message("system", " Be brief. "),
    message("system", "Use tables."),
    message("user", "Hi"),
    message("assistant", "Hello"),
  ];

  it("OpenAI sends assistant turns as user text prefixed with Assistant:", () => {
    expect(openAiRequestBody(input(conversation)).input).toEqual([
      { role: "system", content: [{ text: " Be brief. ", type: "input_text" }] },
      { role: "system", content: [{ text: "Use tables.", type: "input_text" }] },
      { role: "user", content: [{ text: "Hi", type: "input_text" }] },
      { role: "user", content: [{ text: "Assistant: Hello", type: "input_text" }] },
    ]);
  });

  it("Anthropic and Gemini lift system messages out and name the model's turns", () => {
    const anthropic = anthropicRequestBody(input(conversation));
    expect(anthropic.system).toBe("Be brief.\n\nUse tables.");
    expect((anthropic.messages as { role: string }[]).map((entry) => entry.role)).toEqual(["user", "assistant"]);
    const gemini = geminiRequestBody(input(conversation));
    expect(gemini.systemInstruction).toEqual({ parts: [{ text: "Be brief.\n\nUse tables." }] });
    expect((gemini.contents as { role: string }[]).map((entry) => entry.role)).toEqual(["user", "model"]);
    expect(anthropicRequestBody(input([message("user", "x")]))).not.toHaveProperty("system");
    expect(geminiRequestBody(input([message("user", "x")]))).not.toHaveProperty("systemInstruction");
  });

  it("Perplexity keeps every role", () => {
    expect(perplexityRequestBody(input(conversation)).messages).toEqual([
      { content: " Be brief. ", role: "system" },
      { content: "Use tables.", role: "system" },
      { content: "Hi", role: "user" },
      { content: "Hello", role: "assistant" },
    ]);
  });
});

describe("reasoning levels and sampling", () => {
  const hi = [message("user", "Hi")];

  it.each([
    ["none", undefined, { max_tokens: 4096 }, { includeThoughts: false, thinkingBudget: 0 }, "minimal"],
    [
      "low",
      { effort: "low", summary: "auto" },
      { max_tokens: 2048, thinking: { budget_tokens: 1024, type: "enabled" } },
      { includeThoughts: true, thinkingBudget: 1024 },
      "low",
    ],
    [
      "medium",
      { effort: "medium", summary: "auto" },
      { max_tokens: 5120, thinking: { budget_tokens: 4096, type: "enabled" } },
      { includeThoughts: true, thinkingBudget: 4096 },
      "medium",
    ],
    [
      "high",
      { effort: "high", summary: "auto" },
      { max_tokens: 9216, thinking: { budget_tokens: 8192, type: "enabled" } },
      { includeThoughts: true, thinkingBudget: 8192 },
      "high",
    ],
  ] as const)("%s", (level, openAiReasoning, anthropic, thinkingConfig, effort) => {
    const openAi = openAiRequestBody(input(hi, level));
    if (openAiReasoning) expect(openAi.reasoning).toEqual(openAiReasoning);
    else expect(openAi).not.toHaveProperty("reasoning");
    const claude = anthropicRequestBody(input(hi, level));
    expect(claude.max_tokens).toBe(anthropic.max_tokens);
    if ("thinking" in anthropic) expect(claude.thinking).toEqual(anthropic.thinking);
    else expect(claude).not.toHaveProperty("thinking");
    expect(geminiRequestBody(input(hi, level)).generationConfig).toEqual({ thinkingConfig });
    expect(perplexityRequestBody(input(hi, level)).reasoning_effort).toBe(effort);
  });

  it("sends temperature and top-p only when they are numbers, in each provider's spelling", () => {
    const tuned = { ...input(hi), temperature: 0.4, topP: 0.9 };
    expect(openAiRequestBody(tuned)).toMatchObject({ temperature: 0.4, top_p: 0.9 });
    expect(anthropicRequestBody(tuned)).toMatchObject({ temperature: 0.4, top_p: 0.9 });
    expect(geminiRequestBody(tuned).generationConfig).toMatchObject({ temperature: 0.4, topP: 0.9 });
    expect(perplexityRequestBody(tuned)).toMatchObject({ temperature: 0.4, top_p: 0.9, stream: false });
    for (const body of [
      openAiRequestBody(input(hi)),
      anthropicRequestBody(input(hi)),
      perplexityRequestBody(input(hi)),
    ]) {
      expect(body).not.toHaveProperty("temperature");
      expect(body).not.toHaveProperty("top_p");
    }
  });

  it("OpenAI carries the verbosity level, or an empty text object", () => {
    expect(openAiRequestBody({ ...input(hi), verbosityLevel: "high" }).text).toEqual({ verbosity: "high" });
    expect(openAiRequestBody(input(hi)).text).toEqual({});
  });

  it.each([
    ["Sonar", "sonar"],
    ["Sonar Pro", "sonar-pro"],
    ["Sonar Reasoning Pro", "sonar-reasoning-pro"],
    ["Sonar Deep Research", "sonar-deep-research"],
    ["sonar pro", "sonar pro"],
  ])("Perplexity model %s is sent as %s", (model, apiId) => {
    expect(perplexityRequestBody({ ...input(hi), model }).model).toBe(apiId);
  });
});
