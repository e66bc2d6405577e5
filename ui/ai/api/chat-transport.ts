// The native commands behind the chat client: the Ollama proxy (one-shot and
// streamed), the cloud provider command and the hosted routing command.
import { Channel, invoke, invokeChecked, z } from "../../bridge";
import type { CloudProviderId } from "../types/chat";
import { unlessAborted } from "./abort";
import { normalizeMarluxReply, type MarluxReply } from "../services/marlux-reply";

export const defaultOllamaBaseUrl = "http://127.0.0.1:11434";

export function normalizeOllamaBaseUrl(baseUrl: string | undefined): string {
  const trimmed = (baseUrl ?? "").trim().replace(/\/+$/, "");
  return trimmed === "" ? defaultOllamaBaseUrl : trimmed;
}

export interface OllamaModelEntry {
  name: string;
  size: number | null;
  modifiedAt: string | null;
}

const modelEntriesSchema = z.array(
  z.looseObject({ name: z.string(), size: z.nullish(z.number()), modifiedAt: z.nullish(z.string()) }),
);

export async function listOllamaModelEntries(baseUrl: string): Promise<OllamaModelEntry[]> {
  const entries = await invokeChecked(
    "list_ollama_models",
    { baseUrl: normalizeOllamaBaseUrl(baseUrl) },
    modelEntriesSchema,
  );
  return entries.map(({ name, size, modifiedAt }) => ({ name, size: size ?? null, modifiedAt: modifiedAt ?? null }));
}

export interface OllamaJsonRequest {
  baseUrl: string;
  path: string;
  method?: "GET" | "POST";
  body?: unknown;
  signal?: AbortSignal;
}

export function requestOllamaJson<T = unknown>(request: OllamaJsonRequest): Promise<T> {
  return unlessAborted(request.signal, () =>
    invoke<T>("request_ollama_json", {
      baseUrl: normalizeOllamaBaseUrl(request.baseUrl),
      path: request.path,
      method: request.method ?? "POST",
      body: request.body ?? null,
    }),
  );
}

type OllamaStreamEvent = { type: "chunk"; line: string } | { type: "complete" } | { type: "error"; message: string };

export type StreamRead = { kind: "line"; line: string } | { kind: "end" } | { kind: "timeout" };

export interface OllamaChatLineStream {
  // The next line; "end" once the stream has finished; "timeout" when nothing
  // came within the limit. Throws the stream's failure.
  readLine(timeoutMs: number): Promise<StreamRead>;
  // Stops listening. The native request runs on until the server ends it: the
  // proxy has no cancel operation.
  cancel(): void;
  // Waits for the command unless cancelled, then throws a stored failure.
  finalize(): Promise<void>;
}

export function streamOllamaChatLines(request: {
  baseUrl: string;
  body: unknown;
  signal?: AbortSignal;
}): OllamaChatLineStream {
  const inner = new AbortController();
  const queue: string[] = [];
  let finished = false;
  let failure: unknown = null;
  let wake: (() => void) | null = null;
  const notify = () => {
    const waiting = wake;
    wake = null;
    waiting?.();
  };
  const fail = (error: unknown) => {
    if (failure === null) failure = error;
    finished = true;
    notify();
  };
  inner.signal.addEventListener("abort", () => {
    finished = true;
    notify();
  });
  if (request.signal?.aborted) inner.abort();
  else request.signal?.addEventListener("abort", () => inner.abort(), { once: true });

  const channel = new Channel<OllamaStreamEvent>((event) => {
    if (inner.signal.aborted) return;
    if (event.type === "chunk") {
      queue.push(event.line);
      notify();
    } else if (event.type === "complete") {
      finished = true;
      notify();
    } else if (event.type === "error") {
      fail(new Error(event.message));
    }
  });
  const settled: Promise<void> = inner.signal.aborted
    ? Promise.resolve()
    : invoke("stream_ollama_chat", {
        baseUrl: normalizeOllamaBaseUrl(request.baseUrl),
        body: request.body,
        onEvent: channel,
      }).then(
        () => {
          finished = true;
          notify();
        },
        (error: unknown) => {
          if (!inner.signal.aborted) fail(error);
        },
      );

  const readLine = async (timeoutMs: number): Promise<StreamRead> => {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      if (failure !== null && !inner.signal.aborted) throw failure;
      const line = queue.shift();
      if (line !== undefined) return { kind: "line", line };
      if (finished) return { kind: "end" };
      const remaining = deadline - Date.now();
      if (remaining <= 0) return { kind: "timeout" };
      const woken = await new Promise<boolean>((resolve) => {
        const timer = setTimeout(() => {
          wake = null;
          resolve(false);
        }, remaining);
        wake = () => {
          clearTimeout(timer);
          resolve(true);
        };
      });
      if (!woken) return { kind: "timeout" };
    }
  };

  return {
    readLine,
    cancel: () => inner.abort(),
    finalize: async () => {
      if (!inner.signal.aborted) await settled;
      if (failure !== null) throw failure;
    },
  };
}

export interface ProviderChatRequest {
  apiKey: string;
  body: unknown;
  model?: string;
  provider: CloudProviderId;
  signal?: AbortSignal;
}

export function requestProviderChat<T = unknown>(request: ProviderChatRequest): Promise<T> {
  const args: Record<string, unknown> = { apiKey: request.apiKey, body: request.body, provider: request.provider };
  // Only Gemini (model in the URL) and Perplexity (model in the body) take it.
  if (request.provider === "gemini" || request.provider === "perplexity") args.model = request.model ?? null;
  return unlessAborted(request.signal, () => invoke<T>("request_provider_chat_completion", args));
}

// The hosted routing takes no abort signal: it always completes.
export async function routeMarluxChat(body: Record<string, unknown>): Promise<MarluxReply> {
  return normalizeMarluxReply(await invoke("velomar_marlux_route", { body }));
}
