// The streamed and one-shot Ollama calls against a scripted bridge that plays
// the proxy's channel messages on fake timers.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ScriptedBridge } from "../../testing/scripted-bridge";
import type { AssistantMessage } from "../types/chat";
import { ollamaSilent, sendOllamaMessage, streamOllamaMessage } from "./ollama-chat";

type Step =
  { at: number; content?: string; raw?: string; done?: boolean; usage?: boolean } | { at: number; error: string };

const user: AssistantMessage = { id: "u", role: "user", content: "Hi", createdAt: "2026-01-01T00:00:00.000Z" };
let bridge: ScriptedBridge;

// Plays the steps on the channel; the command answers after the last one unless
// `hang` keeps it open (a server that never ends the reply).
function playStream(steps: Step[], hang = false) {
  bridge.on("stream_ollama_chat", (_args, context) => {
    return new Promise((resolve, reject) => {
      for (const step of steps) {
        setTimeout(() => {
          if ("error" in step) {
            context.send("onEvent", { type: "error", message: step.error });
            reject(step.error);
            return;
          }
          const line =
            step.raw ??
            JSON.stringify({
              message: { role: "assistant", content: step.content ?? "" },
              done: step.done ?? false,
              ...(step.usage ? { prompt_eval_count: 11, eval_count: 22 } : {}),
            });
          context.send("onEvent", { type: "chunk", line });
        }, step.at);
      }
      if (!hang) {
        const end = Math.max(0, ...steps.map((step) => step.at)) + 1;
        setTimeout(() => {
          context.send("onEvent", { type: "complete" });
          resolve(null);
        }, end);
      }
    });
  });
}

async function run<T>(promise: Promise<T>, advanceMs: number): Promise<{ value?: T; error?: unknown }> {
  const outcome: { value?: T; error?: unknown } = {};
  const settled = promise.then(
    (value) => (outcome.value = value),
    (error: unknown) => (outcome.error = error),
  );
  await vi.advanceTimersByTimeAsync(advanceMs);
  await settled;
  return outcome;
}

beforeEach(() => {
  vi.useFakeTimers();
  bridge = new ScriptedBridge().install();
});

afterEach(() => {
  bridge.uninstall();
  vi.useRealTimers();
});

