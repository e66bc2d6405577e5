// The chat client through the real native provider command to fake providers on
// loopback: the request each provider receives and the message each reply
// becomes.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startFakeProviders, type FakeProviders } from "../../../testing/node/fake-providers.js";
import { NativeTestBridge } from "../../testing/native-test-bridge";
import type { ApiKeys, AssistantMessage, CloudProviderId } from "../types/chat";
import { assistantChatService } from "./assistant-chat-service";

const messages: AssistantMessage[] = [
  { id: "s", role: "system", content: "Be brief.", createdAt: "2026-01-01T00:00:00.000Z" },
  { id: "u", role: "user", content: "Does the plan hold?", createdAt: "2026-01-01T00:00:00.000Z" },
];

describe("cloud chat through the native provider command", () => {
  let fake: FakeProviders;
  let bridge: NativeTestBridge;
  let keys: ApiKeys;
  beforeAll(async () => {
    fake = await startFakeProviders();
    keys = { openai: fake.key, anthropic: fake.key, gemini: fake.key, perplexity: fake.key };
    const env = Object.fromEntries(
      ["OPENAI", "ANTHROPIC", "GEMINI", "PERPLEXITY"].map((name) => [`TAVORIN_${name}_BASE_URL`, fake.baseUrl]),
    );
    bridge = (await NativeTestBridge.start({ env })).install();
  });
  afterAll(async () => {
    await bridge?.stop();
    await fake?.close();
  });

  it.each([
    [
      "openai",
      "gpt-5.4-mini",
      "/v1/responses",
      "<reasoning>Looked at the plan.\n\nChecked the dates.</reasoning>\n\nThe plan holds.",
      { inputTokens: 12, outputTokens: 5 },
    ],
    [
      "anthropic",
      "claude-sonnet-4",
      "/v1/messages",
      "<thinking>Weigh the risks.</thinking>\n\nShip on Friday.",
      { inputTokens: 20, outputTokens: 7 },
    ],
    [
      "gemini",
      "Gemini 2.5 Pro",
      "/v1beta/models/gemini-2.5-pro:generateContent",
      "<thinking>Thinking it over.</thinking>\n\nGo ahead.",
      { inputTokens: 9, outputTokens: 3 },
    ],
    [
      "perplexity",
      "Sonar Pro",
      "/v1/sonar",
      "<think>Read two sources.</think>\n\nRates rose in May.",
      { inputTokens: 30, outputTokens: 6 },
    ],
  ] as const)("%s", async (provider: CloudProviderId, model, target, content, tokenUsage) => {
    const reply = await assistantChatService.sendMessage({
      apiKeys: keys,
      baseUrl: "",
      messages,
      model,
      provider,
      reasoningLevel: "high",
    });
    expect(reply).toMatchObject({ content, tokenUsage, modelId: model, modelProvider: provider });
    const sent = fake.requests.at(-1)!;
    expect(sent.target).toBe(target);
    expect(JSON.stringify(sent.body)).toContain("Does the plan hold?");
    if (provider === "perplexity") {
      expect(sent.body).toMatchObject({ model: "sonar-pro", reasoning_effort: "high" });
      expect(reply.citations).toEqual(["https://news.example/a", "https://news.example/b"]);
    }
  });

  it("shows the provider's refusal in the native sentence", async () => {
    fake.script("POST /v1/responses", { status: 429, body: { error: { message: "Rate limit reached" } } });
    await expect(
      assistantChatService.sendMessage({
        apiKeys: keys,
        baseUrl: "",
        messages,
        model: "gpt",
        provider: "openai",
        reasoningLevel: "none",
      }),
    ).rejects.toThrow(
      'Provider chat request failed with status 429 Too Many Requests: {"error":{"message":"Rate limit reached"}}',
    );
  });

  it("passes a wrong key to the provider and reports its answer", async () => {
    await expect(
      assistantChatService.sendMessage({
        apiKeys: { ...keys, anthropic: "wrong" },
        baseUrl: "",
        messages,
        model: "claude",
        provider: "anthropic",
        reasoningLevel: "none",
      }),
    ).rejects.toThrow(/^Provider chat request failed with status 401 Unauthorized: /);
  });
});
