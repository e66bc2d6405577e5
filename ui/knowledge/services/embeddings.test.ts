import { afterEach, describe, expect, it, vi } from "vitest";
import { normalizeVectorDatabaseSettings } from "../../data";
import { ScriptedBridge } from "../../testing/scripted-bridge";
import { chunkKnowledgeText } from "./chunking";
import {
  computeEmbedding,
  computeEmbeddings,
  embeddingProviderAnswers,
  fitVector,
  localHashEmbedding,
  resetEmbeddingBackoff,
} from "./embeddings";

const settings = (patch: Record<string, unknown>) => normalizeVectorDatabaseSettings(patch);

describe("chunkKnowledgeText", () => {
  it.each([
    ["empty", "", []],
    ["spaces only", "   \n ", []],
    ["exactly 900", "a".repeat(900), [900]],
  ])("%s", (_name, text, lengths) => {
    expect(chunkKnowledgeText(text).map((chunk) => chunk.length)).toEqual(lengths);
  });

  it("cuts 2,000 characters at 0, 720 and 1,440", () => {
    let seed = 7;
    const text = Array.from({ length: 2000 }, () =>
      String.fromCharCode(97 + ((seed = (seed * 1103515245 + 12345) % 2 ** 31) % 26)),
    ).join("");
    const chunks = chunkKnowledgeText(text);
    expect(chunks.map((chunk) => text.indexOf(chunk))).toEqual([0, 720, 1440]);
    expect(chunks.map((chunk) => chunk.length)).toEqual([900, 900, 560]);
  });
});

describe("local hash embedding", () => {
  it("is zero for the empty text, one slot for two letters, unit length otherwise", () => {
    expect(localHashEmbedding("", 16)).toEqual(new Array(16).fill(0));
    const short = localHashEmbedding("Ab", 64);
    expect(short.filter((value) => value !== 0)).toEqual([1]);
    // "ab" = 97 * 31 + 98
    expect(short[(97 * 31 + 98) % 64]).toBe(1);
    const long = localHashEmbedding("Quarterly roadmap review", 64);
    expect(Math.hypot(...long)).toBeCloseTo(1, 10);
  });

  it("fits provider vectors to the asked length", () => {
    expect(fitVector([1, 2, 3], 2)).toEqual([1, 2]);
    expect(fitVector([1], 3)).toEqual([1, 0, 0]);
  });
});

describe("computeEmbedding", () => {
  let bridge: ScriptedBridge | undefined;
  afterEach(() => {
    bridge?.uninstall();
    resetEmbeddingBackoff();
  });

  it("answers the local embedding for providers without an embedding call and for OpenAI without a key", async () => {
    bridge = new ScriptedBridge().install();
    for (const provider of ["gemini", "anthropic", "perplexity", "openai"]) {
      const result = await computeEmbedding("plan", 32, {}, settings({ embeddingProvider: provider }));
      expect(result).toEqual({ vector: localHashEmbedding("plan", 32), provider: "local", fellBack: false });
    }
    expect(bridge.calls).toEqual([]);
  });

  it("asks OpenAI with the first 8,000 characters and falls back (and backs off) when it fails", async () => {
    bridge = new ScriptedBridge().install();
    bridge.on("request_openai_embeddings", () => ({ data: [{ embedding: [0.5, 0.25] }] }));
    const openai = settings({ embeddingProvider: "openai" });
    const text = "x".repeat(9000);
    expect(await computeEmbedding(text, 3, { openAiApiKey: " k " }, openai)).toEqual({
      vector: [0.5, 0.25, 0],
      provider: "openai",
      fellBack: false,
    });
    expect(bridge.callsOf("request_openai_embeddings")[0]!.args).toEqual({
      apiKey: "k",
      body: { input: "x".repeat(8000), model: "text-embedding-3-small", dimensions: 3 },
    });
    bridge.on("request_openai_embeddings", () => {
      throw new Error("OpenAI embeddings request failed (500 Internal Server Error)");
    });
    const fallback = await computeEmbedding("plan", 16, { openAiApiKey: "k" }, openai);
    expect(fallback).toMatchObject({ provider: "local", fellBack: true });
    await computeEmbedding("plan", 16, { openAiApiKey: "k" }, openai);
    expect(bridge.callsOf("request_openai_embeddings")).toHaveLength(2);
  });

  it("asks Ollama's /api/embed with the chosen model", async () => {
    bridge = new ScriptedBridge().install();
    bridge.on("request_ollama_json", () => ({ embeddings: [[1, 2, 3, 4]] }));
    const result = await computeEmbedding(
      "plan",
      2,
      { ollamaBaseUrl: "" },
      settings({ ollamaEmbeddingModel: " mxbai " }),
    );
    expect(result).toEqual({ vector: [1, 2], provider: "ollama", fellBack: false });
    expect(bridge.callsOf("request_ollama_json")[0]!.args).toMatchObject({
      baseUrl: "http://localhost:11434",
      path: "/api/embed",
      method: "POST",
      body: { model: "mxbai", input: "plan" },
    });
  });
});

