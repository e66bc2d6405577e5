// HTML previews of Word, OpenDocument text and Markdown. The HTML is not safe
// to show as it is: the page passes every preview through `sanitizeHtml`.
// OpenDocument text is escaped before it is wrapped in tags, so markup written
// as text in a document stays text.
import mammoth from "mammoth";
import { marked } from "marked";
import { decodeEntities, escapeHtml, openZip, readZipText } from "./office-xml";

export const noPreviewHtml = "<p>No preview available.</p>";

export function toArrayBuffer(bytes: ArrayBuffer | Uint8Array): ArrayBuffer {
  if (bytes instanceof ArrayBuffer) return bytes;
  return bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer;
}

// mammoth's browser build reads an ArrayBuffer; its Node build (the test
// runner) wants a Buffer.
type NodeBuffer = { from(bytes: ArrayBuffer): unknown };
export function mammothInput(bytes: ArrayBuffer | Uint8Array): { arrayBuffer: ArrayBuffer } {
  const buffer = (globalThis as { Buffer?: NodeBuffer }).Buffer;
  const arrayBuffer = toArrayBuffer(bytes);
  return (buffer ? { buffer: buffer.from(arrayBuffer), arrayBuffer } : { arrayBuffer }) as { arrayBuffer: ArrayBuffer };
}

export async function renderDocxPreview(bytes: ArrayBuffer | Uint8Array): Promise<string> {
  const { value } = await mammoth.convertToHtml(mammothInput(bytes));
  return value.trim() ? value : noPreviewHtml;
}

export async function renderOdtPreview(bytes: ArrayBuffer | Uint8Array): Promise<string> {
  const zip = await openZip(bytes);
  const content = await readZipText(zip, "content.xml");
  if (!content) return noPreviewHtml;
  const blocks: string[] = [];
  for (const match of content.matchAll(/<text:(h|p)(\s[^>]*?)?(?:\/>|>([\s\S]*?)<\/text:\1>)/g)) {
    const text = decodeEntities(
      (match[3] ?? "").replace(/<text:line-break\s*\/>/g, "\n").replace(/<\/?text:span[^>]*>/g, "").replace(/<[^>]+>/g, ""),
    );
    if (!text.trim()) continue;
    const inner = escapeHtml(text).replace(/\n/g, "<br />");
    if (match[1] === "h") {
      const level = Math.min(6, Math.max(1, Number(/text:outline-level="(\d+)"/.exec(match[2] ?? "")?.[1] ?? 1) || 1));
      blocks.push(`<h${level}>${inner}</h${level}>`);
    } else blocks.push(`<p>${inner}</p>`);
  }
  return blocks.length ? blocks.join("") : noPreviewHtml;
}

export function renderMarkdownPreview(text: string): string {
  return marked.parse(text.trim() ? text : "_Nothing to preview yet._", { async: false, gfm: true, breaks: true });
}
