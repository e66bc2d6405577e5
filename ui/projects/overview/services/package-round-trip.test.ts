// @vitest-environment jsdom
// Export and import through the real native core: the folder picker of the
// headless core answers one fixed folder, which the tests turn from the export
// destination into the written export folder by renaming.
import {
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  renameSync,
  rmSync,
  symlinkSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { beforeEach, describe, expect, it } from "vitest";
import { getWorkspaceDbExecutor, type BindValue } from "../../../data";
import { assistantStoreKey, readAssistantThreads } from "../../../ai";
import { useNativeWorkspace } from "../../../testing/native-workspace";
import { exportProjectData } from "./package-export";
import { buildImportPreview, notADataPackage, type ImportFolder } from "./package-read";
import { importProjectData, unknownTemplate } from "./package-import";

const base = mkdtempSync(path.join(tmpdir(), "tavorin-package-test-"));
const picked = path.join(base, "picked");
const native = useNativeWorkspace({ env: { TAVORIN_HEADLESS_PICK_FOLDER: picked } });

async function sql(query: string, values: BindValue[] = []) {
  return (await getWorkspaceDbExecutor()).execute(query, values);
}
async function rows(query: string, values: BindValue[] = []) {
  return (await getWorkspaceDbExecutor()).select(query, values);
}

const pdfBytes = new TextEncoder().encode("%PDF-1.4 imagined document bytes");

async function seedProject(id = "project-p", name = "P") {
  await sql("INSERT INTO projects (id, name, description, metadata) VALUES ($1, $2, 'About P', $3)", [
    id,
    name,
    JSON.stringify({ actionItems: [{ id: "action-item-1", title: "Board", type: "kanban" }] }),
  ]);
  for (const [noteId, content] of [
    ["note-1", "first"],
    ["note-2", "second"],
  ] as const)
    await sql("INSERT INTO notes (id, title, content, project_id) VALUES ($1, 'Same title', $2, $3)", [
      `${id}-${noteId}`,
      content,
      id,
    ]);
  for (const [documentId, docName] of [
    ["doc-1", "Plan.pdf"],
    ["doc-2", "Lost.pdf"],
  ] as const)
    await sql(
      "INSERT INTO documents (id, project_id, name, file_path, mime_type, kind, extracted_text) VALUES ($1, $2, $3, $4, 'application/pdf', 'pdf', 'findable words')",
      [`${id}-${documentId}`, id, docName, `tavorin-files://document/${id}-${documentId}`],
    );
  await native().raw("save_document_blob", {
    assetId: `${id}-doc-1`,
    projectId: id,
    linkedId: `${id}-doc-1`,
    name: "Plan.pdf",
    mimeType: "application/pdf",
    data: Array.from(pdfBytes),
  });
  // The subtask comes first in the table's order.
  await sql("INSERT INTO tasks (id, project_id, title, sort_order) VALUES ($1, $2, 'Parent', 2)", [
    `${id}-task-parent`,
    id,
  ]);
  await sql("INSERT INTO tasks (id, project_id, title, sort_order, parent_id) VALUES ($1, $2, 'Child', 1, $3)", [
    `${id}-task-child`,
    id,
    `${id}-task-parent`,
  ]);
  await sql("INSERT OR IGNORE INTO tags (id, name, color) VALUES ('tag-urgent', 'urgent', '#f00')");
  await sql("INSERT INTO task_tags (task_id, tag_id) VALUES ($1, 'tag-urgent')", [`${id}-task-child`]);
  await sql(
    "INSERT INTO framework_instances (id, template_id, project_id, title) VALUES ($1, 'template-swot', $2, 'SWOT')",
    [`${id}-fw`, id],
  );
  await sql(
    "INSERT INTO framework_sections (id, instance_id, section_key, content) VALUES ($1, $2, 'strengths', 'Strong team')",
    [`${id}-section`, `${id}-fw`],
  );
  await sql("INSERT INTO meeting_note_sessions (id, project_id, title) VALUES ($1, $2, 'Kick-off')", [
    `${id}-meeting`,
    id,
  ]);
  const saved = (await native().raw("save_recording_wav_to_asset", {
    samples: Array.from({ length: 16_000 }, (_, index) => Math.round(Math.sin(index / 10) * 8000)),
    sampleRate: 16000,
    projectId: id,
    sessionId: `${id}-meeting`,
  })) as { storageUri: string };
  await sql(
    "INSERT INTO meeting_note_transcripts (session_id, refined_transcript, audio_path, has_summary_generated) VALUES ($1, 'We met.', $2, 1)",
    [`${id}-meeting`, saved.storageUri],
  );
  const threads = readAssistantThreads();
  localStorage.setItem(
    assistantStoreKey,
    JSON.stringify({
      state: {
        threads: [
          ...threads,
          {
            id: `${id}-thread`,
            title: "Launch chat",
            updatedAt: "2030-01-01T00:00:00.000Z",
            projectContextProjectId: id,
            initialProjectContextProjectId: id,
            messages: [
              {
                id: `${id}-message`,
                role: "assistant",
                content: "Ship it on Monday.",
                createdAt: "2030-01-01T00:00:00.000Z",
              },
            ],
          },
        ],
      },
      version: 0,
    }),
  );
}

// Makes the picker answer the one export folder written into it.
function pickWrittenExport(): string {
  const [name] = readdirSync(picked);
  const destination = path.join(base, "destination");
  rmSync(destination, { recursive: true, force: true });
  renameSync(picked, destination);
  renameSync(path.join(destination, name!), picked);
  return name!;
}

async function readPicked(): Promise<ImportFolder & { skippedEntries: string[] }> {
  return (await native().invoke("read_project_export_folder")) as ImportFolder & { skippedEntries: string[] };
}

// Everything of a project that an import may change: its rows and its files.
async function projectState(projectId: string) {
  const tablesOf = ["notes", "documents", "tasks", "framework_instances", "meeting_note_sessions"];
  const state: Record<string, unknown> = {
    project: await rows("SELECT name, description, metadata FROM projects WHERE id = $1", [projectId]),
  };
  for (const table of tablesOf)
    state[table] = await rows(`SELECT * FROM ${table} WHERE project_id = $1 ORDER BY id`, [projectId]);
  state.transcripts = await rows("SELECT * FROM meeting_note_transcripts ORDER BY session_id");
  const documents = state.documents as { id: string }[];
  state.bytes = await Promise.all(documents.map(async (document) => storedLength(document.id)));
  return state;
}

async function storedLength(assetId: string): Promise<number> {
  try {
    return Array.from((await native().raw("read_document_blob", { assetId })) as number[]).length;
  } catch {
    return 0;
  }
}

beforeEach(() => {
  rmSync(picked, { recursive: true, force: true });
  mkdirSync(picked, { recursive: true });
  localStorage.clear();
});

describe("project data packages", () => {
  it("export writes the package layout, with what could not be read listed", async () => {
    await seedProject();
    const outcome = await exportProjectData("project-p");
    expect(outcome.cancelled).toBe(false);
    expect(path.basename(outcome.destinationPath!)).toMatch(/^P-data-\d{4}-\d\d-\d\dT\d\d-\d\d-\d\d-\d{3}Z$/);
    const written = outcome.writtenFiles;
    expect(written.slice(0, 6)).toEqual([
      "manifest.json",
      "project.json",
      "planning/planning.json",
      "planning/frameworks.json",
      "planning/scqa.json",
      "planning/versions.json",
    ]);
    expect(written).toEqual(
      expect.arrayContaining([
        "knowledge/notes/Same-title.md",
        "knowledge/files/project-p-doc-1-Plan.pdf",
        "knowledge/recordings/project-p-meeting.wav",
        "chats/Launch-chat-project-p-thread.md",
        "artifacts/artifacts.md",
        "insights/insights.md",
        "progression/progression.json",
        "overview/dashboard.json",
      ]),
    );
    const folder = outcome.destinationPath!;
    const manifest = JSON.parse(readFileSync(path.join(folder, "manifest.json"), "utf8"));
    expect(manifest).toMatchObject({ exportMode: "data", projectId: "project-p", projectName: "P", schemaVersion: 2 });
    expect(JSON.parse(readFileSync(path.join(folder, "knowledge/missing-files.json"), "utf8"))).toEqual([
      { id: "project-p-doc-2", name: "Lost.pdf", reason: "Original file blob was not available." },
    ]);
    expect(readFileSync(path.join(folder, "knowledge/files/project-p-doc-1-Plan.pdf"))).toEqual(Buffer.from(pdfBytes));
    expect(readFileSync(path.join(folder, "knowledge/recordings/project-p-meeting.wav")).length).toBe(44 + 32_000);
    expect(readFileSync(path.join(folder, "project.json"), "utf8")).toMatch(
      /^\{\n {2}"id": "project-p",[\s\S]*\n\}\n$/,
    );
  });

  it("imports twice as new projects with new ids, playable recordings and stored bytes", async () => {
    await seedProject();
    await exportProjectData("project-p");
    pickWrittenExport();
    // A link planted in a received package is never followed, only reported.
    writeFileSync(path.join(base, "secret"), "private");
    symlinkSync(path.join(base, "secret"), path.join(picked, "knowledge/files/project-p-doc-2-Lost.pdf"));
    const folder = await readPicked();
    expect(buildImportPreview(folder)).toMatchObject({
      counts: { tasks: 2, notes: 2, documents: 2, frameworks: 1, meetingNotes: 1, chats: 1, actionItems: 1 },
      projectName: "P",
      schemaVersion: 2,
      sourceProjectId: "project-p",
      missingFileCount: 1,
      warnings: ["1 original document file(s) were missing from the export."],
    });

    const first = await importProjectData({ folder, mode: "new" });
    const second = await importProjectData({ folder, mode: "new" });
    expect([first.projectName, second.projectName]).toEqual(["P (imported)", "P (imported 2)"]);
    expect(first.warnings).toEqual([
      "1 original document file(s) were missing from the export.",
      "Skipped 1 link(s) or special file(s) in the export folder: knowledge/files/project-p-doc-2-Lost.pdf.",
    ]);
    for (const { projectId } of [first, second]) {
      expect(projectId).toMatch(/^project-[0-9a-f-]{36}$/);
      const tasks = await rows("SELECT id, title, parent_id FROM tasks WHERE project_id = $1 ORDER BY title", [
        projectId,
      ]);
      expect(tasks.map((task) => task.title)).toEqual(["Child", "Parent"]);
      expect(tasks[0]!.parent_id).toBe(tasks[1]!.id);
      expect(String(tasks[0]!.id)).toMatch(/^task-/);
      expect(await rows("SELECT tag_id FROM task_tags WHERE task_id = $1", [tasks[0]!.id!])).toEqual([
        { tag_id: "tag-urgent" },
      ]);

      const documents = await rows("SELECT id, name, file_path FROM documents WHERE project_id = $1 ORDER BY name", [
        projectId,
      ]);
      expect(documents.map((document) => document.name)).toEqual(["Lost.pdf", "Plan.pdf"]);
      expect(documents[0]!.file_path).toBe("");
      expect(documents[1]!.file_path).toBe(`tavorin-files://document/${documents[1]!.id}`);
      expect(Array.from((await native().raw("read_document_blob", { assetId: documents[1]!.id })) as number[])).toEqual(
        Array.from(pdfBytes),
      );

      const [transcript] = await rows(
        "SELECT t.audio_path, t.has_summary_generated FROM meeting_note_transcripts t JOIN meeting_note_sessions s ON s.id = t.session_id WHERE s.project_id = $1",
        [projectId],
      );
      expect(transcript!.has_summary_generated).toBe(1);
      const assetId = String(transcript!.audio_path).replace("tavorin-files://recording/", "");
      expect(
        ((await native().raw("read_recording_wav_from_asset", { assetId })) as { durationMs: number }).durationMs,
      ).toBe(1000);

      const [instance] = await rows("SELECT id FROM framework_instances WHERE project_id = $1", [projectId]);
      expect(await rows("SELECT content FROM framework_sections WHERE instance_id = $1", [instance!.id!])).toEqual([
        { content: "Strong team" },
      ]);
      const [project] = await rows("SELECT metadata FROM projects WHERE id = $1", [projectId]);
      expect(JSON.parse(String(project!.metadata)).actionItems[0].id).toMatch(/^action-item-[0-9a-f-]{36}$/);
    }
    const threads = readAssistantThreads();
    expect(threads.map((thread) => thread.projectContextProjectId)).toEqual([
      second.projectId,
      first.projectId,
      "project-p",
    ]);
    expect(new Set(threads.map((thread) => thread.id)).size).toBe(3);
    // The source project is untouched.
    expect(await rows("SELECT count(*) AS n FROM tasks WHERE project_id = 'project-p'")).toEqual([{ n: 2 }]);
  });

  it("a replace that fails at any point leaves the target's rows and files as they were", async () => {
    await seedProject();
    await seedProject("project-target", "Target");
    await exportProjectData("project-p");
    pickWrittenExport();
    const frameworksFile = path.join(picked, "planning/frameworks.json");
    const tasksFile = path.join(picked, "artifacts/artifacts.json");
    const goodFrameworks = readFileSync(frameworksFile, "utf8");
    const goodTasks = readFileSync(tasksFile, "utf8");
    const before = await projectState("project-target");
    const assetsBefore = await rows("SELECT count(*) AS n FROM documents");

    const unknown = JSON.parse(goodFrameworks);
    unknown[0].instance.templateId = "template-nowhere";
    writeFileSync(frameworksFile, JSON.stringify(unknown));
    await expect(
      importProjectData({ folder: await readPicked(), mode: "replace", targetProjectId: "project-target" }),
    ).rejects.toThrow(unknownTemplate("template-nowhere"));
    expect(await projectState("project-target")).toEqual(before);

    // This one fails inside the transaction, after the wipe and most rows were written.
    writeFileSync(frameworksFile, goodFrameworks);
    const artifacts = JSON.parse(goodTasks);
    artifacts.tasks[1].status = "paused";
    writeFileSync(tasksFile, JSON.stringify(artifacts));
    await expect(
      importProjectData({ folder: await readPicked(), mode: "replace", targetProjectId: "project-target" }),
    ).rejects.toThrow(/^Could not execute database statement: CHECK constraint failed/);
    expect(await projectState("project-target")).toEqual(before);
    expect(await rows("SELECT count(*) AS n FROM documents")).toEqual(assetsBefore);

    writeFileSync(tasksFile, goodTasks);
    const restored = await importProjectData({
      folder: await readPicked(),
      mode: "replace",
      targetProjectId: "project-target",
    });
    expect(restored).toMatchObject({ projectId: "project-target", projectName: "P" });
    const after = await projectState("project-target");
    expect((after.tasks as { title: string }[]).map((task) => task.title).sort()).toEqual(["Child", "Parent"]);
    expect((after.tasks as { id: string }[]).every((task) => !task.id.startsWith("project-"))).toBe(true);
    // The target's own old bytes went once the new ones were in.
    expect(await storedLength("project-target-doc-1")).toBe(0);
    expect(after.bytes).toEqual(expect.arrayContaining([pdfBytes.length]));
    // The source project still has everything.
    expect(await projectState("project-p")).toMatchObject({ bytes: [pdfBytes.length, 0] });
    expect(readAssistantThreads().filter((thread) => thread.projectContextProjectId === "project-target")).toHaveLength(
      1,
    );
  });

  it("reads damaged and foreign packages as the rules say", async () => {
    const manifest = (value: unknown) => ({
      path: "manifest.json",
      content: JSON.stringify(value),
      encoding: "utf8" as const,
    });
    const project = {
      path: "project.json",
      content: JSON.stringify({ id: "project-x", name: "X" }),
      encoding: "utf8" as const,
    };
    const folder = (...files: ImportFolder["files"]) => ({ folderPath: "/x", files });
    expect(() => buildImportPreview(folder(manifest({ exportMode: "portfolio" }), project))).toThrow(notADataPackage);
    expect(() => buildImportPreview(folder(manifest({ exportMode: "data" })))).toThrow(
      "Export folder is missing project.json.",
    );
    const damaged = buildImportPreview(
      folder(manifest({ exportMode: "data" }), project, {
        path: "knowledge\\notes.json",
        content: '[{"id": broken',
        encoding: "utf8",
      }),
    );
    expect(damaged.counts.notes).toBe(0);
    expect(damaged.schemaVersion).toBe(1);
    expect(damaged.warnings).toEqual([
      "This export uses schema v1. Strategy frameworks, meeting notes, progression, and overview layout may not fully restore.",
    ]);
  });

  it("writes every task of a package whose references it cannot keep, dropping only those references", async () => {
    const utf8 = (file: string, value: unknown) => ({
      path: file,
      content: JSON.stringify(value),
      encoding: "utf8" as const,
    });
    const task = (id: string, parentId: string | null) => ({
      id,
      title: id,
      parentId,
      status: "todo",
      priority: "medium",
      metadata: {},
    });
    const folder: ImportFolder = {
      folderPath: "/package",
      files: [
        utf8("manifest.json", { exportMode: "data", projectId: "project-old", schemaVersion: 2 }),
        utf8("project.json", { id: "project-old", name: "Loose ends", metadata: {} }),
        // A child before its parent, a parent that is not in the package, and a cycle of two.
        utf8("artifacts/artifacts.json", {
          actionItems: [],
          tasks: [
            task("child", "parent"),
            task("parent", null),
            task("orphan", "gone"),
            task("loop-a", "loop-b"),
            task("loop-b", "loop-a"),
          ],
        }),
        utf8("artifacts/task-relations.json", {
          assignees: [{ id: "a1", name: "Ira", role: "responsible", taskId: "gone" }],
          dependencies: [
            { id: "d1", predecessorId: "parent", successorId: "child", dependencyType: "finish_to_start" },
            { id: "d2", predecessorId: "gone", successorId: "child", dependencyType: "finish_to_start" },
          ],
          tags: [],
          taskTags: [{ taskId: "child", tagId: "tag-gone" }],
        }),
        utf8("planning/frameworks.json", [
          { instance: { id: "fw", templateId: "template-swot", noteId: "note-gone", title: "SWOT" }, sections: [] },
        ]),
      ],
    };
    const { projectId } = await importProjectData({ folder, mode: "new" });
    const tasks = await rows(
      "SELECT title, (SELECT title FROM tasks p WHERE p.id = t.parent_id) AS parent FROM tasks t WHERE project_id = $1 ORDER BY title",
      [projectId],
    );
    expect(tasks.find((row) => row.title === "child")?.parent).toBe("parent");
    expect(tasks.find((row) => row.title === "orphan")?.parent).toBeNull();
    expect(tasks.filter((row) => String(row.title).startsWith("loop-") && row.parent === null)).toHaveLength(1);
    expect(
      await rows(
        "SELECT count(*) AS n FROM task_dependencies WHERE successor_id IN (SELECT id FROM tasks WHERE project_id = $1)",
        [projectId],
      ),
    ).toEqual([{ n: 1 }]);
    expect(await rows("SELECT note_id FROM framework_instances WHERE project_id = $1", [projectId])).toEqual([
      { note_id: null },
    ]);
  });
});
