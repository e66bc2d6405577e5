// The web view's old document store: earlier releases kept uploaded documents
// in the IndexedDB database "tavorin-files" (version 1, object store
// "documents", keyed by document id). A computer that never ran such a
// release has no such database, which counts as nothing to move; it is never
// created by looking.
import { writeDocumentBlob } from "../../data";

const databaseName = "tavorin-files";
const storeName = "documents";

export interface LegacyDocument {
  id: string;
  projectId: string;
  filePath: string;
  name: string;
  mimeType: string;
}

export interface MovedDocument {
  id: string;
  filePath: string;
}

export const documentUri = (id: string) => `tavorin-files://document/${id}`;

const request = <T>(req: IDBRequest<T>) =>
  new Promise<T>((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error ?? new Error("The old document store could not be read."));
  });

async function openExistingStore(): Promise<IDBDatabase | null> {
  if (typeof indexedDB === "undefined") return null;
  if (typeof indexedDB.databases === "function") {
    const known = await indexedDB.databases();
    if (!known.some((db) => db.name === databaseName)) return null;
  }
  const open = indexedDB.open(databaseName, 1);
  let created = false;
  open.onupgradeneeded = () => {
    created = true;
    open.transaction?.abort();
  };
  try {
    const db = await request(open);
    if (created || !db.objectStoreNames.contains(storeName)) {
      db.close();
      return null;
    }
    return db;
  } catch (error) {
    if (created) return null;
    throw error;
  }
}

function bytesOf(
  value: unknown,
): Promise<{ bytes: Uint8Array; type?: string } | null> | { bytes: Uint8Array; type?: string } | null {
  if (value instanceof Blob)
    return value.arrayBuffer().then((buffer) => ({ bytes: new Uint8Array(buffer), type: value.type || undefined }));
  if (value instanceof ArrayBuffer) return { bytes: new Uint8Array(value) };
  if (ArrayBuffer.isView(value)) return { bytes: new Uint8Array(value.buffer, value.byteOffset, value.byteLength) };
  if (value && typeof value === "object") {
    const record = value as { data?: unknown; blob?: unknown; bytes?: unknown; type?: unknown; mimeType?: unknown };
    const inner = record.blob ?? record.data ?? record.bytes;
    if (inner !== undefined && inner !== value) {
      const type =
        typeof record.mimeType === "string"
          ? record.mimeType
          : typeof record.type === "string"
            ? record.type
            : undefined;
      return Promise.resolve(bytesOf(inner)).then((found) =>
        found ? { bytes: found.bytes, type: found.type ?? type } : null,
      );
    }
  }
  return null;
}

export interface LegacyDocumentStore {
  // Copies each legacy document still in the old store into the files
  // database and answers the copied ones; the old entries stay until `forget`.
  move(documents: LegacyDocument[]): Promise<MovedDocument[]>;
  // Deletes the old entries of documents whose rows now name their new asset.
  forget(ids: string[]): Promise<void>;
}

export const indexedDbDocumentStore: LegacyDocumentStore = {
  async move(documents) {
    const pending = documents.filter((d) => !d.filePath.startsWith("tavorin-files://"));
    if (pending.length === 0) return [];
    const db = await openExistingStore();
    if (!db) return [];
    try {
      const moved: MovedDocument[] = [];
      for (const document of pending) {
        const stored = await request(db.transaction(storeName, "readonly").objectStore(storeName).get(document.id));
        if (stored === undefined) continue;
        const content = await bytesOf(stored);
        if (!content) continue;
        await writeDocumentBlob({
          assetId: document.id,
          projectId: document.projectId,
          linkedId: document.id,
          name: document.name,
          mimeType: document.mimeType || content.type || "application/octet-stream",
          data: content.bytes,
        });
        moved.push({ id: document.id, filePath: documentUri(document.id) });
      }
      return moved;
    } finally {
      db.close();
    }
  },
  async forget(ids) {
    if (ids.length === 0) return;
    const db = await openExistingStore();
    if (!db) return;
    try {
      const transaction = db.transaction(storeName, "readwrite");
      for (const id of ids) transaction.objectStore(storeName).delete(id);
      await new Promise<void>((resolve, reject) => {
        transaction.oncomplete = () => resolve();
        transaction.onerror = () =>
          reject(transaction.error ?? new Error("The old document store could not be changed."));
      });
    } finally {
      db.close();
    }
  },
};
