// The eighteen document kinds and how a file name maps to one: the first
// matching suffix, compared case-insensitively, in table order.
import type { DocumentKind } from "../../data";

const suffixes: readonly [DocumentKind, readonly string[]][] = [
  ["png", [".png"]],
  ["jpg", [".jpg", ".jpeg"]],
  ["pdf", [".pdf"]],
  ["docx", [".docx"]],
  ["doc", [".doc"]],
  ["odt", [".odt", ".sxw"]],
  ["pages", [".pages"]],
  ["pptx", [".pptx"]],
  ["ppt", [".ppt"]],
  ["odp", [".odp", ".sxi"]],
  ["key", [".key"]],
  ["xlsx", [".xlsx"]],
  ["xls", [".xls"]],
  ["ods", [".ods", ".sxc"]],
  ["csv", [".csv"]],
  ["numbers", [".numbers"]],
  ["txt", [".txt"]],
  ["md", [".md", ".markdown"]],
];

export const unsupportedFileTypeMessage =
  "Unsupported file type. Please upload a PDF, Word, Excel, PowerPoint, Markdown, OpenDocument, Apple iWork, PNG, or JPEG file.";

export function documentKindOfName(name: string): DocumentKind | null {
  const lower = name.toLowerCase();
  for (const [kind, endings] of suffixes) if (endings.some((ending) => lower.endsWith(ending))) return kind;
  return null;
}

export function getDocumentKind(file: { name: string }): DocumentKind {
  const kind = documentKindOfName(file.name);
  if (!kind) throw new Error(unsupportedFileTypeMessage);
  return kind;
}

export const KNOWLEDGE_AND_COMPOSER_FILE_ACCEPT = [
  ".pdf",
  ".md",
  ".markdown",
  ".txt",
  ".docx",
  ".doc",
  ".odt",
  ".sxw",
  ".pages",
  ".xlsx",
  ".xls",
  ".ods",
  ".sxc",
  ".csv",
  ".numbers",
  ".pptx",
  ".ppt",
  ".odp",
  ".sxi",
  ".key",
  "application/pdf",
  "application/msword",
  "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
  "application/vnd.oasis.opendocument.text",
  "application/vnd.ms-excel",
  "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
  "application/vnd.oasis.opendocument.spreadsheet",
  "text/csv",
  "application/csv",
  "application/vnd.ms-powerpoint",
  "application/vnd.openxmlformats-officedocument.presentationml.presentation",
  "application/vnd.oasis.opendocument.presentation",
  "text/markdown",
  "text/plain",
  ".png",
  ".jpg",
  ".jpeg",
  "image/png",
  "image/jpeg",
].join(",");

export const documentKindLabels: Record<DocumentKind, string> = {
  pdf: "PDF",
  docx: "Word",
  doc: "Word 97-2003",
  odt: "OpenDocument Text",
  pages: "Apple Pages",
  pptx: "PowerPoint",
  ppt: "PowerPoint 97-2003",
  odp: "OpenDocument Presentation",
  key: "Apple Keynote",
  xlsx: "Excel",
  xls: "Excel 97-2003",
  ods: "OpenDocument Spreadsheet",
  csv: "CSV",
  numbers: "Apple Numbers",
  md: "Markdown",
  txt: "Text",
  png: "PNG Image",
  jpg: "JPEG Image",
};

export function documentKindLabel(kind: string): string {
  return documentKindLabels[kind as DocumentKind] ?? kind.toUpperCase();
}
