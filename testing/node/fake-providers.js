// A loopback stand-in for the cloud chat providers, for tests written in
// JavaScript: OpenAI (POST /v1/responses), Anthropic (POST /v1/messages),
// Gemini (POST /v1beta/models/{model}:generateContent) and Perplexity
// (POST /v1/sonar) on one port, with the key checks: GET /v1/models (OpenAI,
// or Anthropic when the request carries its key header) and GET /v1beta/models
// (Gemini). Each route checks its authentication as the
// real service does and answers a realistic reply with reasoning, citations and
// usage; `script(route, { status, body })` replaces a route's reply. Every
// request is recorded with its headers and parsed body.
import { createServer } from "node:http";

const replies = {
  "POST /v1/responses": {
    output: [
      { type: "reasoning", summary: [{ type: "summary_text", text: "Looked at the plan." }, { type: "summary_text", text: "Checked the dates." }] },
      { type: "message", role: "assistant", content: [{ type: "output_text", text: "The plan holds." }] },
    ],
    output_text: "The plan holds.",
    usage: { input_tokens: 12, output_tokens: 5 },
  },
  "POST /v1/messages": {
    content: [{ type: "thinking", thinking: "Weigh the risks." }, { type: "text", text: "Ship on Friday." }],
    usage: { input_tokens: 20, output_tokens: 7 },
  },
  "POST :generateContent": {
    candidates: [{ content: { role: "model", parts: [{ text: "Thinking it over.", thought: true }, { text: "Go ahead." }] } }],
    usageMetadata: { promptTokenCount: 9, candidatesTokenCount: 3 },
  },
  "POST /search": {
    results: [
      { title: "Marina rates rise", url: "https://news.example/rates", content: "Berth prices rose 8% this spring." },
      { title: "Harbor permits", url: "https://news.example/permits", content: "Permits now take six weeks." },
    ],
  },
  "POST /v1/sonar": {
    choices: [{ message: { role: "assistant", content: "Rates rose in May.", reasoning_content: "Read two sources." } }],
    citations: ["https://news.example/a", ["https://news.example/b", "https://news.example/a"]],
    usage: { prompt_tokens: 30, completion_tokens: 6 },
  },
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
    return headers["x-api-key"] === key && headers["anthropic-version"] === "2023-06-01" && headers["anthropic-dangerous-direct-browser-access"] === "true";
  if (route === "POST :generateContent") return headers["x-goog-api-key"] === key;
  return headers.authorization === `Bearer ${key}`;
}

export async function startFakeProviders({ key = "test-key-123" } = {}) {
  const requests = [];
  const scripts = new Map();
  const server = createServer((req, res) => {
    let raw = "";
    req.on("data", (chunk) => (raw += chunk));
    req.on("end", () => {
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
    script(route, reply) {
      scripts.set(route, reply);
    },
    close() {
      server.closeAllConnections?.();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}
