// HTML previews of Word and OpenDocument text. The HTML is not safe to show as
// it is: the page passes every preview through `sanitizeHtml`.
// OpenDocument text is escaped before it is wrapped in tags, so markup written
// as text in a document stays text.
import mammoth from "mammoth";
import { noPreviewHtml } from "./markdown-html";
import { escapeHtml, openZip, readXml, readZipText } from "./office-xml";
import { isOdfParagraph } from "./odf-text";
import { checkWordPackage } from "./word-package";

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
  await checkWordPackage(bytes);
  const { value } = await mammoth.convertToHtml(mammothInput(bytes));
  return value.trim() ? value : noPreviewHtml;
}

// The headings and paragraphs of OpenDocument text: every tag inside one is
// dropped, a line break becomes a line break; a heading's level is its
// `text:outline-level` clamped to 1..6.
function odtBlocks(xml: string): string[] {
  const blocks: string[] = [];
  let depth = 0;
  let text = "";
  let level = 0;
  readXml(xml, {
    open(name, attributes) {
      if (depth > 0) {
        depth += 1;
        if (name === "text:line-break") text += "\n";
      } else if (isOdfParagraph(name)) {
        depth = 1;
        text = "";
        level = name === "text:h" ? Math.min(6, Math.max(1, Number(attributes["text:outline-level"] ?? 1) || 1)) : 0;
      }
    },
    close() {
      if (depth === 0) return;
      depth -= 1;
      if (depth > 0 || !text.trim()) return;
      const inner = escapeHtml(text).replace(/\n/g, "<br />");
      blocks.push(level ? `<h${level}>${inner}</h${level}>` : `<p>${inner}</p>`);
    },
    text(value) {
      if (depth > 0) text += value;
    },
  });
  return blocks;
}

export async function renderOdtPreview(bytes: ArrayBuffer | Uint8Array): Promise<string> {
  const zip = await openZip(bytes);
  const content = await readZipText(zip, "content.xml");
  const blocks = content ? odtBlocks(content) : [];
  return blocks.length ? blocks.join("") : noPreviewHtml;
}
