// A loopback HTTPS stand-in for the release host the updater asks, for tests
// written in JavaScript. Its certificate comes from a throw-away authority made
// with the openssl tool (`caBundle` is that authority's PEM); `host(path, body,
// status)` publishes a file; every requested path is recorded. Also here: the
// throw-away minisign key pair and the release archive a journey publishes.
import { execFileSync } from "node:child_process";
import { createServer } from "node:https";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

const openssl = (args) => execFileSync("openssl", args, { stdio: ["ignore", "ignore", "pipe"] });

export function makeCertificates(dir) {
  const p = (name) => path.join(dir, name);
  writeFileSync(p("server.ext"), "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n");
  openssl([
    "req",
    "-x509",
    "-newkey",
    "ec",
    "-pkeyopt",
    "ec_paramgen_curve:prime256v1",
    "-nodes",
    "-keyout",
    p("ca.key"),
    "-out",
    p("ca.pem"),
    "-days",
    "2",
    "-subj",
    "/CN=Tavorin Test CA",
    "-addext",
    "basicConstraints=critical,CA:TRUE",
    "-addext",
    "keyUsage=critical,keyCertSign,cRLSign",
  ]);
  openssl([
    "req",
    "-newkey",
    "ec",
    "-pkeyopt",
    "ec_paramgen_curve:prime256v1",
    "-nodes",
    "-keyout",
    p("server.key"),
    "-out",
    p("server.csr"),
    "-subj",
    "/CN=127.0.0.1",
  ]);
  openssl([
    "x509",
    "-req",
    "-in",
    p("server.csr"),
    "-CA",
    p("ca.pem"),
    "-CAkey",
    p("ca.key"),
    "-CAcreateserial",
    "-out",
    p("server.pem"),
    "-days",
    "2",
    "-extfile",
    p("server.ext"),
  ]);
}

export async function startReleaseHost() {
  const dir = mkdtempSync(path.join(tmpdir(), "tavorin-release-host-"));
  makeCertificates(dir);
  const files = new Map();
  const requests = [];
  const server = createServer(
    { key: readFileSync(path.join(dir, "server.key")), cert: readFileSync(path.join(dir, "server.pem")) },
    (request, response) => {
      const target = new URL(request.url, "https://127.0.0.1").pathname;
      requests.push(target);
      const file = files.get(target);
      if (!file) {
        response.writeHead(404, { "Content-Type": "text/plain" }).end("not found");
        return;
      }
      response.writeHead(file.status, { "Content-Type": file.type, "Content-Length": file.body.length }).end(file.body);
    },
  );
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const baseUrl = `https://127.0.0.1:${server.address().port}`;
  return {
    baseUrl,
    caBundle: path.join(dir, "ca.pem"),
    requests,
    host(target, body, status = 200) {
      const bytes = Buffer.isBuffer(body) ? body : Buffer.from(typeof body === "string" ? body : JSON.stringify(body));
      files.set(target, {
        body: bytes,
        status,
        type: typeof body === "object" && !Buffer.isBuffer(body) ? "application/json" : "application/octet-stream",
      });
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

// A minisign key pair without a password, in `dir`; answers the paths and the
// public key as the build setting carries it (base64 of the key file).
export function makeSigningKey(dir, name = "release") {
  const publicKey = path.join(dir, `${name}.pub`);
  const secretKey = path.join(dir, `${name}.key`);
  execFileSync("minisign", ["-G", "-W", "-f", "-p", publicKey, "-s", secretKey], { stdio: "ignore" });
  return { publicKey, secretKey, setting: readFileSync(publicKey).toString("base64") };
}

// The .minisig text of `file`, signed with the key as a release of `version`:
// its trusted comment names the file and the version.
export function signFile(key, file, version) {
  const comment = `file:${path.basename(file)}\tversion:${version}`;
  execFileSync("minisign", ["-S", "-s", key.secretKey, "-m", file, "-t", comment], {
    stdio: ["ignore", "ignore", "pipe"],
  });
  return readFileSync(`${file}.minisig`, "utf8");
}

// A gzip-compressed tar archive holding `program` as "<folder>/tavorin".
export function makeReleaseArchive(dir, program, folder = "tavorin-release") {
  const staging = path.join(dir, "staging");
  mkdirSync(path.join(staging, folder), { recursive: true });
  writeFileSync(path.join(staging, folder, "tavorin"), program, { mode: 0o755 });
  const archive = path.join(dir, `${folder}.tar.gz`);
  execFileSync("tar", ["-czf", archive, "-C", staging, folder]);
  return archive;
}
