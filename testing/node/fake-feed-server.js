// A loopback web server standing in for news publishers: RSS 2.0, RDF and Atom
// documents at paths the test chooses, and publisher pages. Documents can be
// replaced while it runs, so a test can let a feed move on between refreshes.
// With `tls` it speaks HTTPS under a certificate for 127.0.0.1 made for this
// run, whose file the core is told to trust (`caBundle`), as a news
// aggregator's search feeds need.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync } from "node:fs";
import { createServer } from "node:http";
import { createServer as createTlsServer } from "node:https";
import { tmpdir } from "node:os";
import path from "node:path";

const escapeXml = (text) => String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

export function rssDocument(title, items) {
  const body = items
    .map(
      (item) =>
        `<item><title>${escapeXml(item.title)}</title><link>${escapeXml(item.link)}</link>` +
        (item.guid ? `<guid>${escapeXml(item.guid)}</guid>` : "") +
        (item.date ? `<pubDate>${new Date(item.date).toUTCString()}</pubDate>` : "") +
        `<description>${escapeXml(item.summary ?? "")}</description></item>`,
    )
    .join("");
  return (
    `<?xml version="1.0" encoding="UTF-8"?><rss version="2.0"><channel><title>${escapeXml(title)}</title>` +
    `<link>https://publisher.example/</link><description>${escapeXml(title)} news</description>${body}</channel></rss>`
  );
}

export function rdfDocument(title, items) {
  const body = items
    .map(
      (item) =>
        `<item rdf:about="${escapeXml(item.link)}"><title>${escapeXml(item.title)}</title>` +
        `<link>${escapeXml(item.link)}</link>${item.date ? `<dc:date>${new Date(item.date).toISOString()}</dc:date>` : ""}</item>`,
    )
    .join("");
  return (
    `<?xml version="1.0"?><rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#" xmlns="http://purl.org/rss/1.0/" ` +
    `xmlns:dc="http://purl.org/dc/elements/1.1/"><channel rdf:about="x"><title>${escapeXml(title)}</title><link>https://rdf.example/</link>` +
    `</channel>${body}</rdf:RDF>`
  );
}

export function atomDocument(title, entries) {
  const body = entries
    .map(
      (entry) =>
        `<entry><title>${escapeXml(entry.title)}</title><link rel="alternate" href="${escapeXml(entry.link)}"/>` +
        `<id>${escapeXml(entry.guid ?? entry.link)}</id>${entry.date ? `<updated>${new Date(entry.date).toISOString()}</updated>` : ""}` +
        `<author><name>${escapeXml(entry.author ?? "Staff")}</name></author><summary>${escapeXml(entry.summary ?? "")}</summary></entry>`,
    )
    .join("");
  return (
    `<?xml version="1.0" encoding="utf-8"?><feed xmlns="http://www.w3.org/2005/Atom"><title>${escapeXml(title)}</title>` +
    `<link href="https://atom.example/"/>${body}</feed>`
  );
}

function loopbackCertificate() {
  const folder = mkdtempSync(path.join(tmpdir(), "tavorin-feed-tls-"));
  const key = path.join(folder, "key.pem");
  const cert = path.join(folder, "cert.pem");
  execFileSync(
    "openssl",
    [
      "req",
      "-x509",
      "-newkey",
      "rsa:2048",
      "-nodes",
      "-keyout",
      key,
      "-out",
      cert,
      "-days",
      "2",
      "-subj",
      "/CN=127.0.0.1",
      "-addext",
      "subjectAltName=IP:127.0.0.1",
      "-addext",
      "basicConstraints=critical,CA:TRUE",
    ],
    { stdio: "ignore" },
  );
  return { key: readFileSync(key), cert: readFileSync(cert), file: cert };
}

export async function startFakeFeedServer({ tls = false } = {}) {
  const documents = new Map();
  const requests = [];
  const targets = [];
  const certificate = tls ? loopbackCertificate() : null;
  const handle = (request, response) => {
    const path = new URL(request.url ?? "/", "http://127.0.0.1").pathname;
    requests.push(path);
    targets.push(request.url ?? "/");
    const document = documents.get(path);
    if (!document) {
      response.writeHead(404, { "content-type": "text/plain" });
      response.end("not found");
      return;
    }
    response.writeHead(200, { "content-type": document.type });
    response.end(document.body);
  };
  const server = certificate
    ? createTlsServer({ key: certificate.key, cert: certificate.cert }, handle)
    : createServer(handle);
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  const baseUrl = `${tls ? "https" : "http"}://127.0.0.1:${port}`;
  return {
    baseUrl,
    peer: `127.0.0.1:${port}`,
    caBundle: certificate?.file ?? null,
    requests,
    targets,
    serve(path, body, type = "application/xml; charset=utf-8") {
      documents.set(path, { body, type });
      return `${baseUrl}${path}`;
    },
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
