// Reading the zipped office formats: parts found by path, XML read with regular
// expressions. A part whose declared size is absurd is refused before it is
// inflated, so a crafted archive cannot exhaust the page's memory.
import JSZip from "jszip";

export const maxZipPartBytes = 64 * 1024 * 1024;
export const zipPartTooLargeMessage = "This file holds a part that is too large to read.";

export function decodeEntities(text: string): string {
  return text
    .replace(/&amp;/g, "&")
    .replace(/&lt;/g, "<")
    .replace(/&gt;/g, ">")
    .replace(/&quot;/g, '"')
    .replace(/&#39;/g, "'");
}

export function escapeHtml(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;").replace(/'/g, "&#39;");
}

export function normalizeSpaces(text: string): string {
  return text.replace(/\s+/g, " ").trim();
}

export function naturalCompare(a: string, b: string): number {
  return a.localeCompare(b, undefined, { numeric: true, sensitivity: "base" });
}

export async function openZip(bytes: ArrayBuffer | Uint8Array): Promise<JSZip> {
  return JSZip.loadAsync(bytes);
}

function declaredSize(file: JSZip.JSZipObject): number {
  const data = (file as unknown as { _data?: { uncompressedSize?: number } })._data;
  return typeof data?.uncompressedSize === "number" ? data.uncompressedSize : 0;
}

export async function readZipText(zip: JSZip, path: string): Promise<string | null> {
  const file = zip.file(path);
  if (!file) return null;
  if (declaredSize(file) > maxZipPartBytes) throw new Error(zipPartTooLargeMessage);
  return file.async("string");
}

export async function readZipBytes(zip: JSZip, path: string): Promise<Uint8Array | null> {
  const file = zip.file(path);
  if (!file) return null;
  if (declaredSize(file) > maxZipPartBytes) throw new Error(zipPartTooLargeMessage);
  return file.async("uint8array");
}

// Paths of the archive's files matching `pattern`, in natural order.
export function zipPaths(zip: JSZip, pattern: RegExp): string[] {
  return Object.values(zip.files)
    .filter((entry) => !entry.dir && pattern.test(entry.name))
    .map((entry) => entry.name)
    .sort(naturalCompare);
}

// The elements `tag` of an XML text: their attribute text and inner XML.
// Self-closing elements have an empty body.
export function elements(xml: string, tag: string): { attributes: string; body: string }[] {
  const name = tag.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  const pattern = new RegExp(`<${name}(\\s[^>]*?)?(?:/>|>([\\s\\S]*?)</${name}>)`, "g");
  return [...xml.matchAll(pattern)].map((match) => ({ attributes: match[1] ?? "", body: match[2] ?? "" }));
}

export function attribute(attributes: string, name: string): string | null {
  const escaped = name.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  const match = new RegExp(`(?:^|\\s)${escaped}="([^"]*)"`).exec(attributes);
  return match ? match[1]! : null;
}

// The text of an OpenDocument paragraph's inner XML: line-break elements become
// line breaks, every other tag a space.
export function odfInlineText(inner: string): string {
  return normalizeSpaces(decodeEntities(inner.replace(/<text:line-break\s*\/>/g, "\n").replace(/<[^>]+>/g, " ")));
}

// The paragraph texts (text:p and text:h, in document order) of an XML text.
export function odfParagraphs(xml: string): string[] {
  const texts: string[] = [];
  for (const match of xml.matchAll(/<text:(p|h)(\s[^>]*?)?(?:\/>|>([\s\S]*?)<\/text:\1>)/g)) {
    const text = odfInlineText(match[3] ?? "");
    if (text) texts.push(text);
  }
  return texts;
}
