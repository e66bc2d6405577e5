// Uploaded file to plain text and summary, and the previews of the knowledge
// page. PDF text keeps one line per page with page markers when asked (pdf.js
// parses in its own worker); every other kind is read by the document reader,
// off the page's thread and under its time and size bounds.
import type { DocumentKind } from "../../data";
import { getDocumentKind } from "./document-kinds";
import { readDocumentOffThread } from "./document-reader";
import type { IWorkPreview } from "./iwork-preview";
import { pageMarker } from "./knowledge-text";
import { closePdf, openPdf, pageText } from "./pdf-library";
import type { SheetPreview } from "./sheet-previews";
import type { SlidePreview } from "./slide-previews";

export * from "./document-kinds";
export { readTimeoutMessage } from "./document-reader";
export { noPreviewHtml, renderMarkdownPreview } from "./markdown-html";
export type { IWorkPreview } from "./iwork-preview";
export type { SheetPreview } from "./sheet-previews";
export type { SlidePreview } from "./slide-previews";

export interface ExtractionOptions {
  includePdfPageMarkers?: boolean;
  maxPdfPages?: number;
}

const normalize = (text: string) => text.replace(/\s+/g, " ").trim();

export async function extractPdfText(bytes: ArrayBuffer | Uint8Array, options: ExtractionOptions = {}): Promise<string> {
  const document = await openPdf(bytes);
  try {
    const limit = typeof options.maxPdfPages === "number" && options.maxPdfPages > 0 ? options.maxPdfPages : Infinity;
    const count = Math.min(document.numPages, limit);
    const pages: string[] = [];
    for (let page = 1; page <= count; page += 1) {
      const text = await pageText(document, page);
      if (!text) continue;
      pages.push(options.includePdfPageMarkers ? `${pageMarker(page)}${text}` : text);
    }
    return options.includePdfPageMarkers ? pages.join("\n") : normalize(pages.join("\n"));
  } finally {
    await closePdf(document);
  }
}

const asBytes = (bytes: ArrayBuffer | Uint8Array) => (bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes));

export async function extractTextFromFile(file: Blob & { name: string }, options: ExtractionOptions = {}): Promise<string> {
  const kind: DocumentKind = getDocumentKind(file);
  switch (kind) {
    case "png": case "jpg": case "pages": case "key": case "numbers":
      return "";
    case "pdf":
      return extractPdfText(await file.arrayBuffer(), options);
    default:
      return readDocumentOffThread<string>({ task: "text", kind, bytes: new Uint8Array(await file.arrayBuffer()) });
  }
}

export const renderDocxPreview = (bytes: ArrayBuffer | Uint8Array) =>
  readDocumentOffThread<string>({ task: "docx-html", bytes: asBytes(bytes) });
export const renderOdtPreview = (bytes: ArrayBuffer | Uint8Array) =>
  readDocumentOffThread<string>({ task: "odt-html", bytes: asBytes(bytes) });
export const extractXlsxPreview = (bytes: ArrayBuffer | Uint8Array) =>
  readDocumentOffThread<SheetPreview[]>({ task: "xlsx-sheets", bytes: asBytes(bytes) });
export const extractOdsPreview = (bytes: ArrayBuffer | Uint8Array) =>
  readDocumentOffThread<SheetPreview[]>({ task: "ods-sheets", bytes: asBytes(bytes) });
export const extractCsvPreview = (bytes: ArrayBuffer | Uint8Array) =>
  readDocumentOffThread<SheetPreview[]>({ task: "csv-sheets", bytes: asBytes(bytes) });
export const extractPptxPreview = (bytes: ArrayBuffer | Uint8Array) =>
  readDocumentOffThread<SlidePreview[]>({ task: "pptx-slides", bytes: asBytes(bytes) });
export const extractOdpPreview = (bytes: ArrayBuffer | Uint8Array) =>
  readDocumentOffThread<SlidePreview[]>({ task: "odp-slides", bytes: asBytes(bytes) });

export async function extractIWorkPreview(bytes: ArrayBuffer | Uint8Array): Promise<IWorkPreview | null> {
  const found = await readDocumentOffThread<{ bytes: Uint8Array; type: string } | null>({ task: "iwork-preview", bytes: asBytes(bytes) });
  if (!found) return null;
  return { blob: new Blob([found.bytes as Uint8Array<ArrayBuffer>], { type: found.type }), kind: found.type === "application/pdf" ? "pdf" : "image" };
}

export function summarizeDocumentText(text: string): string {
  const normalized = normalize(text);
  if (!normalized) return "";
  const sentences = normalized.split(/(?<=[.!?])\s+/).filter((piece) => piece.trim() !== "");
  return sentences.slice(0, 3).join(" ").slice(0, 420);
}
