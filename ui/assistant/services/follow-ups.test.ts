import { describe, expect, it } from "vitest";
import type { AssistantMessage } from "../../ai";
import {
  cannedFollowUpPrompts,
  extractFollowUps,
  followUpSystemPrompt,
  generateChatFollowUpPrompts,
  mergeFollowUpPrompts,
} from "./follow-ups";

describe("extracting follow-ups from an answer", () => {
  it.each([
    ["Text|||FOLLOWUPS|||1. First question?|||2. Second question?", "Text", ["First question?", "Second question?"]],
    ["Answer.\n\n||| followups |||a?|||b?|||c?", "Answer.", []],
    [
      "Answer. |||FOLLOWUPS||| What is next?|||Who owns it?|||When is it due?|||Extra one?",
      "Answer.",
      ["What is next?", "Who owns it?", "When is it due?"],
    ],
    [
      "Answer.\n|||FOLLOWUPS|||\n- How do we start?\n* Who should lead it?",
      "Answer.",
      ["How do we start?", "Who should lead it?"],
    ],
    [
      "Answer |||FOLLOWUPS||| 1. Why that plan? 2) What does it cost? 3. Who approves it?",
      "Answer",
      ["Why that plan?", "What does it cost?", "Who approves it?"],
    ],
    ["Answer |||FOLLOWUPS||| Why that plan? What does it cost?", "Answer", ["Why that plan?", "What does it cost?"]],
    [
      "The plan holds.|||Which risk matters most?|||Who owns the launch?|||When do we review it?",
      "The plan holds.",
      ["Which risk matters most?", "Who owns the launch?", "When do we review it?"],
    ],
    ["Pipes a|||b|||c", "Pipes a|||b|||c", []],
    ["No list here.", "No list here.", []],
  ])("%j", (answer, cleanedContent, followUpPrompts) => {
    expect(extractFollowUps(answer)).toEqual({ cleanedContent, followUpPrompts });
  });
});

describe("canned and merged prompts", () => {
  const exchange = { userRequest: "How is the launch going?", assistantResponse: "On track." };

  it("gives the same three phrasings for the same exchange, one of each kind", () => {
    const canned = cannedFollowUpPrompts(exchange);
    expect(cannedFollowUpPrompts({ ...exchange })).toEqual(canned);
    expect(canned).toHaveLength(3);
    expect(canned[0]).toMatch(/expand|further|unpack/);
    expect(canned[1]).toMatch(/example/);
    expect(canned[2]).toMatch(/takeaway|focus|next thing/);
  });

  it("chooses by the exchange's text: letter case does not matter, words do", () => {
    const seeds = new Set(
      ["a", "b", "c", "d", "e", "f"].map(
        (word) => cannedFollowUpPrompts({ userRequest: word, assistantResponse: "" })[0],
      ),
    );
    expect(seeds.size).toBeGreaterThan(1);
    expect(cannedFollowUpPrompts({ userRequest: "HELLO", assistantResponse: "There" })).toEqual(
      cannedFollowUpPrompts({ userRequest: "hello", assistantResponse: "there" }),
    );
  });

  it.each([
    [
      ["Who owns the launch?", "What is the budget?", "When do we ship?"],
      ["Who owns the launch?", "What is the budget?", "When do we ship?"],
    ],
    [['"Who owns the launch?"', "who owns the LAUNCH?", "short"], ["Who owns the launch?"]],
    [["Why?", "Cost?"], []],
  ])("merges %j, filling from the canned ones", (given, kept) => {
    const merged = mergeFollowUpPrompts(given, exchange);
    expect(merged).toHaveLength(3);
    expect(merged.slice(0, kept.length)).toEqual(kept);
    expect(merged.slice(kept.length)).toEqual(cannedFollowUpPrompts(exchange).slice(0, 3 - kept.length));
  });
});

describe("asking a model for follow-ups", () => {
  function recordingChat() {
    const calls: { kind: string; messages: AssistantMessage[]; options: Record<string, unknown> }[] = [];
    const reply = (content: string): AssistantMessage => ({ id: "r", role: "assistant", content, createdAt: "" });
    return {
      calls,
      chat: {
        async sendOllamaMessage(
          _base: string,
          _model: string,
          messages: AssistantMessage[],
          options: Record<string, unknown>,
        ) {
          calls.push({ kind: "ollama", messages, options });
          return reply("|||FOLLOWUPS|||a?|||b?|||c?");
        },
        async sendMessage(options: Record<string, unknown> & { messages: AssistantMessage[] }) {
          calls.push({ kind: "cloud", messages: options.messages, options });
          return reply("raw");
        },
      },
    };
  }

  const request = {
    apiKeys: { openai: "k", anthropic: "", gemini: "", perplexity: "" },
    baseUrl: "http://127.0.0.1:11434",
    model: "m",
    userRequest: "u ".repeat(200),
    assistantResponse: "a ".repeat(400),
  };

  it.each([
    [true, 100, 160, 1024],
    [false, 150, 240, 2048],
  ])(
    "cuts a local exchange with project context %s to %i and %i characters",
    async (hasProjectContext, user, answer, numCtx) => {
      const { chat, calls } = recordingChat();
      const raw = await generateChatFollowUpPrompts(
        { ...request, provider: "ollama", hasProjectContext, contextWindowSize: 32768 },
        chat as never,
      );
      expect(raw).toBe("|||FOLLOWUPS|||a?|||b?|||c?");
      const [system, prompt] = calls[0]!.messages;
      expect(system!.content).toBe(followUpSystemPrompt);
      const lines = prompt!.content.split("\n");
      expect(lines.slice(0, 3)).toEqual(["Generate follow-up questions from this exchange.", "", "USER_MESSAGE:"]);
      expect(lines[3]).toHaveLength(user);
      expect(lines[3]!.endsWith("...")).toBe(true);
      expect(lines[6]).toHaveLength(answer);
      expect(calls[0]!.options.requestOptions).toEqual({
        num_predict: 80,
        temperature: 0.3,
        top_p: 0.9,
        num_ctx: numCtx,
      });
    },
  );

  it("sends a cloud exchange with its own limits and sampling", async () => {
    const { chat, calls } = recordingChat();
    await generateChatFollowUpPrompts({ ...request, provider: "anthropic" }, chat as never);
    const lines = calls[0]!.messages[1]!.content.split("\n");
    expect([lines[3]!.length, lines[6]!.length]).toEqual([220, 360]);
    expect(calls[0]!.options).toMatchObject({
      reasoningLevel: "none",
      temperature: 0.2,
      topP: 0.9,
      verbosityLevel: "low",
      contextWindowSize: 32768,
    });
  });
});
