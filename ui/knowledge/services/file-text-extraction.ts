// The knowledge part's document readers offered to other parts. The readers
// load on first use, so registering them costs the start-up nothing.
import type { FileTextExtraction } from "../../workspace/file-text-extraction";
import { KNOWLEDGE_AND_COMPOSER_FILE_ACCEPT } from "./document-kinds";

export const knowledgeFileTextExtraction: FileTextExtraction = {
  accept: KNOWLEDGE_AND_COMPOSER_FILE_ACCEPT,
  readFile: async (file) => {
    const { extractTextFromFile, summarizeDocumentText } = await import("./document-extraction");
    const text = await extractTextFromFile(file);
    return { text, summary: summarizeDocumentText(text) };
  },
};
