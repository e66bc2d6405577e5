// Reading a file's text for a part that takes files without keeping them (the
// assistant's composer): the knowledge part implements it with its document
// readers and the shell registers that at start-up.
export interface FileText {
  text: string;
  // The text's first three sentences, at most 420 characters.
  summary: string;
}

export interface FileTextExtraction {
  // The file types the readers understand, as a file input's `accept`.
  accept: string;
  readFile(file: Blob & { name: string }): Promise<FileText>;
}

export const fileTextExtractionMissing = "Files cannot be read here.";

let registered: FileTextExtraction | null = null;

// Returns the function that takes this registration back.
export function registerFileTextExtraction(extraction: FileTextExtraction): () => void {
  registered = extraction;
  return () => {
    if (registered === extraction) registered = null;
  };
}

export function fileTextAccept(): string {
  return registered?.accept ?? "";
}

export async function readFileText(file: Blob & { name: string }): Promise<FileText> {
  if (!registered) throw new Error(fileTextExtractionMissing);
  return registered.readFile(file);
}
