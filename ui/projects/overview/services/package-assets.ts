// The stored bytes a data package carries, reached through the files commands:
// a document's bytes are the document asset named by the document's own id (a
// row's `file_path` is never trusted to name another), a meeting's recording
// the recording asset its files URI names. Import stores bytes only under the
// ids it has just given the rows, so a package can never overwrite or read
// another project's files.
import { bytesOf, invoke, type ByteReply } from "../../../bridge";

const documentPrefix = "tavorin-files://document/";
const recordingPrefix = "tavorin-files://recording/";

export const documentAssetUri = (documentId: string) => `${documentPrefix}${documentId}`;
export const isFilesUri = (text: string | null | undefined) =>
  typeof text === "string" && (text.startsWith(documentPrefix) || text.startsWith(recordingPrefix));
export const recordingAssetId = (uri: string) => (uri.startsWith(recordingPrefix) ? uri.slice(recordingPrefix.length) : null);

export interface PackageAssets {
  readDocument(documentId: string): Promise<Uint8Array | null>;
  readRecording(audioPath: string): Promise<Uint8Array | null>;
  saveDocument(input: { documentId: string; projectId: string; name: string; mimeType: string; bytes: Uint8Array }): Promise<string>;
  importRecording(input: { projectId: string; sessionId: string; bytes: Uint8Array }): Promise<string>;
  deleteAsset(assetIdOrUri: string): Promise<void>;
}

const nonEmpty = (bytes: Uint8Array) => (bytes.length === 0 ? null : bytes);
// The files command's answer for an id it holds no bytes for.
const unknownDocument = "Could not read document blob: Query returned no rows";

export const filesCommandAssets: PackageAssets = {
  async readDocument(documentId) {
    try {
      return nonEmpty(bytesOf(await invoke<ByteReply>("read_document_blob", { assetId: documentId })));
    } catch (error) {
      if (error === unknownDocument || (error instanceof Error && error.message === unknownDocument)) return null;
      throw error;
    }
  },
  async readRecording(audioPath) {
    const assetId = recordingAssetId(audioPath);
    if (!assetId) return null;
    const bytes = bytesOf(await invoke<ByteReply>("read_recording_wav_bytes", { assetId }));
    // A WAV header alone holds no recording.
    return bytes.length > 44 ? bytes : null;
  },
  async saveDocument({ documentId, projectId, name, mimeType, bytes }) {
    await invoke("save_document_blob", { assetId: documentId, projectId, linkedId: documentId, name, mimeType, data: bytes });
    return documentAssetUri(documentId);
  },
  async importRecording({ projectId, sessionId, bytes }) {
    return invoke<string>("import_recording_wav_bytes", { projectId, sessionId, data: bytes });
  },
  async deleteAsset(assetIdOrUri) {
    const assetId = assetIdOrUri.startsWith(documentPrefix)
      ? assetIdOrUri.slice(documentPrefix.length) : recordingAssetId(assetIdOrUri) ?? assetIdOrUri;
    await invoke("delete_file_asset", { assetId });
  },
};
