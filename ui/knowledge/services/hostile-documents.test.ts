// Files built to hurt the readers. Each used to hold the page for a long time
// or take gigabytes before an answer: unclosed tags met regular expressions
// whose cost grew with the square of the part, Word files went to mammoth
// unchecked, and a part's inflated size was taken from the zip's headers.
import { afterEach, describe, expect, it, vi } from "vitest";
import { lyingSizeXlsx, manyParagraphsDocx, unclosedTagsDocument } from "../../../testing/node/hostile-documents.js";
import { readDocumentOffThread, readTimeoutMessage } from "./document-reader";
import {
  extractOdpPreview, extractOdsPreview, extractPptxPreview, extractTextFromFile, extractXlsxPreview, renderDocxPreview, renderOdtPreview,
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
  ] as const)("a %s of %i unclosed tags is refused as damaged, as text and as preview", async (kind, count, preview) => {
    const document = unclosedTagsDocument(kind, count);
    await expect(extractTextFromFile(asFile(document))).rejects.toThrow(damagedFileMessage);
    await expect(preview(new Uint8Array(document.bytes))).rejects.toThrow(damagedFileMessage);
  });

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

  it("ends a worker that runs past its time and answers the sentence", async () => {
    const ended: unknown[] = [];
    class SilentWorker {
      onmessage = null;
      onerror = null;
      postMessage() {}
      terminate() {
        ended.push(this);
      }
    }
    vi.stubGlobal("Worker", SilentWorker);
    vi.stubGlobal("window", globalThis);
    await expect(readDocumentOffThread({ task: "csv-sheets", bytes: new Uint8Array() }, 50)).rejects.toThrow(readTimeoutMessage);
    expect(ended).toHaveLength(1);
  });
});
