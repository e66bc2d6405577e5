import { afterEach, describe, expect, it, vi } from "vitest";
import type { AssistantMessage } from "../../../ai";
import {
  classificationCacheLimit,
  classifierSystemPrompt,
  classifyChatIntent,
  clearClassificationCache,
  defaultClassificationReasoning,
  parseClassifierReply,
  questionHash,
  type ClassifierChat,
  type ClassifierConfig,
} from "./intent-classifier";
import { intentRules } from "./intent-rules";

const cloud: ClassifierConfig = {
  apiKeys: { openai: "sk-test", anthropic: "", gemini: "", perplexity: "" },
  baseUrl: "",
  model: "gpt-5.4-mini",
  provider: "openai",
};

function countingChat(answer: (call: number) => Promise<string> | string) {
  const calls: { messages: AssistantMessage[]; reasoningLevel: string; contextWindowSize?: number }[] = [];
  const chat: ClassifierChat = {
    async sendMessage(options) {
      calls.push({
        messages: options.messages,
        reasoningLevel: options.reasoningLevel,
        contextWindowSize: options.contextWindowSize,
      });
      const content = await answer(calls.length);
      return { id: "reply", role: "assistant", content, createdAt: "" };
    },
  };
  return { chat, calls };
}

afterEach(() => {
  clearClassificationCache();
  vi.useRealTimers();
});

describe("the keyword rules", () => {
  it.each([
    ["Summarize the project", "summary_request", "high"],
    ["what is the ETA", "timeline_status", "high"],
    ["what are the risks for next week", "risk_assessment", "high"],
    ["Where do we stand?", "status_review", "high"],
    ["Does this align with our north star", "strategy_alignment", "high"],
    ["What should we tackle first", "next_actions", "high"],
    ["Which handoffs are pending", "dependencies", "high"],
    ["What's due soon", "milestones", "high"],
    ["Who is waiting for a review", "owner_waiting", "medium"],
    ["Are we on track", "delivery_health", "high"],
    ["Show me the roadmap", "execution_plan", "high"],
    ["Which option wins", "decision_support", "medium"],
    ["Explain the architecture", "knowledge_lookup", "high"],
    ["What changed since yesterday", "recent_changes", "high"],
    ["What is stuck", "stale_work", "high"],
    ["Any competitor moves", "market_signal", "high"],
    ["How is the velocity", "progress_health", "high"],
    ["What is impeded", "blockers", "high"],
    ["What is most important", "priority_review", "high"],
    ["Is the hypothesis still valid", "assumptions_check", "high"],
    ["tl;dr please", "summary_request", "high"],
    ["Is our capacity enough", "team_resourcing", "medium"],
    ["Tell me about this initiative", "summary_request", "high"],
    ["How is the program", "general_project_chat", "low"],
  ])("%s → %s", async (question, intent, confidence) => {
    const classified = await classifyChatIntent(question, null);
    expect(classified).toMatchObject({
      intent,
      confidence,
      via: "heuristic",
      reasoning: "Matched heuristic intent rule.",
    });
  });

  it("has the twenty-two rules with their sources, knowledge only where listed", async () => {
    expect(intentRules).toHaveLength(22);
    expect((await classifyChatIntent("risk review")).suggestedSources).toEqual({
      planning: ["risks", "assumptions"],
      artifacts: ["blocked", "overdue", "stale_items"],
      insights: ["attention", "progress"],
    });
    expect((await classifyChatIntent("what do we know")).suggestedSources).toEqual({
      knowledge: true,
      planning: ["objective"],
    });
  });

  it("gives a rule's sources as a copy, so a caller's change does not leak into the next send", async () => {
    const first = await classifyChatIntent("risk review");
    first.suggestedSources.planning!.push("milestones");
    expect((await classifyChatIntent("risk review")).suggestedSources.planning).toEqual(["risks", "assumptions"]);
  });

  it("classifies a blank question as empty without a model", async () => {
    const { chat, calls } = countingChat(() => "{}");
    expect(await classifyChatIntent("   ", cloud, chat)).toEqual({
      intent: "empty",
      confidence: "low",
      suggestedSources: {},
      reasoning: "No query text was provided.",
      via: "default",
    });
    expect(calls).toHaveLength(0);
  });
});

