// The knowledge base's use of the files database: a document's bytes are the
// document asset whose id is the document id. A row's files URI is honoured only
// when it names that same id, so a crafted `file_path` (from an import, say)
// can never read or delete another document's bytes.
import {
  readDocumentBytes,
  removeFileAsset,
  removeProjectFileAssets,
  writeDocumentBlob,
  type Document,
} from "../../data";

const documentPrefix = "tavorin-files://document/";
const recordingPrefix = "tavorin-files://recording/";

export interface FileAssetUri {
  type: "document" | "recording";
  assetId: string;
}

export function buildDocumentAssetUri(id: string): string {
  return `${documentPrefix}${id}`;
}

export function parseFileAssetUri(text: string): FileAssetUri | null {
  if (text.startsWith(documentPrefix) && text.length > documentPrefix.length)
    return { type: "document", assetId: text.slice(documentPrefix.length) };
  if (text.startsWith(recordingPrefix) && text.length > recordingPrefix.length)
    return { type: "recording", assetId: text.slice(recordingPrefix.length) };
  return null;
}

function assetIdOf(uriOrId: string): string {
  return parseFileAssetUri(uriOrId)?.assetId ?? uriOrId;
}

// `bytes`: the file's bytes when the caller has read them already.
export async function saveDocumentBlob(
  assetId: string,
  file: Blob & { name?: string },
  projectId: string,
  bytes?: Uint8Array,
): Promise<string> {
  const data = bytes ?? new Uint8Array(await file.arrayBuffer());
  await writeDocumentBlob({
    assetId,
    projectId,
    linkedId: assetId,
    name: file.name ?? assetId,
    mimeType: file.type || "application/octet-stream",
    data,
  });
  return buildDocumentAssetUri(assetId);
}

export async function readDocumentBlob(uriOrId: string, mimeType = ""): Promise<Blob | null> {
  const bytes = await readDocumentBytes(assetIdOf(uriOrId));
  if (bytes.length === 0) return null;
  return new Blob([bytes], mimeType ? { type: mimeType } : undefined);
}

// The asset a document's bytes live in: always the document's own id.
export function documentAssetId(document: Pick<Document, "id" | "filePath">): string {
  return document.id;
}

export async function readDocumentBlobForDocument(
  document: Pick<Document, "id" | "filePath" | "mimeType">,
): Promise<Blob | null> {
  return readDocumentBlob(documentAssetId(document), document.mimeType);
}

export async function deleteFileAsset(uriOrId: string): Promise<void> {
  await removeFileAsset(assetIdOf(uriOrId));
}

export async function deleteFileAssetsForProject(projectId: string): Promise<number> {
  return removeProjectFileAssets(projectId);
}