describe("computeEmbeddings", () => {
  let bridge: ScriptedBridge | undefined;
  afterEach(() => {
    bridge?.uninstall();
    resetEmbeddingBackoff();
  });

  it("embeds a list of texts in one provider request, in the texts' order", async () => {
    bridge = new ScriptedBridge().install();
    // OpenAI numbers its answers; they need not come in order.
    bridge.on("request_openai_embeddings", () => ({
      data: [
        { index: 1, embedding: [2, 2] },
        { index: 0, embedding: [1, 1] },
      ],
    }));
    bridge.on("request_ollama_json", () => ({
      embeddings: [
        [3, 3],
        [4, 4],
      ],
    }));
    const cases = [
      {
        provider: "openai",
        command: "request_openai_embeddings",
        vectors: [
          [1, 1],
          [2, 2],
        ],
      },
      {
        provider: "ollama",
        command: "request_ollama_json",
        vectors: [
          [3, 3],
          [4, 4],
        ],
      },
    ];
    for (const { provider, command, vectors } of cases) {
      const result = await computeEmbeddings(
        ["a", "b".repeat(9000)],
        2,
        { openAiApiKey: "k" },
        settings({ embeddingProvider: provider }),
      );
      expect(result.map((embedding) => embedding.vector)).toEqual(vectors);
      expect(result.every((embedding) => embedding.provider === provider && !embedding.fellBack)).toBe(true);
      const calls = bridge.callsOf(command);
      expect(calls).toHaveLength(1);
      expect((calls[0]!.args as { body: { input: unknown } }).body.input).toEqual(["a", "b".repeat(8000)]);
    }
  });

  it("falls back for every text when the provider answers fewer vectors than texts", async () => {
    bridge = new ScriptedBridge().install();
    bridge.on("request_ollama_json", () => ({ embeddings: [[3, 3]] }));
    const result = await computeEmbeddings(["a", "b"], 4, {}, settings({}));
    expect(result).toEqual([
      { vector: localHashEmbedding("a", 4), provider: "local", fellBack: true },
      { vector: localHashEmbedding("b", 4), provider: "local", fellBack: true },
    ]);
  });
});

describe("embeddingProviderAnswers", () => {
  let bridge: ScriptedBridge | undefined;
  afterEach(() => {
    bridge?.uninstall();
    resetEmbeddingBackoff();
    vi.useRealTimers();
  });

  it("asks nothing while the provider backs off, then one shared probe a minute later", async () => {
    vi.useFakeTimers({ toFake: ["Date"] });
    bridge = new ScriptedBridge().install();
    let up = false;
    bridge.on("request_ollama_json", () => {
      if (!up) throw "Could not reach Ollama: connection refused";
      return { embeddings: [[1, 2]] };
    });
    const ollama = settings({});
    expect(await computeEmbedding("plan", 2, {}, ollama)).toMatchObject({ provider: "local", fellBack: true });
    expect(await embeddingProviderAnswers(ollama, 2)).toBe(false);
    expect(bridge.callsOf("request_ollama_json")).toHaveLength(1);

    vi.advanceTimersByTime(61_000);
    expect(await Promise.all([embeddingProviderAnswers(ollama, 2), embeddingProviderAnswers(ollama, 2)])).toEqual([
      false,
      false,
    ]);
    expect(bridge.callsOf("request_ollama_json")).toHaveLength(2);
    // The failed probe starts a new backoff.
    expect(await embeddingProviderAnswers(ollama, 2)).toBe(false);
    expect(bridge.callsOf("request_ollama_json")).toHaveLength(2);

    up = true;
    vi.advanceTimersByTime(61_000);
    expect(await embeddingProviderAnswers(ollama, 2)).toBe(true);
    expect(await embeddingProviderAnswers(ollama, 2)).toBe(true);
    expect(bridge.callsOf("request_ollama_json")).toHaveLength(3);
  });

  it("answers true without asking for settings that embed locally", async () => {
    bridge = new ScriptedBridge().install();
    expect(await embeddingProviderAnswers(settings({ embeddingProvider: "gemini" }), 16)).toBe(true);
    expect(await embeddingProviderAnswers(settings({ embeddingProvider: "openai" }), 16, { openAiApiKey: " " })).toBe(
      true,
    );
    expect(bridge.calls).toEqual([]);
  });
});
