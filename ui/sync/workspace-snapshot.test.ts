import { describe, expect, it } from "vitest";
import {
  bytesToBase64,
  restorableSnapshotOf,
  snapshotPieces,
  snapshotTextOf,
  type WorkspaceContent,
} from "./workspace-snapshot";

const exportedAt = "2030-01-01T08:00:00.000Z";
const bytes = (length: number, seed: number) => Uint8Array.from({ length }, (_, index) => (index * 31 + seed) & 255);

// The text one serialisation of the whole snapshot would write.
const wholeText = ({ tables, documents, recordings }: WorkspaceContent) =>
  JSON.stringify({
    schemaVersion: 2,
    exportedAt,
    tables,
    documentBlobs: documents.map(({ bytes: raw, ...blob }) => ({ ...blob, base64: bytesToBase64(raw) })),
    recordingBlobs: recordings.map(({ bytes: raw, ...blob }) => ({ ...blob, base64: bytesToBase64(raw) })),
  });

const manyNotes = Array.from({ length: 3000 }, (_, index) => ({
  id: `note-${index}`,
  title: `Quay "${index}" ✓`,
  content: "line\n".repeat(40),
  project_id: "p",
  pinned: index % 2,
  score: index / 7,
  archived_at: null,
}));

describe("the snapshot in pieces", () => {
  it.each<[string, WorkspaceContent]>([
    ["an empty workspace", { tables: {}, documents: [], recordings: [] }],
    [
      "tables without rows",
      { tables: { workspace_settings: [], projects: [], notes: [] }, documents: [], recordings: [] },
    ],
    [
      "rows past one piece and blobs of both kinds",
      {
        tables: {
          workspace_settings: [{ key: "keyboard-layout", value: "dvorak" }],
          projects: [{ id: "p", name: "Harbour — ñ" }],
          notes: manyNotes,
          meeting_note_sessions: [{ id: "s", project_id: "p" }],
        },
        documents: [
          { documentId: "d1", name: 'Plan "one".pdf', mimeType: "application/pdf", bytes: bytes(70_001, 1) },
          { documentId: "d2", name: "d2", mimeType: "text/plain", bytes: bytes(2, 2) },
        ],
        recordings: [{ sessionId: "s", projectId: "p", bytes: bytes(44, 3) }],
      },
    ],
  ])("stand for the whole text of %s", async (_, content) => {
    const pieces = await snapshotPieces(content, exportedAt);
    expect(snapshotTextOf(pieces)).toBe(wholeText(content));
    // The bytes stay bytes for the sealing command to encode.
    expect(pieces.filter((piece) => piece instanceof Uint8Array)).toHaveLength(
      content.documents.length + content.recordings.length,
    );
  });

  it("keeps every text piece small however many rows there are", async () => {
    const pieces = await snapshotPieces({ tables: { notes: manyNotes }, documents: [], recordings: [] }, exportedAt);
    const texts = pieces.filter((piece): piece is string => typeof piece === "string");
    expect(texts.length).toBeGreaterThan(2);
    expect(Math.max(...texts.map((text) => text.length))).toBeLessThan(300 * 1024);
  });
});

describe("an opened snapshot", () => {
  it("joins each table's pieces in order, leaves out tables it does not sync and keeps the files' bytes", async () => {
    const restorable = await restorableSnapshotOf({
      plaintextSha256: "0".repeat(64),
      schemaVersion: 2,
      exportedAt,
      tables: [
        { table: "notes", rows: JSON.stringify(manyNotes.slice(0, 2)) },
        { table: "projects", rows: '[{"id":"p"}]' },
        { table: "__proto__", rows: '[{"polluted":true}]' },
        { table: "notes", rows: JSON.stringify(manyNotes.slice(2, 3)) },
      ],
      documentBlobs: [{ documentId: "d", name: "a.pdf", mimeType: "application/pdf", bytes: [1, 2, 255] }],
      recordingBlobs: [{ sessionId: "s", projectId: "p", bytes: Uint8Array.of(7) }],
    });
    expect(restorable.tables).toEqual({ notes: manyNotes.slice(0, 3), projects: [{ id: "p" }] });
    expect(Object.getPrototypeOf(restorable.tables)).toBe(Object.prototype);
    expect(restorable.documentBlobs).toEqual([
      { documentId: "d", name: "a.pdf", mimeType: "application/pdf", bytes: Uint8Array.of(1, 2, 255) },
    ]);
    expect(restorable.recordingBlobs[0]!.bytes).toEqual(Uint8Array.of(7));
  });

  it("holds no tables when the snapshot had none, so the merge refuses it", async () => {
    const restorable = await restorableSnapshotOf({
      plaintextSha256: "",
      schemaVersion: 2,
      exportedAt: null,
      tables: null,
      documentBlobs: [],
      recordingBlobs: [],
    });
    expect(restorable.tables).toBeNull();
  });
});
