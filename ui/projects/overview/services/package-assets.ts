// The stored bytes a data package carries, reached through the files commands:
// a document's bytes are the document asset named by the document's own id (a
// row's `file_path` is never trusted to name another), a meeting's recording
// the recording asset its files URI names. The bytes themselves never pass
// through the page: an export names the assets and the native core copies
// them into the package, and an import has the native core store a package's
// byte file from the folder the user chose. Import stores bytes only under the
// ids it has just given the rows, so a package can never overwrite or read
// another project's files.
import { importRecordingWavBytes, readFileAssetMeta, removeFileAsset, writeDocumentBlob } from "../../../data";
import { importProjectPackageFiles, recordingSampleCount, type PackageFilesImport } from "../api/package-commands";

const documentPrefix = "tavorin-files://document/";
const recordingPrefix = "tavorin-files://recording/";

export const documentAssetUri = (documentId: string) => `${documentPrefix}${documentId}`;
export const isFilesUri = (text: string | null | undefined) =>
  typeof text === "string" && (text.startsWith(documentPrefix) || text.startsWith(recordingPrefix));
export const recordingAssetId = (uri: string) =>
  uri.startsWith(recordingPrefix) ? uri.slice(recordingPrefix.length) : null;

// Each file's `assetId` is the document's id, or the meeting session's.
export type { PackageFilesImport };

export interface PackageAssets {
  // Whether there are bytes to export; a failed look-up throws its reason.
  hasDocument(documentId: string): Promise<boolean>;
  hasRecording(audioPath: string): Promise<boolean>;
  // Stores a package's byte files in one go; answers their files URIs in
  // order. A failure leaves none of them stored.
  importPackageFiles(input: PackageFilesImport): Promise<string[]>;
  saveDocument(input: {
    documentId: string;
    projectId: string;
    name: string;
    mimeType: string;
    bytes: Uint8Array;
  }): Promise<string>;
  importRecording(input: { projectId: string; sessionId: string; bytes: Uint8Array }): Promise<string>;
  deleteAsset(assetIdOrUri: string): Promise<void>;
}

// The files command's answer for an id it holds no row for.
const unknownAsset = "Could not read file asset metadata: Query returned no rows";

export const filesCommandAssets: PackageAssets = {
  async hasDocument(documentId) {
    try {
      const meta = await readFileAssetMeta(documentId);
      return meta.assetType === "document" && meta.byteSize > 0;
    } catch (error) {
      if (error === unknownAsset || (error instanceof Error && error.message === unknownAsset)) return false;
      throw error;
    }
  },
  async hasRecording(audioPath) {
    const assetId = recordingAssetId(audioPath);
    if (!assetId) return false;
    return (await recordingSampleCount(assetId)) > 0;
  },
  async importPackageFiles(input) {
    return importProjectPackageFiles(input);
  },
  async saveDocument({ documentId, projectId, name, mimeType, bytes }) {
    await writeDocumentBlob({ assetId: documentId, projectId, linkedId: documentId, name, mimeType, data: bytes });
    return documentAssetUri(documentId);
  },
  async importRecording({ projectId, sessionId, bytes }) {
    return importRecordingWavBytes(projectId, sessionId, bytes);
  },
  async deleteAsset(assetIdOrUri) {
    const assetId = assetIdOrUri.startsWith(documentPrefix)
      ? assetIdOrUri.slice(documentPrefix.length)
      : (recordingAssetId(assetIdOrUri) ?? assetIdOrUri);
    await removeFileAsset(assetId);
  },
};
