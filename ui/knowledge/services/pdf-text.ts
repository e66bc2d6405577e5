// An uploaded PDF's text, read in the document reader's worker (in place where
// there is no worker). pdf.js runs its parser on this same thread through its
// in-thread handler: every page's request and answer stays inside the worker,
// so the page's thread neither carries 2 messages a page nor delays them when
// it is busy, and the parser's code, kept warm in the reader's idle worker
// between uploads, is not loaded and compiled again for every document.
import "./promise-with-resolvers";
import * as pdfjs from "pdfjs-dist/legacy/build/pdf.mjs";
// The parser's module puts its handler on `globalThis.pdfjsWorker`, where the
// API above finds it and talks to it in this thread. Loaded in a worker it also
// greets the worker's port with a message of its own, which the page's side of
// the reader passes over (it takes only the reader's answers).
import "pdfjs-dist/legacy/build/pdf.worker.mjs";
import { pageMarker } from "./knowledge-text";
import { pageTextOf } from "./pdf-page-text";

export interface PdfTextOptions {
  includePdfPageMarkers?: boolean;
  maxPdfPages?: number;
}

const normalize = (text: string) => text.replace(/\s+/g, " ").trim();

export async function readPdfText(bytes: Uint8Array, options: PdfTextOptions = {}): Promise<string> {
  // Its warnings (the in-thread handler, fonts it has no file for) are expected here.
  const task = pdfjs.getDocument({ data: bytes, verbosity: pdfjs.VerbosityLevel.ERRORS });
  try {
    const document = await task.promise;
    const limit = typeof options.maxPdfPages === "number" && options.maxPdfPages > 0 ? options.maxPdfPages : Infinity;
    const count = Math.min(document.numPages, limit);
    const pages: string[] = [];
    for (let number = 1; number <= count; number += 1) {
      const page = await document.getPage(number);
      const text = pageTextOf((await page.getTextContent()).items);
      page.cleanup();
      if (!text) continue;
      pages.push(options.includePdfPageMarkers ? `${pageMarker(number)}${text}` : text);
    }
    return options.includePdfPageMarkers ? pages.join("\n") : normalize(pages.join("\n"));
  } finally {
    await task.destroy();
  }
}
