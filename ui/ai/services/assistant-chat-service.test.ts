// Dispatch of the shared chat client: the refusals before any request, what
// each provider's call hands the native command, and how replies come back.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { ScriptedBridge } from "../../testing/scripted-bridge";
import type { ApiKeys, AssistantMessage } from "../types/chat";
import { AssistantChatService, ollamaChatOptions, type SendMessageOptions } from "./assistant-chat-service";

const service = new AssistantChatService();
const keys: ApiKeys = { openai: "sk-open", anthropic: "sk-ant", gemini: "g-key", perplexity: "pplx" };
const user: AssistantMessage = { id: "u", role: "user", content: "Hi", createdAt: "2026-01-01T00:00:00.000Z" };
let bridge: ScriptedBridge;

function options(overrides: Partial<SendMessageOptions>): SendMessageOptions {
  return {
    apiKeys: keys,
    baseUrl: "",
    messages: [user],
    model: "m",
    provider: "openai",
    reasoningLevel: "none",
    ...overrides,
  };
}

beforeEach(() => {
  bridge = new ScriptedBridge().install();
});

afterEach(() => bridge.uninstall());

describe("refusals before any request", () => {
  it.each([
    ["no cloud model", { provider: "openai", model: "" }, "Choose a model before sending a message."],
    ["no provider", { provider: "none" }, "Choose a model before sending a message."],
    ["no Marlux model", { provider: "marlux", model: " " }, "Choose Marlux Engine before sending a message."],
    ["no Ollama model", { provider: "ollama", model: "" }, "Choose an Ollama model before sending a message."],
    [
      "blank OpenAI key",
      { provider: "openai", apiKeys: { ...keys, openai: "  " } },
      "Add a OpenAI API key before sending a message.",
    ],
    [
      "blank Anthropic key",
      { provider: "anthropic", apiKeys: { ...keys, anthropic: "" } },
      "Add a Anthropic API key before sending a message.",
    ],
    [
      "blank Gemini key",
      { provider: "gemini", apiKeys: { ...keys, gemini: "" } },
      "Add a Gemini API key before sending a message.",
    ],
    [
      "blank Perplexity key",
      { provider: "perplexity", apiKeys: { ...keys, perplexity: "" } },
      "Add a Perplexity API key before sending a message.",
    ],
  ] as const)("%s", async (_name, overrides, message) => {
    await expect(service.sendMessage(options(overrides as Partial<SendMessageOptions>))).rejects.toThrow(message);
    expect(bridge.calls).toEqual([]);
  });
});

describe("cloud providers", () => {
  it.each([
    ["openai", "gpt-5.4-mini", undefined],
    ["anthropic", "claude-x", undefined],
    ["gemini", "Gemini 2.5 Flash", "gemini-2.5-flash"],
    ["perplexity", "Sonar Pro", "Sonar Pro"],
  ] as const)("%s hands the command its key, body and model", async (provider, model, commandModel) => {
    bridge.on("request_provider_chat_completion", () => ({}));
    const chunks: string[] = [];
    const reply = await service.sendMessage(
      options({ provider, model, onChunk: (piece) => chunks.push(piece), contextWindowSize: 8192 }),
    );
    const [call] = bridge.callsOf("request_provider_chat_completion");
    expect(call!.args.provider).toBe(provider);
    expect(call!.args.apiKey).toBe(keys[provider]);
    expect(typeof call!.args.body).toBe("object");
    if (commandModel) expect(call!.args.model).toBe(commandModel);
    else expect(call!.args).not.toHaveProperty("model");
    expect(reply).toMatchObject({
      content: "No response returned.",
      modelId: model,
      modelProvider: provider,
      contextWindowSize: 8192,
    });
    expect(chunks).toEqual(["No response returned."]);
  });

  it("passes the native sentence through unchanged", async () => {
    bridge.on("request_provider_chat_completion", () => {
      throw "Provider chat request failed with status 429 Too Many Requests: slow down";
    });
    await expect(service.sendMessage(options({}))).rejects.toThrow(
      "Provider chat request failed with status 429 Too Many Requests: slow down",
    );
  });

  it("fails with the abort error before sending and after an aborted call", async () => {
    const before = new AbortController();
    before.abort();
    await expect(service.sendMessage(options({ signal: before.signal }))).rejects.toMatchObject({
      name: "AbortError",
      message: "The request was aborted.",
    });
    expect(bridge.calls).toEqual([]);
    const during = new AbortController();
    bridge.on("request_provider_chat_completion", () => {
      during.abort();
      return { output_text: "late" };
    });
    await expect(service.sendMessage(options({ signal: during.signal }))).rejects.toMatchObject({ name: "AbortError" });
  });

  it("gives OpenAI the verbosity level and the default context window", async () => {
    bridge.on("request_provider_chat_completion", () => ({ output_text: "Done" }));
    const reply = await service.sendMessage(options({ verbosityLevel: "high" }));
    expect(bridge.callsOf("request_provider_chat_completion")[0]!.args.body).toMatchObject({
      text: { verbosity: "high" },
    });
    expect(reply.contextWindowSize).toBe(32768);
  });
});

