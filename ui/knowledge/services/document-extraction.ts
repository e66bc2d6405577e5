// Uploaded file to plain text and summary, read in the web view. PDF text keeps
// one line per page with page markers when asked; the binary scan of the legacy
// Office formats keeps at most 80 distinct strings.
import mammoth from "mammoth";
import { getDocumentKind } from "./document-kinds";
import { mammothInput } from "./html-previews";
import { pageMarker } from "./knowledge-text";
import { odfParagraphs, openZip, readZipText, zipPaths } from "./office-xml";
import { closePdf, openPdf, pageText } from "./pdf-library";
import { extractCsvPreview, extractOdsPreview, extractXlsxPreview, sheetPreviewText } from "./sheet-previews";
import { pptxSlidePattern, pptxTexts } from "./slide-previews";

export * from "./document-kinds";
export * from "./html-previews";
export * from "./iwork-preview";
export * from "./sheet-previews";
export * from "./slide-previews";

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

export function scanBinaryStrings(bytes: Uint8Array): string {
  let latin1 = "";
  for (const byte of bytes) latin1 += String.fromCharCode(byte);
  const runs = [...latin1.matchAll(/[A-Za-z0-9][\x20-\x7e]{3,}/g)].map((match) => match[0]);
  const utf16 = new TextDecoder("utf-16le").decode(bytes.subarray(0, bytes.length - (bytes.length % 2)));
  for (const match of utf16.matchAll(/[\p{L}\p{N}][\p{L}\p{N}\s,.;:()\-_/\\'"#&]{3,}/gu)) runs.push(match[0]);
  const kept: string[] = [];
  const seen = new Set<string>();
  for (const run of runs) {
    const text = normalize(run);
    if (text.length < 4 || seen.has(text)) continue;
    seen.add(text);
    kept.push(text);
    if (kept.length === 80) break;
  }
  return kept.join("\n");
}

async function odfText(bytes: ArrayBuffer): Promise<string> {
  const content = await readZipText(await openZip(bytes), "content.xml");
  return content ? normalize(odfParagraphs(content).join("\n")) : "";
}

async function pptxText(bytes: ArrayBuffer): Promise<string> {
  const zip = await openZip(bytes);
  const slides: string[] = [];
  for (const part of zipPaths(zip, pptxSlidePattern)) {
    slides.push(pptxTexts((await readZipText(zip, part)) ?? "").map((text) => text.replace(/\n/g, " ")).join(" "));
  }
  return normalize(slides.join("\n"));
}

export async function extractTextFromFile(file: Blob & { name: string }, options: ExtractionOptions = {}): Promise<string> {
  const kind = getDocumentKind(file);
  switch (kind) {
    case "png": case "jpg": case "pages": case "key": case "numbers":
      return "";
    default:
      break;
  }
  const bytes = await file.arrayBuffer();
  switch (kind) {
    case "pdf": return extractPdfText(bytes, options);
    case "docx": return normalize((await mammoth.extractRawText(mammothInput(bytes))).value);
    case "odt": case "odp": return odfText(bytes);
    case "pptx": return pptxText(bytes);
    case "xlsx": return sheetPreviewText(await extractXlsxPreview(bytes));
    case "ods": return sheetPreviewText(await extractOdsPreview(bytes));
    case "csv": return sheetPreviewText(await extractCsvPreview(bytes));
    case "txt": case "md": return normalize(new TextDecoder("utf-8").decode(bytes));
    case "doc": case "xls": case "ppt": return scanBinaryStrings(new Uint8Array(bytes));
  }
  return "";
}

export function summarizeDocumentText(text: string): string {
  const normalized = normalize(text);
  if (!normalized) return "";
  const sentences = normalized.split(/(?<=[.!?])\s+/).filter((piece) => piece.trim() !== "");
  return sentences.slice(0, 3).join(" ").slice(0, 420);
}
