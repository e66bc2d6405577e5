// Everything that reads the inside of an uploaded file: text by kind (PDF text
// through pdf.js, loaded on a PDF's first request) and the previews. It runs
// in the document reader's worker, away from the page, and directly where
// there is no worker (the test runner). Requests and answers are plain data,
// so they cross to and from the worker as they are; a text request hands over
// the file itself, whose bytes are then read here rather than on the page.
import mammoth from "mammoth";
import type { DocumentKind } from "../../data";
import { mammothInput, renderDocxPreview, renderOdtPreview } from "./html-previews";
import { extractIWorkPreview } from "./iwork-preview";
import { normalizeSpaces, openZip, readZipText, zipPaths } from "./office-xml";
import { odfParagraphs } from "./odf-text";
import { extractCsvPreview, extractOdsPreview, extractXlsxPreview, sheetPreviewText } from "./sheet-previews";
import { extractOdpPreview, extractPptxPreview, pptxSlidePattern, pptxTexts } from "./slide-previews";
import { checkWordPackage } from "./word-package";

export type DocumentReadRequest =
  | { task: "text"; kind: DocumentKind; file: Blob }
  | { task: "pdf-text"; file: Blob; includePdfPageMarkers?: boolean; maxPdfPages?: number }
  | {
      task:
        | "docx-html"
        | "odt-html"
        | "xlsx-sheets"
        | "ods-sheets"
        | "csv-sheets"
        | "pptx-slides"
        | "odp-slides"
        | "iwork-preview";
      bytes: Uint8Array;
    };

export function scanBinaryStrings(bytes: Uint8Array): string {
  let latin1 = "";
  for (const byte of bytes) latin1 += String.fromCharCode(byte);
  const runs = [...latin1.matchAll(/[A-Za-z0-9][\x20-\x7e]{3,}/g)].map((match) => match[0]);
  const utf16 = new TextDecoder("utf-16le").decode(bytes.subarray(0, bytes.length - (bytes.length % 2)));
  for (const match of utf16.matchAll(/[\p{L}\p{N}][\p{L}\p{N}\s,.;:()\-_/\\'"#&]{3,}/gu)) runs.push(match[0]);
  const kept: string[] = [];
  const seen = new Set<string>();
  for (const run of runs) {
    const text = normalizeSpaces(run);
    if (text.length < 4 || seen.has(text)) continue;
    seen.add(text);
    kept.push(text);
    if (kept.length === 80) break;
  }
  return kept.join("\n");
}

async function odfText(bytes: Uint8Array): Promise<string> {
  const content = await readZipText(await openZip(bytes), "content.xml");
  return content ? normalizeSpaces(odfParagraphs(content).join("\n")) : "";
}

async function pptxText(bytes: Uint8Array): Promise<string> {
  const zip = await openZip(bytes);
  const slides: string[] = [];
  for (const part of zipPaths(zip, pptxSlidePattern)) {
    const xml = await readZipText(zip, part);
    slides.push((xml ? pptxTexts(xml) : []).map((text) => text.replace(/\n/g, " ")).join(" "));
  }
  return normalizeSpaces(slides.join("\n"));
}

async function docxText(bytes: Uint8Array): Promise<string> {
  await checkWordPackage(bytes);
  return normalizeSpaces((await mammoth.extractRawText(mammothInput(bytes))).value);
}

async function textOf(kind: DocumentKind, bytes: Uint8Array): Promise<string> {
  switch (kind) {
    case "docx":
      return docxText(bytes);
    case "odt":
    case "odp":
      return odfText(bytes);
    case "pptx":
      return pptxText(bytes);
    case "xlsx":
      return sheetPreviewText(await extractXlsxPreview(bytes));
    case "ods":
      return sheetPreviewText(await extractOdsPreview(bytes));
    case "csv":
      return sheetPreviewText(await extractCsvPreview(bytes));
    case "txt":
    case "md":
      return normalizeSpaces(new TextDecoder("utf-8").decode(bytes));
    case "doc":
    case "xls":
    case "ppt":
      return scanBinaryStrings(bytes);
    default:
      return "";
  }
}

async function iworkPreview(bytes: Uint8Array): Promise<{ bytes: Uint8Array; type: string } | null> {
  const preview = await extractIWorkPreview(bytes);
  return preview && { bytes: new Uint8Array(await preview.blob.arrayBuffer()), type: preview.blob.type };
}

const bytesOf = async (file: Blob) => new Uint8Array(await file.arrayBuffer());

export async function readDocument(request: DocumentReadRequest): Promise<unknown> {
  switch (request.task) {
    case "text":
      return textOf(request.kind, await bytesOf(request.file));
    // pdf.js is most of the worker's code: it is loaded with the first PDF.
    case "pdf-text":
      return (await import("./pdf-text")).readPdfText(await bytesOf(request.file), request);
    case "docx-html":
      return renderDocxPreview(request.bytes);
    case "odt-html":
      return renderOdtPreview(request.bytes);
    case "xlsx-sheets":
      return extractXlsxPreview(request.bytes);
    case "ods-sheets":
      return extractOdsPreview(request.bytes);
    case "csv-sheets":
      return extractCsvPreview(request.bytes);
    case "pptx-slides":
      return extractPptxPreview(request.bytes);
    case "odp-slides":
      return extractOdpPreview(request.bytes);
    case "iwork-preview":
      return iworkPreview(request.bytes);
  }
}
