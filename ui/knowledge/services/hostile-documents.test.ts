// Files built to hurt the readers. Each used to hold the page for a long time
// or take gigabytes before an answer: unclosed tags met regular expressions
// whose cost grew with the square of the part, Word files went to mammoth
// unchecked, and a part's inflated size was taken from the zip's headers.
import { afterEach, describe, expect, it, vi } from "vitest";
import { lyingSizeXlsx, manyParagraphsDocx, unclosedTagsDocument } from "../../../testing/node/hostile-documents.js";
import { readTimeoutMessage } from "./document-reader";
import {
  extractOdpPreview,
  extractOdsPreview,
  extractPptxPreview,
  extractTextFromFile,
  extractXlsxPreview,
  renderDocxPreview,
  renderOdtPreview,
} from "./document-extraction";
import { damagedFileMessage, zipPartTooLargeMessage } from "./office-xml";
import { wordFileTooLargeMessage } from "./word-package";

const asFile = ({ name, bytes }: { name: string; bytes: Buffer }) => new File([new Uint8Array(bytes)], name);

describe("hostile office files", () => {
  // The Word file's tags stay below its element bound, so its damage is what refuses it.
  it.each([
    ["xlsx", 120_000, extractXlsxPreview],
    ["pptx", 120_000, extractPptxPreview],
    ["odt", 120_000, renderOdtPreview],
    ["ods", 120_000, extractOdsPreview],
    ["odp", 120_000, extractOdpPreview],
    ["docx", 60_000, renderDocxPreview],
  ] as const)(
    "a %s of %i unclosed tags is refused as damaged, as text and as preview",
    async (kind, count, preview) => {
      const document = unclosedTagsDocument(kind, count);
      await expect(extractTextFromFile(asFile(document))).rejects.toThrow(damagedFileMessage);
      await expect(preview(new Uint8Array(document.bytes))).rejects.toThrow(damagedFileMessage);
    },
  );

  it("a Word file of 400,000 paragraphs is refused before mammoth builds it", async () => {
    const document = manyParagraphsDocx();
    expect(document.bytes.length).toBeLessThan(64 * 1024);
    await expect(extractTextFromFile(asFile(document))).rejects.toThrow(wordFileTooLargeMessage);
    await expect(renderDocxPreview(new Uint8Array(document.bytes))).rejects.toThrow(wordFileTooLargeMessage);
  });

  it("a part that inflates past the bound is refused whatever size its headers declare", async () => {
    const document = lyingSizeXlsx(80 * 1024 * 1024);
    await expect(extractTextFromFile(asFile(document))).rejects.toThrow(zipPartTooLargeMessage);
    await expect(extractXlsxPreview(new Uint8Array(document.bytes))).rejects.toThrow(zipPartTooLargeMessage);
  });
});

describe("readDocumentOffThread", () => {
  afterEach(() => vi.unstubAllGlobals());

  // A fresh reader (it keeps its idle worker between requests) over stand-ins
  // for the worker that answer each request with its task after a tick, or
  // never when `silent`.
  async function stubWorkers(silent: (task: string) => boolean) {
    const made: { ended: boolean }[] = [];
    class StandInWorker {
      onmessage: ((event: { data: unknown }) => void) | null = null;
      onerror = null;
      ended = false;
      constructor() {
        made.push(this);
      }
      postMessage(request: { task: string }) {
        // pdf.js greets the port of a worker it is loaded in; the reader passes over it.
        setTimeout(() => this.onmessage?.({ data: { targetName: "main", action: "ready" } }), 1);
        if (!silent(request.task))
          setTimeout(() => this.onmessage?.({ data: { reader: true, value: request.task } }), 5);
      }
      terminate() {
        this.ended = true;
      }
    }
    vi.stubGlobal("Worker", StandInWorker);
    vi.stubGlobal("window", globalThis);
    vi.resetModules();
    const { readDocumentOffThread } = await import("./document-reader");
    return { made, readDocumentOffThread };
  }

  it("ends a worker that runs past its time, answers the sentence and starts afresh", async () => {
    const { made, readDocumentOffThread } = await stubWorkers((task) => task === "pptx-slides");
    await expect(readDocumentOffThread({ task: "pptx-slides", bytes: new Uint8Array() }, 50)).rejects.toThrow(
      readTimeoutMessage,
    );
    expect(made.map((worker) => worker.ended)).toEqual([true]);
    expect(await readDocumentOffThread({ task: "csv-sheets", bytes: new Uint8Array() }, 1000)).toBe("csv-sheets");
    expect(made.map((worker) => worker.ended)).toEqual([true, false]);
  });

  it("keeps one worker for requests in turn and gives a request that finds it busy one of its own", async () => {
    const { made, readDocumentOffThread } = await stubWorkers(() => false);
    const request = { task: "odt-html", bytes: new Uint8Array() } as const;
    await readDocumentOffThread(request);
    await readDocumentOffThread(request);
    expect(made).toHaveLength(1);
    await Promise.all([readDocumentOffThread(request), readDocumentOffThread(request)]);
    expect(made).toHaveLength(2);
    expect(made.filter((worker) => worker.ended)).toHaveLength(1);
  });
});
