// Uploaded file to plain text and summary, and the previews of the knowledge
// page. Every kind is read by the document reader, off the page's thread and
// under its time bound; PDF text keeps one line per page with page markers
// when asked.
import type { DocumentKind } from "../../data";
import { getDocumentKind } from "./document-kinds";
import { readDocumentOffThread, readTimeoutMs } from "./document-reader";
import type { IWorkPreview } from "./iwork-preview";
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

// A PDF of hundreds of pages on a busy machine may take a while; its bound is
// there for one that never ends.
const pdfReadTimeoutMs = 6 * readTimeoutMs;

const asBytes = (bytes: ArrayBuffer | Uint8Array) => (bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes));

// The file itself goes to the reader, which reads its bytes off the page's thread.
export async function extractTextFromFile(
  file: Blob & { name: string },
  options: ExtractionOptions = {},
): Promise<string> {
  const kind: DocumentKind = getDocumentKind(file);
  switch (kind) {
    case "png":
    case "jpg":
    case "pages":
    case "key":
    case "numbers":
      return "";
    case "pdf":
      return readDocumentOffThread<string>({ task: "pdf-text", file, ...options }, pdfReadTimeoutMs);
    default:
      return readDocumentOffThread<string>({ task: "text", kind, file });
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
  const found = await readDocumentOffThread<{ bytes: Uint8Array; type: string } | null>({
    task: "iwork-preview",
    bytes: asBytes(bytes),
  });
  if (!found) return null;
  return {
    blob: new Blob([found.bytes as Uint8Array<ArrayBuffer>], { type: found.type }),
    kind: found.type === "application/pdf" ? "pdf" : "image",
  };
}

export function summarizeDocumentText(text: string): string {
  const normalized = normalize(text);
  if (!normalized) return "";
  const sentences = normalized.split(/(?<=[.!?])\s+/).filter((piece) => piece.trim() !== "");
  return sentences.slice(0, 3).join(" ").slice(0, 420);
}
