// The shared chat client in the real window: a reply streamed by a fake Ollama
// travels through the native proxy's channel into the client piece by piece.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { startFakeOllama } from "../testing/node/fake-ollama.js";
import { launchApp } from "./harness.js";
import { waitUntil } from "./window-tools.js";

const chunk = (content, extra = {}) => ({ message: { role: "assistant", content }, done: false, ...extra });

describe("the chat client in the window", () => {
  let app;
  let fake;
  before(async () => {
    fake = await startFakeOllama();
    app = await launchApp();
  });
  after(async () => {
    await app?.close();
    await fake?.close();
  });

  it("shows a streamed Ollama reply arriving in parts", async () => {
    const { driver } = app;
    fake.scriptChat([
      chunk("<think>Say hi.</think>"),
      chunk("Hello"),
      { gate: true },
      chunk(" from the"),
      chunk(" window"),
      { message: { role: "assistant", content: "." }, done: true, prompt_eval_count: 5, eval_count: 4 },
    ]);
    await driver.executeScript(
      `const state = { pieces: [], reply: null, error: null };
       window.__chatJourney = state;
       const messages = [{ id: "u", role: "user", content: "Hi", createdAt: new Date().toISOString() }];
       window.__TAVORIN_AUTOMATION__.assistantChatService
         .streamOllamaMessage(arguments[0], "fake:1b", messages, { onChunk: (piece) => state.pieces.push(piece), idleTimeoutMs: 60000 })
         .then((reply) => (state.reply = reply), (error) => (state.error = String(error && error.message)));`,
      fake.baseUrl,
    );
    const state = () => driver.executeScript("return window.__chatJourney");
    await waitUntil(async () => (await state()).pieces.length >= 2, 15000);
    const early = await state();
    assert.deepEqual(early.pieces, ["<think>Say hi.</think>", "Hello"]);
    assert.equal(early.reply, null, "the reply must not be complete before the server sends the rest");

    fake.release();
    await waitUntil(async () => {
      const now = await state();
      return now.reply !== null || now.error !== null;
    }, 15000);
    const done = await state();
    assert.equal(done.error, null);
    assert.deepEqual(done.pieces, ["<think>Say hi.</think>", "Hello", " from the", " window", "."]);
    assert.equal(done.reply.content, "<think>Say hi.</think>Hello from the window.");
    assert.deepEqual(done.reply.tokenUsage, { inputTokens: 5, outputTokens: 4 });
    assert.equal(fake.requests.at(-1).body.stream, true);
  });
});