describe("Marlux routing", () => {
  it("sends the message records and tuning, and assembles the normalised reply", async () => {
    bridge.on("velomar_marlux_route", () => ({
      content: "Routed",
      citations: ["https://a.example"],
      usage: { inputTokens: 2 },
    }));
    const reply = await service.sendMessage(
      options({ provider: "marlux", model: "marlux-auto", temperature: 0.5, verbosityLevel: "low" }),
    );
    expect(bridge.callsOf("velomar_marlux_route")[0]!.args).toEqual({
      body: { messages: [user], model: "marlux-auto", reasoningLevel: "none", temperature: 0.5, verbosityLevel: "low" },
    });
    expect(reply).toMatchObject({
      content: "Routed",
      modelId: "marlux-auto",
      modelProvider: "marlux",
      citations: ["https://a.example"],
      tokenUsage: { inputTokens: 2, outputTokens: 0 },
    });
  });

  it("fails with the command's sentence while the hosted service is not available", async () => {
    await expect(service.sendMessage(options({ provider: "marlux", model: "marlux-auto" }))).rejects.toThrow(
      "Command velomar_marlux_route not found",
    );
  });
});

describe("Ollama", () => {
  it.each([
    [
      { temperature: 3, topP: -1, contextWindowSize: 4096.6 },
      { temperature: 2, top_p: 0, num_ctx: 4097 },
    ],
    [{ temperature: Number.NaN, contextWindowSize: 0 }, undefined],
    [{}, undefined],
  ])("request options from %j", (input, expected) => {
    expect(ollamaChatOptions(input)).toEqual(expected);
  });

  it("streams through the proxy with the built options and the context window", async () => {
    bridge.on("stream_ollama_chat", (_args, context) => {
      context.send("onEvent", { type: "chunk", line: JSON.stringify({ message: { content: "Local" }, done: true }) });
      context.send("onEvent", { type: "complete" });
      return null;
    });
    const reply = await service.sendMessage(options({ provider: "ollama", model: "qwen3:4b", temperature: 0.7 }));
    expect(bridge.callsOf("stream_ollama_chat")[0]!.args.body).toMatchObject({
      options: { temperature: 0.7, num_ctx: 32768 },
    });
    expect(reply).toMatchObject({ content: "Local", modelProvider: "ollama", contextWindowSize: 32768 });
  });

  it("background tasks use the one-shot call with a short budget", async () => {
    bridge.on("request_ollama_json", () => ({ message: { content: "  Title  " } }));
    const answer = await service.sendBackgroundAgentTask({
      apiKeys: keys,
      baseUrl: "",
      model: "m",
      provider: "ollama",
      systemPrompt: "S",
      userPrompt: "U",
    });
    expect(answer).toBe("Title");
    const body = bridge.callsOf("request_ollama_json")[0]!.args.body as Record<string, unknown>;
    expect(body.options).toEqual({ num_predict: 160, temperature: 0.2 });
    expect(body.messages).toEqual([
      { role: "system", content: "S", images: [] },
      { role: "user", content: "U", images: [] },
    ]);
  });

  it("background tasks on a cloud provider send no reasoning and low verbosity", async () => {
    bridge.on("request_provider_chat_completion", () => ({ output_text: " Short " }));
    const answer = await service.sendBackgroundAgentTask({
      apiKeys: keys,
      baseUrl: "",
      model: "gpt",
      provider: "openai",
      systemPrompt: "S",
      userPrompt: "U",
    });
    expect(answer).toBe("Short");
    const body = bridge.callsOf("request_provider_chat_completion")[0]!.args.body as Record<string, unknown>;
    expect(body).not.toHaveProperty("reasoning");
    expect(body.text).toEqual({ verbosity: "low" });
  });
});
