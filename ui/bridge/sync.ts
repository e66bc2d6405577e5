// The native commands of the encrypted sync: the five requests to the hosted
// sync service (each answers the service's JSON unchanged), the usage figures
// shown beside them, and the six cryptography commands.
import { invoke, type ByteReply, type JsonValue } from "./ipc";

export interface SyncKdfParams {
  salt: string;
  memKib: number;
  iterations: number;
  parallelism: number;
}

export interface EncryptedBlob {
  ciphertext: string;
  nonce: string;
}

export interface SyncEncryptResult {
  encrypted: EncryptedBlob;
  params: SyncKdfParams;
  plaintextSha256: string;
  ciphertextBytes: number;
}

// A sealed snapshot: the stored envelope's bytes, their SHA-256 and their count;
// with the extras asked for, the object path's digest and the sealed metadata.
export interface SyncSealResult {
  envelope: ByteReply;
  contentHash: string;
  sizeBytes: number;
  plaintextSha256: string;
  pathHmac?: string;
  metadata?: EncryptedBlob;
}

// What the same derivation also answers: the digest of `path`, `metadata` sealed.
export interface SyncSealExtras {
  path?: string;
  metadata?: string;
}

// A run of one table's rows: `rows` is their compact JSON array text.
export interface SyncRowPiece {
  table: string;
  rows: string;
}

// A blob record of an opened snapshot, its base64 decoded into `bytes`.
export type SyncOpenedBlob = Record<string, unknown> & { bytes: ByteReply };

// A downloaded snapshot, checked, decrypted and read natively.
export interface SyncOpenResult {
  plaintextSha256: string;
  schemaVersion: 2;
  exportedAt: string | null;
  tables: SyncRowPiece[] | null;
  documentBlobs: SyncOpenedBlob[];
  recordingBlobs: SyncOpenedBlob[];
}

export interface SyncDecryptResult {
  plaintext: string;
  plaintextSha256: string;
}

export const invokeSyncRegisterDevice = (body: JsonValue) => invoke<unknown>("sync_register_device", { body });
export const invokeSyncManifest = (query: string) => invoke<unknown>("sync_manifest", { query });
export const invokeSyncPresignUpload = (body: JsonValue) => invoke<unknown>("sync_presign_upload", { body });
export const invokeSyncPresignDownload = (body: JsonValue) => invoke<unknown>("sync_presign_download", { body });
export const invokeSyncCommit = (body: JsonValue) => invoke<unknown>("sync_commit", { body });
export const getVelomarUsage = () => invoke<unknown>("velomar_usage_get");

export const syncCreateKdfParams = () => invoke<SyncKdfParams>("sync_crypto_create_kdf_params");
export const syncEncrypt = (passphrase: string, plaintext: string, params: SyncKdfParams) =>
  invoke<SyncEncryptResult>("sync_crypto_encrypt", { request: { passphrase, plaintext, params } });
// The plaintext is the pieces joined: each text as it is, each byte value as its base64.
export const syncSealSnapshot = (
  passphrase: string,
  params: SyncKdfParams,
  pieces: readonly (string | Uint8Array)[],
  extras: SyncSealExtras = {},
) => invoke<SyncSealResult>("sync_crypto_seal_snapshot", { request: { passphrase, params, pieces, ...extras } });
export const syncDecrypt = (passphrase: string, encrypted: EncryptedBlob, params: SyncKdfParams) =>
  invoke<SyncDecryptResult>("sync_crypto_decrypt", { request: { passphrase, encrypted, params } });
// Checks the fetched envelope against `contentHash` and its format before decrypting.
export const syncOpenSnapshot = (passphrase: string, contentHash: string, envelope: Uint8Array) =>
  invoke<SyncOpenResult>("sync_crypto_open_snapshot", { request: { passphrase, contentHash }, envelope });
export const syncPathHmac = (passphrase: string, params: SyncKdfParams, path: string) =>
  invoke<string>("sync_crypto_path_hmac", { request: { passphrase, params, path } });
