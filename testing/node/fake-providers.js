// A loopback stand-in for the cloud chat providers, for tests written in
// JavaScript: OpenAI (POST /v1/responses), Anthropic (POST /v1/messages),
// Gemini (POST /v1beta/models/{model}:generateContent) and Perplexity
// (POST /v1/sonar) on one port, with the key checks: GET /v1/models (OpenAI,
// or Anthropic when the request carries its key header) and GET /v1beta/models
// (Gemini), and OpenAI's speech-to-text (POST /v1/audio/transcriptions, a
// multipart form). Each route checks its authentication as the
// real service does and answers a realistic reply with reasoning, citations and
// usage; `script(route, { status, body })` replaces a route's reply (an
// upload's parts are still recorded). Every
// request is recorded with its headers and parsed body; an upload's parts go to
// `uploads` in order, and `transcriptionScenario(name)` picks how the
// speech-to-text route answers: "byFormat" (the default: verbose_json or
// diarized_json as the form asks), "verbose", "diarized", "textOnly",
// "refusedKey" (401 with a body), "notJson" or "stall" (nothing at all).
import { createServer } from "node:http";

import { parseMultipartForm } from "./multipart-form.js";

const replies = {
  "POST /v1/responses": {
    output: [
      {
        type: "reasoning",
        summary: [
          { type: "summary_text", text: "Looked at the plan." },
          { type: "summary_text", text: "Checked the dates." },
        ],
      },
      { type: "message", role: "assistant", content: [{ type: "output_text", text: "The plan holds." }] },
    ],
    output_text: "The plan holds.",
    usage: { input_tokens: 12, output_tokens: 5 },
  },
  "POST /v1/messages": {
    content: [
      { type: "thinking", thinking: "Weigh the risks." },
      { type: "text", text: "Ship on Friday." },
    ],
    usage: { input_tokens: 20, output_tokens: 7 },
  },
  "POST :generateContent": {
    candidates: [
      { content: { role: "model", parts: [{ text: "Thinking it over.", thought: true }, { text: "Go ahead." }] } },
    ],
    usageMetadata: { promptTokenCount: 9, candidatesTokenCount: 3 },
  },
  "POST /search": {
    results: [
      { title: "Marina rates rise", url: "https://news.example/rates", content: "Berth prices rose 8% this spring." },
      { title: "Harbor permits", url: "https://news.example/permits", content: "Permits now take six weeks." },
    ],
  },
  "POST /v1/sonar": {
    choices: [
      { message: { role: "assistant", content: "Rates rose in May.", reasoning_content: "Read two sources." } },
    ],
    citations: ["https://news.example/a", ["https://news.example/b", "https://news.example/a"]],
    usage: { prompt_tokens: 30, completion_tokens: 6 },
  },
};

const transcriptions = {
  verbose: {
    task: "transcribe",
    language: "english",
    duration: 2.5,
    text: " Ship it on Friday. ",
    segments: [
      {
        id: 0,
        start: 0,
        end: 1.2,
        text: " Ship it",
        avg_logprob: -0.5,
        no_speech_prob: 0.01,
        words: [
          { word: "Ship", start: 0, end: 0.5 },
          { word: " it", start: 0.5, end: 1.2 },
        ],
      },
      { id: 1, start: 1.2, end: 2.5, text: " on Friday.", avg_logprob: -0.2 },
    ],
  },
  diarized: {
    text: "Hello there. Hi. Bye.",
    duration: 3,
    segments: [
      { id: "seg_0", start: 0, end: 1, text: "Hello there.", speaker: "A" },
      { id: "seg_1", start: 1, end: 2, text: "Hi.", speaker: "B" },
      { id: "seg_2", start: 2, end: 3, text: "Bye.", speaker: "A" },
    ],
  },
  textOnly: { text: "  Hello  " },
};
const transcriptionRefusal = {
  error: { message: "Incorrect API key provided.", type: "invalid_request_error", code: "invalid_api_key" },
};

const modelList = { data: [{ id: "fake-model" }], models: [{ name: "models/fake-model" }] };

function routeOf(method, path) {
  if (method === "POST" && /^\/v1beta\/models\/[^/]+:generateContent$/.test(path)) return "POST :generateContent";
  return `${method} ${path}`;
}

function authorised(route, headers, key) {
  if (route === "GET /v1beta/models") return headers["x-goog-api-key"] === key;
  if (route === "GET /v1/models" && headers["x-api-key"] !== undefined)
    return headers["x-api-key"] === key && headers["anthropic-version"] === "2023-06-01";
  if (route === "POST /v1/messages")
    return (
      headers["x-api-key"] === key &&
      headers["anthropic-version"] === "2023-06-01" &&
      headers["anthropic-dangerous-direct-browser-access"] === "true"
    );
  if (route === "POST :generateContent") return headers["x-goog-api-key"] === key;
  return headers.authorization === `Bearer ${key}`;
}

export async function startFakeProviders({ key = "test-key-123" } = {}) {
  const requests = [];
  const uploads = [];
  const scripts = new Map();
  let scenario = "byFormat";
  const server = createServer((req, res) => {
    const chunks = [];
    req.on("data", (chunk) => chunks.push(chunk));
    req.on("end", () => {
      const bytes = Buffer.concat(chunks);
      const raw = bytes.toString("utf8");
      const path = req.url.split("?")[0];
      const route = routeOf(req.method, path);
      let body = null;
      try {
        body = raw ? JSON.parse(raw) : null;
      } catch {}
      requests.push({ method: req.method, target: req.url, route, headers: req.headers, body });
      const send = (status, value) => {
        res.writeHead(status, { "Content-Type": "application/json" });
        res.end(typeof value === "string" ? value : JSON.stringify(value));
      };
      if (route === "POST /v1/audio/transcriptions") {
        const parts = parseMultipartForm(req.headers["content-type"], bytes);
        if (!parts) return send(400, { error: { message: "Could not parse multipart form." } });
        uploads.push(
          parts.map((p) => ({
            name: p.name,
            fileName: p.fileName,
            contentType: p.contentType,
            size: p.data.length,
            ...(p.fileName === null ? { value: p.data.toString("utf8") } : {}),
          })),
        );
        if (scripts.has(route)) return send(scripts.get(route).status, scripts.get(route).body);
        if (!authorised(route, req.headers, key) || scenario === "refusedKey") return send(401, transcriptionRefusal);
        if (scenario === "stall") return; // the connection stays open and silent until the client gives up
        if (scenario === "notJson") return send(200, "<html>upstream busy</html>");
        const format = parts.find((p) => p.name === "response_format")?.data.toString("utf8");
        const chosen = scenario === "byFormat" ? (format === "diarized_json" ? "diarized" : "verbose") : scenario;
        return send(200, transcriptions[chosen]);
      }
      if (scripts.has(route)) return send(scripts.get(route).status, scripts.get(route).body);
      const known = route in replies || route === "GET /v1/models" || route === "GET /v1beta/models";
      if (!known) return send(404, { error: "no such route" });
      if (!authorised(route, req.headers, key)) return send(401, { error: { message: "Invalid API key." } });
      send(200, replies[route] ?? modelList);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    baseUrl: `http://127.0.0.1:${server.address().port}`,
    key,
    requests,
    uploads,
    transcriptionScenario(name) {
      scenario = name;
    },
    script(route, reply) {
      scripts.set(route, reply);
    },
    close() {
      server.closeAllConnections?.();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}
