// The one place pdf.js is loaded and configured: the build that runs in this
// web view, with its worker served from the app's own origin. This release of
// pdf.js never evaluates code built from a file (fonts are drawn by path, the
// font-matrix fault of older releases is fixed), so no eval switch is needed.
import "./promise-with-resolvers";
import * as pdfjs from "pdfjs-dist/legacy/build/pdf.mjs";
import { pageTextOf } from "./pdf-page-text";

let configured = false;

async function configure(): Promise<void> {
  if (configured) return;
  configured = true;
  if (typeof window !== "undefined" && typeof Worker !== "undefined") {
    const worker = await import("pdfjs-dist/legacy/build/pdf.worker.min.mjs?url");
    pdfjs.GlobalWorkerOptions.workerSrc = worker.default;
  }
}

export type PdfDocument = Awaited<ReturnType<typeof pdfjs.getDocument>["promise"]>;

export async function openPdf(bytes: ArrayBuffer | Uint8Array): Promise<PdfDocument> {
  await configure();
  const data = bytes instanceof Uint8Array ? bytes.slice() : new Uint8Array(bytes.slice(0));
  return pdfjs.getDocument({ data }).promise;
}

export async function pageText(document: PdfDocument, pageNumber: number): Promise<string> {
  const page = await document.getPage(pageNumber);
  const content = await page.getTextContent();
  page.cleanup();
  return pageTextOf(content.items);
}

export async function closePdf(document: PdfDocument): Promise<void> {
  await document.loadingTask.destroy();
}

export { pdfjs };
