// Reads a multipart/form-data body as a receiving service does, so the fakes
// can record what a client sent: each part's name, file name (as written in
// its header, escapes and all), content type and bytes, in order.

function parameter(header, key) {
  const match = new RegExp(`(?:^|[;\\s])${key}=(?:"((?:[^"\\\\]|\\\\.)*)"|([^;]*))`, "i").exec(header);
  if (!match) return undefined;
  return match[1] !== undefined ? match[1].replace(/\\(.)/g, "$1") : match[2].trim();
}

// The parts of `body` (a Buffer) under the boundary of `contentType`, or null
// when the type is another or the body is malformed.
export function parseMultipartForm(contentType, body) {
  if (!/^multipart\/form-data/i.test(contentType ?? "")) return null;
  const boundary = parameter(contentType, "boundary");
  if (!boundary) return null;
  const delimiter = Buffer.from(`--${boundary}`);
  const next = Buffer.from(`\r\n--${boundary}`);
  if (!body.subarray(0, delimiter.length).equals(delimiter)) return null;
  const parts = [];
  let at = delimiter.length;
  for (;;) {
    const after = body.subarray(at, at + 2).toString("latin1");
    if (after === "--") return parts;
    if (after !== "\r\n") return null;
    at += 2;
    const headEnd = body.indexOf("\r\n\r\n", at, "latin1");
    if (headEnd < 0) return null;
    const part = { name: "", fileName: null, contentType: null, data: null };
    for (const line of body.subarray(at, headEnd).toString("utf8").split("\r\n")) {
      const colon = line.indexOf(":");
      if (colon < 0) return null;
      const name = line.slice(0, colon).trim().toLowerCase();
      const value = line.slice(colon + 1).trim();
      if (name === "content-disposition") {
        part.name = parameter(value, "name") ?? "";
        part.fileName = parameter(value, "filename") ?? null;
      } else if (name === "content-type") {
        part.contentType = value;
      }
    }
    const end = body.indexOf(next, headEnd + 4);
    if (end < 0) return null;
    part.data = body.subarray(headEnd + 4, end);
    parts.push(part);
    at = end + next.length;
  }
}