describe("streamOllamaMessage", () => {
  it("streams pieces to onChunk, sends the streamed body and keeps the last usage", async () => {
    playStream([
      { at: 10, content: "Hel" },
      { at: 20, content: "lo" },
      { at: 30, content: "", done: true, usage: true },
    ]);
    const pieces: string[] = [];
    const outcome = await run(
      streamOllamaMessage(" http://127.0.0.1:11434/ ", "llama3:8b", [user], {
        onChunk: (piece) => pieces.push(piece),
        requestOptions: { num_ctx: 4096 },
      }),
      100,
    );
    expect(pieces).toEqual(["Hel", "lo"]);
    expect(outcome.value).toMatchObject({
      content: "Hello",
      modelId: "llama3:8b",
      modelProvider: "ollama",
      tokenUsage: { inputTokens: 11, outputTokens: 22 },
    });
    expect(bridge.callsOf("stream_ollama_chat")[0]!.args).toMatchObject({
      baseUrl: "http://127.0.0.1:11434",
      body: {
        model: "llama3:8b",
        stream: true,
        messages: [{ role: "user", content: "Hi", images: [] }],
        options: { num_ctx: 4096 },
      },
    });
  });

  it("stays alive past the idle limit while reasoning keeps growing", async () => {
    const steps: Step[] = [{ at: 100, content: "<think>" }];
    for (let i = 1; i <= 6; i += 1) steps.push({ at: 100 + i * 2000, content: ` step ${i}` });
    steps.push({ at: 14500, content: "</think>Answer" }, { at: 14600, content: "", done: true });
    playStream(steps);
    const outcome = await run(streamOllamaMessage("", "m", [user]), 20000);
    expect(outcome.value?.content).toBe("<think> step 1 step 2 step 3 step 4 step 5 step 6</think>Answer");
  });

  it("once answer text has arrived, only the answer's growth counts as progress", async () => {
    const steps: Step[] = [
      { at: 100, content: "Answer." },
      { at: 200, content: "|||FOLLOWUPS|||" },
    ];
    for (let i = 1; i <= 10; i += 1) steps.push({ at: 200 + i * 1000, content: ` Question ${i}?` });
    playStream(steps, true);
    const outcome = await run(streamOllamaMessage("", "m", [user]), 20000);
    // The answer stopped growing at 0.1 s; the first piece read 2.5 s later ends it.
    expect(outcome.value?.content).toBe("Answer.|||FOLLOWUPS||| Question 1? Question 2? Question 3?");
  });

  it("fails with the no-content sentence after 20 s of silence", async () => {
    playStream([], true);
    const outcome = await run(streamOllamaMessage("", "m", [user]), 20100);
    expect((outcome.error as Error).message).toBe(ollamaSilent);
  });

  it("returns the first word when the server stalls after it", async () => {
    playStream([{ at: 50, content: "Hello" }], true);
    const outcome = await run(streamOllamaMessage("", "m", [user]), 3000);
    expect(outcome.value?.content).toBe("Hello");
  });

  it("fails with the message of an error event", async () => {
    playStream([
      { at: 10, content: "par" },
      { at: 20, error: "Ollama did not return a response (HTTP 500 Internal Server Error)." },
    ]);
    const outcome = await run(streamOllamaMessage("", "m", [user]), 100);
    expect((outcome.error as Error).message).toBe("Ollama did not return a response (HTTP 500 Internal Server Error).");
  });

  it("fails with the parse error of a chunk that is not JSON", async () => {
    playStream([
      { at: 10, raw: "{not json" },
      { at: 20, raw: "still not" },
    ]);
    const outcome = await run(streamOllamaMessage("", "m", [user]), 100);
    expect(outcome.error).toBeInstanceOf(SyntaxError);
  });

  it("ends quietly with the text so far when aborted", async () => {
    playStream(
      [
        { at: 10, content: "Partial" },
        { at: 5000, content: " late" },
      ],
      true,
    );
    const controller = new AbortController();
    const pending = streamOllamaMessage("", "m", [user], { signal: controller.signal, idleTimeoutMs: 60000 });
    setTimeout(() => controller.abort(), 100);
    const outcome = await run(pending, 200);
    expect(outcome.value?.content).toBe("Partial");
  });

  it("does not start the command when the signal is already aborted", async () => {
    playStream([{ at: 10, content: "x" }]);
    const controller = new AbortController();
    controller.abort();
    const outcome = await run(streamOllamaMessage("", "m", [user], { signal: controller.signal }), 100);
    expect(outcome.value?.content).toBe("No response returned.");
    expect(bridge.callsOf("stream_ollama_chat")).toEqual([]);
  });

  it("refuses an empty model before any request", async () => {
    await expect(streamOllamaMessage("", " ", [user])).rejects.toThrow(
      "Choose an Ollama model before sending a message.",
    );
    expect(bridge.calls).toEqual([]);
  });
});

describe("sendOllamaMessage", () => {
  it("posts the one-shot body with format and options and keeps reasoning tags", async () => {
    bridge.on("request_ollama_json", () => ({
      message: { content: ' <think>x</think>{"a":1} ' },
      prompt_eval_count: 4,
      eval_count: 5,
    }));
    const reply = await sendOllamaMessage(
      "",
      "m",
      [
        {
          ...user,
          attachments: [
            { id: "i", name: "p", mimeType: "image/png", kind: "image", dataUrl: "data:image/png;base64,QUJD" },
          ],
        },
      ],
      {
        format: "json",
        requestOptions: { num_predict: 160 },
      },
    );
    expect(reply).toMatchObject({
      content: '<think>x</think>{"a":1}',
      tokenUsage: { inputTokens: 4, outputTokens: 5 },
    });
    expect(bridge.callsOf("request_ollama_json")[0]!.args).toEqual({
      baseUrl: "http://127.0.0.1:11434",
      path: "/api/chat",
      method: "POST",
      body: {
        model: "m",
        stream: false,
        messages: [{ role: "user", content: "Hi", images: ["QUJD"] }],
        format: "json",
        options: { num_predict: 160 },
      },
    });
  });

  it("answers No response returned. for a blank reply and discards an answer after abort", async () => {
    bridge.on("request_ollama_json", () => ({ message: { content: "  " } }));
    expect((await sendOllamaMessage("", "m", [user])).content).toBe("No response returned.");
    const controller = new AbortController();
    bridge.on("request_ollama_json", () => {
      controller.abort();
      return { message: { content: "late" } };
    });
    await expect(sendOllamaMessage("", "m", [user], { signal: controller.signal })).rejects.toMatchObject({
      name: "AbortError",
      message: "The request was aborted.",
    });
  });
});
