import { describe, expect, it, vi } from "vitest";
import { MeetingNoteRepository, ProjectRepository } from "../../data";
import { useNativeWorkspace } from "../../testing/native-workspace";
import type { LegacyDocument, LegacyDocumentStore } from "./legacy-document-store";
import { migrateLegacyAssets, runLegacyAssetMigration, type LegacyMigrationDeps } from "./migrate-legacy-assets";

interface World {
  migrated: boolean;
  documents: LegacyDocument[];
  oldStore: Map<string, string>;
  assets: Set<string>;
  transcripts: Map<string, { projectId: string; audioPath?: string }>;
  logs: string[];
  failUpdateOnce?: string;
}

const doc = (id: string, filePath: string, projectId = "p1"): LegacyDocument => ({
  id,
  projectId,
  filePath,
  name: `${id}.pdf`,
  mimeType: "application/pdf",
});

function depsOf(world: World): LegacyMigrationDeps {
  const store: LegacyDocumentStore = {
    async move(documents) {
      const moved = [];
      for (const d of documents) {
        if (d.filePath.startsWith("tavorin-files://") || !world.oldStore.has(d.id)) continue;
        world.assets.add(d.id);
        moved.push({ id: d.id, filePath: `tavorin-files://document/${d.id}` });
      }
      return moved;
    },
    async forget(ids) {
      for (const id of ids) world.oldStore.delete(id);
    },
  };
  return {
    storageConfig: async () => ({ legacyAssetsMigrated: world.migrated }),
    listProjectIds: async () => [
      ...new Set([
        ...world.documents.map((d) => d.projectId),
        ...[...world.transcripts.values()].map((t) => t.projectId),
      ]),
    ],
    listDocuments: async (projectId) => world.documents.filter((d) => d.projectId === projectId).map((d) => ({ ...d })),
    updateDocumentPath: async (id, filePath) => {
      if (world.failUpdateOnce === id) {
        world.failUpdateOnce = undefined;
        throw new Error("the window closed");
      }
      world.documents.find((d) => d.id === id)!.filePath = filePath;
    },
    store,
    assetExists: async (id) => world.assets.has(id),
    listSessionIds: async (projectId) =>
      [...world.transcripts].filter(([, t]) => t.projectId === projectId).map(([id]) => id),
    readTranscript: async (sessionId) => world.transcripts.get(sessionId) ?? null,
    writeAudioPath: async (sessionId, audioPath) => {
      world.transcripts.get(sessionId)!.audioPath = audioPath;
    },
    importWav: async (_projectId, sessionId, wavPath) => {
      if (!wavPath.startsWith("/workspace/"))
        throw "Legacy recording paths outside the Tavorin workspace require explicit re-import.";
      return `tavorin-files://recording/${sessionId}`;
    },
    markMigrated: async () => {
      world.migrated = true;
    },
    log: (...parts) => world.logs.push(String(parts[0])),
  };
}

const world = (patch: Partial<World> = {}): World => ({
  migrated: false,
  documents: [],
  oldStore: new Map(),
  assets: new Set(),
  transcripts: new Map(),
  logs: [],
  ...patch,
});

