// Reading the zipped office formats: parts found by path and inflated under a
// bound that is counted while inflating, whatever sizes the archive's headers
// declare, so a crafted archive cannot exhaust the page's memory; XML read by
// a streaming parser whose cost grows with the length of the text alone, so a
// part of unclosed tags takes no longer than any other part of its size.
import JSZip from "jszip";
import { SaxesParser } from "saxes";

export const maxZipPartBytes = 64 * 1024 * 1024;
export const maxZipArchiveBytes = 256 * 1024 * 1024;
export const zipPartTooLargeMessage = "This file holds a part that is too large to read.";
export const damagedFileMessage = "This file could not be read because its contents are damaged.";

export function escapeHtml(text: string): string {
  return text
    .replace(/&/g, "&amp;")
    .replace(/</g, "&lt;")
    .replace(/>/g, "&gt;")
    .replace(/"/g, "&quot;")
    .replace(/'/g, "&#39;");
}

export function normalizeSpaces(text: string): string {
  return text.replace(/\s+/g, " ").trim();
}

export function naturalCompare(a: string, b: string): number {
  return a.localeCompare(b, undefined, { numeric: true, sensitivity: "base" });
}

// How much one opened archive has inflated so far, over all its parts.
const inflated = new WeakMap<JSZip, number>();

export async function openZip(bytes: ArrayBuffer | Uint8Array): Promise<JSZip> {
  const zip = await JSZip.loadAsync(bytes);
  inflated.set(zip, 0);
  return zip;
}

interface ChunkStream {
  on(event: "data", listener: (chunk: Uint8Array) => void): ChunkStream;
  on(event: "end", listener: () => void): ChunkStream;
  on(event: "error", listener: (error: Error) => void): ChunkStream;
  resume(): ChunkStream;
  pause(): ChunkStream;
}

// Inflates one part chunk by chunk and stops the moment the part, or the
// archive as a whole, grows past its bound.
function inflateBounded(zip: JSZip, file: JSZip.JSZipObject): Promise<Uint8Array> {
  return new Promise((resolve, reject) => {
    const stream = (file as unknown as { internalStream(type: "uint8array"): ChunkStream }).internalStream(
      "uint8array",
    );
    const chunks: Uint8Array[] = [];
    let size = 0;
    let done = false;
    stream
      .on("data", (chunk) => {
        if (done) return;
        size += chunk.length;
        const total = (inflated.get(zip) ?? 0) + chunk.length;
        inflated.set(zip, total);
        if (size > maxZipPartBytes || total > maxZipArchiveBytes) {
          done = true;
          stream.pause();
          reject(new Error(zipPartTooLargeMessage));
          return;
        }
        chunks.push(chunk);
      })
      .on("error", (error) => {
        if (done) return;
        done = true;
        reject(error);
      })
      .on("end", () => {
        if (done) return;
        done = true;
        const bytes = new Uint8Array(size);
        let at = 0;
        for (const chunk of chunks) {
          bytes.set(chunk, at);
          at += chunk.length;
        }
        resolve(bytes);
      })
      .resume();
  });
}

// What the archive's headers say a part inflates to; only a claim, but an
// honest claim above the bound spares inflating up to it.
function declaredSize(file: JSZip.JSZipObject): number {
  const data = (file as unknown as { _data?: { uncompressedSize?: number } })._data;
  return typeof data?.uncompressedSize === "number" ? data.uncompressedSize : 0;
}

export async function readZipBytes(zip: JSZip, path: string): Promise<Uint8Array | null> {
  const file = zip.file(path);
  if (!file) return null;
  if (declaredSize(file) > maxZipPartBytes) throw new Error(zipPartTooLargeMessage);
  return inflateBounded(zip, file);
}

export async function readZipText(zip: JSZip, path: string): Promise<string | null> {
  const bytes = await readZipBytes(zip, path);
  return bytes ? new TextDecoder("utf-8").decode(bytes) : null;
}

// Paths of the archive's files matching `pattern`, in natural order.
export function zipPaths(zip: JSZip, pattern: RegExp): string[] {
  return Object.values(zip.files)
    .filter((entry) => !entry.dir && pattern.test(entry.name))
    .map((entry) => entry.name)
    .sort(naturalCompare);
}

// What a reader does with the parts of an XML text, in document order. Names
// are written as in the text, prefix included; a self-closing element opens
// and closes. Text arrives with its entities decoded, possibly in pieces.
export interface XmlVisitor {
  open?(name: string, attributes: Readonly<Record<string, string>>): void;
  close?(name: string): void;
  text?(text: string): void;
}

// Thrown by a visitor that has read all it needs; the rest is not parsed.
export class StopReading extends Error {}

// Runs `visitor` over `xml`. Throws `damagedFileMessage` for text that is not
// well-formed XML (unclosed or crossed tags, unknown entities, a document type
// that declares its own entities).
export function readXml(xml: string, visitor: XmlVisitor): void {
  const parser = new SaxesParser({ position: false });
  parser.on("error", () => {
    throw new Error(damagedFileMessage);
  });
  if (visitor.open) parser.on("opentag", (tag) => visitor.open!(tag.name, tag.attributes as Record<string, string>));
  if (visitor.close) parser.on("closetag", (tag) => visitor.close!(tag.name));
  if (visitor.text) {
    const text = (value: string) => visitor.text!(value);
    parser.on("text", text);
    parser.on("cdata", text);
  }
  try {
    parser.write(xml).close();
  } catch (error) {
    if (error instanceof StopReading) return;
    throw error;
  }
}