describe("the model classifier", () => {
  it("is not asked for a local model: the default classification applies", async () => {
    const { chat, calls } = countingChat(() => "{}");
    const classified = await classifyChatIntent(
      "Tell me everything",
      { ...cloud, provider: "ollama", model: "llama3" },
      chat,
    );
    expect(classified).toMatchObject({
      intent: "general_project_chat",
      via: "default",
      reasoning: defaultClassificationReasoning,
    });
    expect(classified.suggestedSources.knowledge).toBe(true);
    expect(calls).toHaveLength(0);
  });

  it("asks a cloud model once and answers a repeat in any letter case from the cache", async () => {
    const { chat, calls } = countingChat(
      () => '{"intent":"exploration","confidence":"medium","planning":["objective"],"knowledge":true}',
    );
    const first = await classifyChatIntent("Tell me everything", cloud, chat);
    const again = await classifyChatIntent("  TELL ME EVERYTHING ", cloud, chat);
    expect(first).toMatchObject({ intent: "exploration", confidence: "medium", via: "llm" });
    expect(again).toEqual(first);
    expect(calls).toHaveLength(1);
    expect(calls[0]!.messages.map((message) => message.role)).toEqual(["system", "user"]);
    expect(calls[0]!.messages[0]!.content).toBe(classifierSystemPrompt);
    expect(calls[0]!.messages[1]!.content).toBe("Tell me everything");
    expect(calls[0]).toMatchObject({ reasoningLevel: "low", contextWindowSize: 4096 });
  });

  it("falls back to the default for unusable replies and caches none of them", async () => {
    const { chat, calls } = countingChat((call) =>
      call === 1 ? "<think>hmm</think>{}" : call === 2 ? "not json" : "[1, 2]",
    );
    for (let attempt = 0; attempt < 3; attempt += 1) {
      expect((await classifyChatIntent("Tell me everything", cloud, chat)).via).toBe("default");
    }
    expect(calls).toHaveLength(3);
  });

  it("gives up after 3.5 s even when the provider never answers", async () => {
    vi.useFakeTimers();
    const { chat } = countingChat(() => new Promise<string>(() => {}));
    const classified = classifyChatIntent("Tell me everything", cloud, chat);
    await vi.advanceTimersByTimeAsync(3499);
    let settled = false;
    void classified.then(() => (settled = true));
    await Promise.resolve();
    expect(settled).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect((await classified).via).toBe("default");
  });

  it("keeps a bounded cache, dropping the oldest question first", async () => {
    const { chat, calls } = countingChat(() => '{"intent":"x"}');
    for (let index = 0; index <= classificationCacheLimit; index += 1)
      await classifyChatIntent(`question number ${index}`, cloud, chat);
    await classifyChatIntent(`question number ${classificationCacheLimit}`, cloud, chat);
    expect(calls).toHaveLength(classificationCacheLimit + 1);
    await classifyChatIntent("question number 0", cloud, chat);
    expect(calls).toHaveLength(classificationCacheLimit + 2);
  });
});

describe("reading a classifier reply", () => {
  it("reads a fenced reply holding only an intent with empty lists and knowledge off", () => {
    expect(parseClassifierReply('```JSON\n{"intent":" planning_review "}\n```')).toEqual({
      intent: "planning_review",
      confidence: "low",
      suggestedSources: { planning: [], knowledge: false, artifacts: [], insights: [] },
      reasoning: "LLM fallback classification.",
      via: "llm",
    });
  });

  it.each([
    ['{"knowledge":"false"}', false],
    ['{"knowledge":1}', false],
    ['{"knowledge":true}', true],
  ])("reads knowledge from %s as %s", (reply, knowledge) => {
    expect(parseClassifierReply(reply).suggestedSources.knowledge).toBe(knowledge);
  });

  it("keeps text entries of the lists, trimmed, and any given confidence of the three", () => {
    const parsed = parseClassifierReply(
      '{"intent":"","confidence":"high","planning":[" risks ","",3,"custom"],"insights":"news"}',
    );
    expect(parsed).toMatchObject({ intent: "general_project_chat", confidence: "high" });
    expect(parsed.suggestedSources).toMatchObject({ planning: ["risks", "custom"], insights: [] });
  });
});

describe("the question hash", () => {
  it.each([
    ["", "2166136261"],
    ["a", "3826002220"],
    ["tell me everything", String(fnvReference("tell me everything"))],
  ])("hashes %j as FNV-1a", (text, hash) => {
    expect(questionHash(text)).toBe(hash);
  });
});

// An independent reference with BigInt arithmetic.
function fnvReference(text: string): bigint {
  let hash = 2166136261n;
  for (const unit of Array.from({ length: text.length }, (_, index) => text.charCodeAt(index))) {
    hash = ((hash ^ BigInt(unit)) * 16777619n) % 2n ** 32n;
  }
  return hash;
}