describe("the legacy asset migration", () => {
  it("sets the flag for an empty workspace and does nothing once it is set", async () => {
    const empty = world();
    await runLegacyAssetMigration(depsOf(empty));
    expect(empty.migrated).toBe(true);
    const done = world({ migrated: true, documents: [doc("d1", "old/d1.pdf")] });
    await runLegacyAssetMigration(depsOf(done));
    expect(done.documents[0]!.filePath).toBe("old/d1.pdf");
  });

  it("moves stored documents, rewrites their rows before forgetting the old entries, and leaves files URIs and blank paths alone", async () => {
    const w = world({
      documents: [doc("d1", "old/d1.pdf"), doc("d2", "tavorin-files://document/d2"), doc("d3", " ", "p2")],
      oldStore: new Map([["d1", "bytes"]]),
    });
    await runLegacyAssetMigration(depsOf(w));
    expect(w.documents.map((d) => d.filePath)).toEqual([
      "tavorin-files://document/d1",
      "tavorin-files://document/d2",
      " ",
    ]);
    expect(w.oldStore.size).toBe(0);
    expect(w.migrated).toBe(true);
  });

  it("keeps the flag unset for a document whose bytes are gone, and logs it", async () => {
    const w = world({ documents: [doc("d1", "old/d1.pdf")] });
    await runLegacyAssetMigration(depsOf(w));
    expect(w.documents[0]!.filePath).toBe("old/d1.pdf");
    expect(w.migrated).toBe(false);
    expect(w.logs).toEqual([
      "Legacy document migration could not move asset to files database.",
      "Legacy asset migration finished with failures; will retry on next launch.",
    ]);
  });

  it("finishes an interrupted run: the old entry survived the failed row update, and a retry counts the moved asset", async () => {
    const w = world({
      documents: [doc("d1", "old/d1.pdf"), doc("d2", "old/d2.pdf")],
      oldStore: new Map([
        ["d1", "a"],
        ["d2", "b"],
      ]),
      failUpdateOnce: "d1",
    });
    await expect(runLegacyAssetMigration(depsOf(w))).rejects.toThrow("the window closed");
    expect(w.oldStore.has("d1")).toBe(true);
    expect(w.migrated).toBe(false);
    // A run that lost the old entry after the copy (an earlier release's order) still finds the asset.
    w.oldStore.delete("d1");
    await runLegacyAssetMigration(depsOf(w));
    expect(w.documents.map((d) => d.filePath)).toEqual(["tavorin-files://document/d1", "tavorin-files://document/d2"]);
    expect(w.migrated).toBe(true);
  });

  it("imports recordings inside the workspace, goes on past one outside it, and leaves recording URIs alone", async () => {
    const w = world({
      transcripts: new Map([
        ["s1", { projectId: "p1", audioPath: "/workspace/recordings/s1.wav" }],
        ["s2", { projectId: "p1", audioPath: "/elsewhere/s2.wav" }],
        ["s3", { projectId: "p2", audioPath: "tavorin-files://recording/s3" }],
        ["s4", { projectId: "p2", audioPath: "/workspace/recordings/s4.wav" }],
      ]),
    });
    await runLegacyAssetMigration(depsOf(w));
    expect([...w.transcripts.values()].map((t) => t.audioPath)).toEqual([
      "tavorin-files://recording/s1",
      "/elsewhere/s2.wav",
      "tavorin-files://recording/s3",
      "tavorin-files://recording/s4",
    ]);
    expect(w.migrated).toBe(false);
    expect(w.logs[0]).toBe("Could not migrate legacy recording");
  });
});

describe("the legacy asset migration on a real workspace", () => {
  const workspace = useNativeWorkspace();
  const flag = async () =>
    ((await workspace().raw("get_storage_config")) as { legacyAssetsMigrated: boolean }).legacyAssetsMigrated;

  it("sets the flag when nothing is left to move, and keeps it unset while a recording outside the workspace stays", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    try {
      const project = await new ProjectRepository().create({ name: "P" });
      const meetings = new MeetingNoteRepository();
      await meetings.createSession({ id: "session-1", projectId: project.id, title: "Standup" });
      await meetings.upsertTranscript("session-1", { audioPath: "/nowhere/outside.wav" });
      await migrateLegacyAssets();
      expect(await flag()).toBe(false);
      expect((await meetings.getTranscriptBySessionId("session-1"))?.audioPath).toBe("/nowhere/outside.wav");
      expect(warn.mock.calls.map((call) => call[0])).toEqual([
        "Could not migrate legacy recording",
        "Legacy asset migration finished with failures; will retry on next launch.",
      ]);

      await meetings.upsertTranscript("session-1", { audioPath: "tavorin-files://recording/r1" });
      await migrateLegacyAssets();
      expect(await flag()).toBe(true);
    } finally {
      warn.mockRestore();
    }
  });
});
