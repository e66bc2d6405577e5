// A loopback HTTPS stand-in for the Hugging Face file host, for window
// journeys: GET /<owner>/<name>/resolve/main/<file> answers a published file
// with its Content-Length, written in pieces with a pause after each, so a
// download shows its progress and can be cancelled midway; a client that goes
// away stops the writing. Every request is recorded with its path and
// User-Agent. Its certificate comes from a throw-away authority (`caBundle`).
import { createServer } from "node:https";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { makeCertificates } from "./fake-release-host.js";

export async function startFakeHuggingFace() {
  const dir = mkdtempSync(path.join(tmpdir(), "tavorin-fake-hf-"));
  makeCertificates(dir);
  const files = new Map();
  const requests = [];
  const server = createServer(
    { key: readFileSync(path.join(dir, "server.key")), cert: readFileSync(path.join(dir, "server.pem")) },
    async (request, response) => {
      const target = new URL(request.url, "https://127.0.0.1").pathname;
      requests.push({ path: target, userAgent: request.headers["user-agent"] ?? "" });
      const file = files.get(target);
      if (!file) {
        response.writeHead(404, { "Content-Type": "text/plain" }).end("Entry not found");
        return;
      }
      let gone = false;
      response.on("close", () => (gone = true));
      response.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": file.bytes.length });
      for (let at = 0; at < file.bytes.length && !gone; at += file.pieceBytes) {
        response.write(file.bytes.subarray(at, at + file.pieceBytes));
        if (file.pauseMs > 0) await new Promise((resolve) => setTimeout(resolve, file.pauseMs));
      }
      response.end();
    },
  );
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    baseUrl: `https://127.0.0.1:${server.address().port}`,
    caBundle: path.join(dir, "ca.pem"),
    requests,
    // Publishes `bytes` as `file` of the repository "owner/name".
    host(repository, file, bytes, { pieceBytes = 256 * 1024, pauseMs = 0 } = {}) {
      files.set(`/${repository}/resolve/main/${file}`, { bytes, pieceBytes, pauseMs });
    },
    close: () =>
      new Promise((resolve) => {
        server.closeAllConnections?.();
        server.close(() => {
          rmSync(dir, { recursive: true, force: true });
          resolve();
        });
      }),
  };
}
