// The chat client through the real native proxy commands to a fake Ollama on
// loopback: what the server receives and how a streamed reply arrives.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startFakeOllama, type FakeOllama } from "../../../testing/node/fake-ollama.js";
import { useNativeWorkspace } from "../../testing/native-workspace";
import type { AssistantMessage } from "../types/chat";
import { assistantChatService } from "./assistant-chat-service";

const user: AssistantMessage = { id: "u", role: "user", content: "Say hello", createdAt: "2026-01-01T00:00:00.000Z" };
const chunk = (content: string, extra: Record<string, unknown> = {}) => ({
  message: { role: "assistant", content },
  done: false,
  ...extra,
});

async function until(condition: () => boolean, limitMs = 10000): Promise<void> {
  const deadline = Date.now() + limitMs;
  while (!condition()) {
    if (Date.now() > deadline) throw new Error("condition not met in time");
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

describe("chat client through the native Ollama proxy", () => {
  useNativeWorkspace();
  let fake: FakeOllama;
  beforeAll(async () => {
    fake = await startFakeOllama();
  });
  afterAll(() => fake.close());

  it("hands each streamed piece on as it arrives, before the reply is complete", async () => {
    fake.scriptChat([
      chunk("<think>Greet.</think>"),
      chunk("Hello"),
      { gate: true },
      chunk(" world"),
      { message: { role: "assistant", content: "!" }, done: true, prompt_eval_count: 9, eval_count: 3 },
    ]);
    const pieces: string[] = [];
    let settled = false;
    const reply = assistantChatService
      .streamOllamaMessage(`${fake.baseUrl}/`, "fake:1b", [user], {
        onChunk: (piece) => pieces.push(piece),
        idleTimeoutMs: 60000,
      })
      .finally(() => (settled = true));
    await until(() => pieces.length === 2);
    expect(pieces).toEqual(["<think>Greet.</think>", "Hello"]);
    expect(settled).toBe(false);
    fake.release();
    expect(await reply).toMatchObject({
      content: "<think>Greet.</think>Hello world!",
      modelProvider: "ollama",
      tokenUsage: { inputTokens: 9, outputTokens: 3 },
    });
    expect(pieces).toEqual(["<think>Greet.</think>", "Hello", " world", "!"]);
    expect(fake.requests.at(-1)).toMatchObject({
      method: "POST",
      path: "/api/chat",
      body: { model: "fake:1b", stream: true, messages: [{ role: "user", content: "Say hello", images: [] }] },
    });
  });

  it("sends one-shot requests and lists the models", async () => {
    fake.scriptChat([chunk('{"title":'), { message: { content: '"Plan"}' }, done: true, eval_count: 4 }]);
    const reply = await assistantChatService.sendOllamaMessage(fake.baseUrl, "fake:1b", [user], { format: "json" });
    expect(reply).toMatchObject({ content: '{"title":"Plan"}', tokenUsage: { outputTokens: 4 } });
    expect(fake.requests.at(-1)?.body).toMatchObject({ stream: false, format: "json" });
    expect(await assistantChatService.listOllamaModels(fake.baseUrl)).toEqual([
      { name: "fake:1b", size: 1, modifiedAt: "2026-01-01T00:00:00Z" },
    ]);
  });

  it("sends the next requests over the open connection, and connects again once the server closed it", async () => {
    const own = await startFakeOllama();
    try {
      own.scriptChat([{ message: { role: "assistant", content: "Hi" }, done: true }]);
      await assistantChatService.streamOllamaMessage(own.baseUrl, "fake:1b", [user]);
      await assistantChatService.sendOllamaMessage(own.baseUrl, "fake:1b", [user]);
      await assistantChatService.listOllamaModels(own.baseUrl);
      expect(own.connections()).toBe(1);
      own.dropIdleConnections();
      await new Promise((resolve) => setTimeout(resolve, 50));
      const reply = await assistantChatService.sendOllamaMessage(own.baseUrl, "fake:1b", [user]);
      expect(reply.content).toBe("Hi");
      expect(own.connections()).toBe(2);
    } finally {
      await own.close();
    }
  });

  it("passes the proxy's refusal of a non-loopback address through unchanged", async () => {
    await expect(assistantChatService.streamOllamaMessage("http://192.168.1.5:11434", "m", [user])).rejects.toThrow(
      "Ollama base URL must point to localhost.",
    );
  });
});
