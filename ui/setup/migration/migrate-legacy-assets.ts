// The one-time move of what earlier releases left in older forms: documents in
// the web view's own store and recordings as WAV files named by plain paths.
// Both go into the files database; once nothing failed, storage.json's
// `legacyAssetsMigrated` flag is set and this never runs again. A run with a
// failure leaves the flag unset, so the next launch tries again; what moved is
// not moved twice, because its row then names a files URI.
//
// A document's old entry is deleted only after its row names the new asset, so
// an interrupted run loses nothing: the next run finds the asset already in the
// files database, rewrites the row and counts it moved.
import { getStorageConfig } from "../api/storage-commands";
import { importLegacyWavRecording, markLegacyAssetsMigrated } from "../api/legacy-migration-commands";
import { DocumentRepository, MeetingNoteRepository, ProjectRepository, readFileAssetMeta } from "../../data";
import {
  indexedDbDocumentStore,
  documentUri,
  type LegacyDocument,
  type LegacyDocumentStore,
} from "./legacy-document-store";

const filesUri = /^tavorin-files:\/\/(document|recording)\/.+/;
export const isFilesUri = (path: string | undefined | null) => typeof path === "string" && filesUri.test(path);

export interface MigrationSessionTranscript {
  audioPath?: string;
}

export interface LegacyMigrationDeps {
  storageConfig(): Promise<{ legacyAssetsMigrated: boolean }>;
  listProjectIds(): Promise<string[]>;
  listDocuments(projectId: string): Promise<LegacyDocument[]>;
  updateDocumentPath(id: string, filePath: string): Promise<void>;
  store: LegacyDocumentStore;
  // True when the files database already holds the document's asset.
  assetExists(id: string): Promise<boolean>;
  listSessionIds(projectId: string): Promise<string[]>;
  readTranscript(sessionId: string): Promise<MigrationSessionTranscript | null>;
  writeAudioPath(sessionId: string, audioPath: string): Promise<void>;
  importWav(projectId: string, sessionId: string, wavPath: string): Promise<string>;
  markMigrated(): Promise<void>;
  log(...parts: unknown[]): void;
}

export async function runLegacyAssetMigration(deps: LegacyMigrationDeps): Promise<void> {
  if ((await deps.storageConfig()).legacyAssetsMigrated) return;
  const projectIds = await deps.listProjectIds();
  const documents = (await Promise.all(projectIds.map((id) => deps.listDocuments(id)))).flat();
  let failed = false;

  const moved = new Map((await deps.store.move(documents)).map((m) => [m.id, m.filePath]));
  for (const document of documents) {
    if (isFilesUri(document.filePath) || moved.has(document.id) || !document.filePath.trim()) continue;
    if (await deps.assetExists(document.id)) moved.set(document.id, documentUri(document.id));
  }
  const rewritten: string[] = [];
  for (const [id, filePath] of moved) {
    await deps.updateDocumentPath(id, filePath);
    rewritten.push(id);
  }
  await deps.store.forget(rewritten);
  for (const document of documents) {
    if (isFilesUri(document.filePath) || moved.has(document.id) || !document.filePath.trim()) continue;
    failed = true;
    deps.log("Legacy document migration could not move asset to files database.", document.id, document.filePath);
  }

  for (const projectId of projectIds) {
    for (const sessionId of await deps.listSessionIds(projectId)) {
      const transcript = await deps.readTranscript(sessionId);
      const audioPath = transcript?.audioPath;
      if (!audioPath || isFilesUri(audioPath)) continue;
      try {
        const uri = await deps.importWav(projectId, sessionId, audioPath);
        await deps.writeAudioPath(sessionId, uri);
      } catch (error) {
        failed = true;
        deps.log("Could not migrate legacy recording", sessionId, error);
      }
    }
  }

  if (failed) {
    deps.log("Legacy asset migration finished with failures; will retry on next launch.");
    return;
  }
  await deps.markMigrated();
}

function desktopDeps(): LegacyMigrationDeps {
  const projects = new ProjectRepository();
  const docs = new DocumentRepository();
  const meetings = new MeetingNoteRepository();
  return {
    storageConfig: getStorageConfig,
    listProjectIds: async () => (await projects.list()).map((p) => p.id),
    listDocuments: async (projectId) =>
      (await docs.list(projectId)).map((d) => ({
        id: d.id,
        projectId: d.projectId,
        filePath: d.filePath ?? "",
        name: d.name,
        mimeType: d.mimeType ?? "",
      })),
    updateDocumentPath: async (id, filePath) => {
      await docs.update(id, { filePath });
    },
    store: indexedDbDocumentStore,
    assetExists: (id) =>
      readFileAssetMeta(id).then(
        () => true,
        () => false,
      ),
    listSessionIds: async (projectId) => (await meetings.listSessions(projectId)).map((s) => s.id),
    readTranscript: (sessionId) => meetings.getTranscriptBySessionId(sessionId),
    writeAudioPath: async (sessionId, audioPath) => {
      await meetings.upsertTranscript(sessionId, { audioPath });
    },
    importWav: importLegacyWavRecording,
    markMigrated: markLegacyAssetsMigrated,
    log: (...parts) => console.warn(...parts),
  };
}

// Started once by the root layout in the desktop shell; nothing waits for it.
export function migrateLegacyAssets(): Promise<void> {
  return runLegacyAssetMigration(desktopDeps());
}
