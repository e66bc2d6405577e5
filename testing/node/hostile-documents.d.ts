export interface HostileDocument {
  name: string;
  bytes: Buffer;
}

export function zipArchive(entries: Array<{ name: string; data: string | Buffer; declaredSize?: number }>): Buffer;
export function unclosedTagsDocument(
  kind: "xlsx" | "pptx" | "odt" | "ods" | "odp" | "docx",
  count?: number,
): HostileDocument;
export function plainDocx(paragraphs: string[], name?: string): HostileDocument;
export function manyParagraphsDocx(count?: number): HostileDocument;
export function lyingSizeXlsx(actualBytes?: number): HostileDocument;
