// A loopback stand-in for the npm registry holding one package version, for the
// tests of the install scripts. Usage:
//   node fake-npm-registry.js NAME VERSION TARBALL LOG
// Serves the package document at /NAME and the tarball at
// /NAME/-/NAME-VERSION.tgz with its real sha512 integrity, appends each request
// line ("GET /path") to LOG, and prints "port=<port> integrity=<sri>" once it
// listens on 127.0.0.1 (a port the system chooses).
import { createHash } from "node:crypto";
import { appendFileSync, readFileSync } from "node:fs";
import { createServer } from "node:http";

const [name, version, tarballPath, log] = process.argv.slice(2);
const tarball = readFileSync(tarballPath);
const integrity = "sha512-" + createHash("sha512").update(tarball).digest("base64");
const shasum = createHash("sha1").update(tarball).digest("hex");
const tarballRoute = `/${name}/-/${name}-${version}.tgz`;

const server = createServer((req, res) => {
  appendFileSync(log, `${req.method} ${req.url}\n`);
  const port = server.address().port;
  if (req.url === `/${name}`) {
    const doc = {
      name,
      "dist-tags": { latest: version },
      versions: {
        [version]: {
          name,
          version,
          bin: { node: "bin/node" },
          dist: { integrity, shasum, tarball: `http://127.0.0.1:${port}${tarballRoute}` },
        },
      },
    };
    res.writeHead(200, { "Content-Type": "application/json" });
    res.end(JSON.stringify(doc));
    return;
  }
  if (req.url === tarballRoute) {
    res.writeHead(200, { "Content-Type": "application/octet-stream", "Content-Length": tarball.length });
    res.end(tarball);
    return;
  }
  res.writeHead(404, { "Content-Type": "application/json" });
  res.end(JSON.stringify({ error: "Not found" }));
});

server.listen(0, "127.0.0.1", () => {
  console.log(`port=${server.address().port} integrity=${integrity}`);
});
