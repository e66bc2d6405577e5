// The files database's commands: document and recording bytes kept by asset
// id, their metadata, and the removal of one asset or of a whole project's.
// Bytes arrive either as a byte array or, from older peers, as a number list.
import { bytesOf, invoke, invokeChecked, z } from "../../../bridge";

const bytesSchema = z.union([z.instanceof(Uint8Array), z.array(z.number())]);
const assetMetaSchema = z.looseObject({ assetType: z.string(), byteSize: z.number() });

export type FileAssetMeta = z.infer<typeof assetMetaSchema>;

export interface DocumentBlobWrite {
  assetId: string;
  projectId: string;
  linkedId: string;
  name: string;
  mimeType: string;
  data: Uint8Array;
}

export async function writeDocumentBlob(write: DocumentBlobWrite): Promise<void> {
  await invoke("save_document_blob", { ...write });
}

export async function readDocumentBytes(assetId: string): Promise<Uint8Array<ArrayBuffer>> {
  return bytesOf(
    (await invokeChecked("read_document_blob", { assetId }, bytesSchema)) as Uint8Array<ArrayBuffer> | number[],
  );
}

export async function readRecordingWavBytes(assetId: string): Promise<Uint8Array<ArrayBuffer>> {
  return bytesOf(
    (await invokeChecked("read_recording_wav_bytes", { assetId }, bytesSchema)) as Uint8Array<ArrayBuffer> | number[],
  );
}

// Rejects when the files database holds no asset of that id.
export function readFileAssetMeta(assetId: string): Promise<FileAssetMeta> {
  return invokeChecked("read_file_asset_meta", { assetId }, assetMetaSchema);
}

export async function removeFileAsset(assetId: string): Promise<void> {
  await invoke("delete_file_asset", { assetId });
}

// How many assets were removed.
export function removeProjectFileAssets(projectId: string): Promise<number> {
  return invokeChecked("delete_file_assets_for_project", { projectId }, z.number());
}

// A recording's WAV bytes stored for a meeting session; answers its files URI.
export function importRecordingWavBytes(projectId: string, sessionId: string, data: Uint8Array): Promise<string> {
  return invokeChecked("import_recording_wav_bytes", { projectId, sessionId, data }, z.string());
}
