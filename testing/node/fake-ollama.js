// A loopback stand-in for the local Ollama server, for tests written in
// JavaScript (Vitest through the real core, and window journeys).
//
// POST /api/chat plays the scripted reply: NDJSON lines written one at a time,
// where a `{ gate: true }` entry holds the reply open until `release()` is
// called, so a test can watch the first pieces arrive before the rest is sent,
// and a `{ delayMs: n }` entry pauses it, as a model's pace would.
// A one-shot request (`stream` false) gets the scripted pieces joined into one
// reply, unless `answerOneShot(body => content)` answers those itself (the
// follow-up and title requests of the assistant are one-shot). Started with
// `{ embeddings: true }`, POST /api/embed answers one vector per input (a text
// or a list of texts), the same for the same text; otherwise it is not found,
// as on a server without an embedding model. GET /api/tags lists the installed
// models, "fake:1b" until `installModels(names)` changes them. Every request is
// recorded with its parsed body and the time it had arrived whole; connections
// stay open between requests, as Ollama's do.
import { createHash } from "node:crypto";
import { createServer } from "node:http";

const embeddingDimensions = 768;
function embeddingOf(text) {
  const seed = createHash("sha256").update(String(text)).digest();
  return Array.from({ length: embeddingDimensions }, (_, index) => (seed[index % seed.length] - 127.5) / 127.5);
}

export async function startFakeOllama({ embeddings = false } = {}) {
  const requests = [];
  let script = [{ message: { role: "assistant", content: "Hello" }, done: true }];
  let releaseGate = () => {};
  let oneShot = null;
  let gate = Promise.resolve();
  let installed = ["fake:1b"];

  const server = createServer((req, res) => {
    // The request's head has been read: its first bytes are here.
    const firstByteAt = Date.now();
    let raw = "";
    req.on("data", (chunk) => (raw += chunk));
    req.on("end", async () => {
      let body = null;
      try {
        body = raw ? JSON.parse(raw) : null;
      } catch {}
      requests.push({ method: req.method, path: req.url, body, firstByteAt, receivedAt: Date.now() });
      if (req.method === "GET" && req.url === "/api/tags") {
        res.writeHead(200, { "Content-Type": "application/json" });
        res.end(
          JSON.stringify({ models: installed.map((name) => ({ name, size: 1, modified_at: "2026-01-01T00:00:00Z" })) }),
        );
        return;
      }
      if (embeddings && req.method === "POST" && req.url === "/api/embed") {
        const inputs = Array.isArray(body?.input) ? body.input : [body?.input ?? ""];
        res.writeHead(200, { "Content-Type": "application/json" });
        res.end(JSON.stringify({ model: body?.model, embeddings: inputs.map(embeddingOf) }));
        return;
      }
      if (req.method !== "POST" || req.url !== "/api/chat") {
        res.writeHead(404, { "Content-Type": "application/json" });
        res.end(JSON.stringify({ error: "not found" }));
        return;
      }
      if (body && body.stream === false) {
        // One-shot: the scripted pieces as one reply.
        const chunks = script.filter((entry) => !entry.gate);
        const content = oneShot ? oneShot(body) : chunks.map((entry) => entry.message?.content ?? "").join("");
        res.writeHead(200, { "Content-Type": "application/json" });
        res.end(JSON.stringify({ ...chunks.at(-1), message: { role: "assistant", content }, done: true }));
        return;
      }
      res.writeHead(200, { "Content-Type": "application/x-ndjson" });
      res.flushHeaders();
      for (const entry of script) {
        if (entry.gate) await gate;
        else if (entry.delayMs) await new Promise((resolve) => setTimeout(resolve, entry.delayMs));
        else res.write(`${JSON.stringify(entry)}\n`);
      }
      res.end();
    });
  });
  let connections = 0;
  server.on("connection", () => (connections += 1));
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();

  return {
    baseUrl: `http://127.0.0.1:${port}`,
    requests,
    // Replaces the chat reply; entries are chunk objects or { gate: true }.
    scriptChat(entries) {
      script = entries;
      gate = new Promise((resolve) => (releaseGate = resolve));
    },
    release() {
      releaseGate();
    },
    installModels(names) {
      installed = [...names];
    },
    answerOneShot(answer) {
      oneShot = answer;
    },
    // How many connections clients have opened so far.
    connections: () => connections,
    // Closes the connections that wait between requests, as a server's idle limit does.
    dropIdleConnections() {
      server.closeIdleConnections();
    },
    close() {
      releaseGate();
      server.closeAllConnections?.();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}
