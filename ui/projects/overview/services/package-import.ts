// Import of a data package, as a new project or over an existing one.
//
// The whole package is parsed and checked before anything is written. Every id
// is given anew (the target project keeps its own), so a package can never meet
// rows of another project under the same keys, whichever project it came from.
// The bytes are stored first under the new ids, then every row change (in a
// replace, the wipe of the target too) runs as one transaction: a failure rolls
// it back and removes the bytes just stored, leaving the workspace as it was.
// Only after the rows are in are the target's old files deleted and the
// browser-kept content (chats, versions, insights, layout) written.
import {
  articleKey,
  createId,
  getWorkspaceDbExecutor,
  isPlainObject,
  nowIso,
  type BatchStatement,
  type JsonObject,
  type WorkspaceDbExecutor,
} from "../../../data";
import { filesCommandAssets, isFilesUri, type PackageAssets, type PackageFilesImport } from "./package-assets";
import { base64ToBytes } from "./package-names";
import {
  parseImportFolder,
  previewWarnings,
  type ImportFolder,
  type PackageBytes,
  type ParsedPackage,
} from "./package-read";
import { insertRow, tables } from "./package-rows";
import { restoreBrowserContent, removeProjectBrowserContent } from "./package-browser-content";
import { ImportIdRemapper, remapSnapshot } from "./package-remap";

export const chooseFolderFirst = "Choose an export folder before importing.";
export const projectNameRequired = "Project name is required.";
export const chooseTargetProject = "Choose a project to restore into.";
export const targetProjectMissing = "Target project was not found.";
export const unknownTemplate = (id: string) =>
  `The export uses the framework template "${id}", which this workspace does not have and the export does not describe.`;
export const skippedEntriesWarning = (paths: readonly string[]) =>
  `Skipped ${paths.length} link(s) or special file(s) in the export folder: ${paths.join(", ")}.`;

export interface ImportRequest {
  folder: (ImportFolder & { skippedEntries?: string[] }) | null;
  mode: "new" | "replace";
  projectName?: string;
  targetProjectId?: string;
}

export interface ImportOutcome {
  cancelled: false;
  projectId: string;
  projectName: string;
  warnings: string[];
}

export async function uniqueProjectName(db: WorkspaceDbExecutor, name: string): Promise<string> {
  const taken = new Set((await db.select<{ name: string }>("SELECT name FROM projects")).map((row) => row.name));
  if (!taken.has(name)) return name;
  if (!taken.has(`${name} (imported)`)) return `${name} (imported)`;
  for (let n = 2; ; n += 1) if (!taken.has(`${name} (imported ${n})`)) return `${name} (imported ${n})`;
}

// Templates the workspace lacks are written from the package when it describes
// them whole; otherwise the import is refused before anything changes.
function templateRows(knownIds: readonly string[], parsed: ParsedPackage, now: string): BatchStatement[] {
  const known = new Set(knownIds);
  const statements: BatchStatement[] = [];
  for (const { instance, template } of parsed.snapshot.planning.frameworks) {
    const id = instance?.templateId;
    if (typeof id !== "string" || known.has(id)) continue;
    const described =
      isPlainObject(template) &&
      template.id === id &&
      typeof template.name === "string" &&
      isPlainObject(template.schema);
    if (!described) throw new Error(unknownTemplate(String(id)));
    known.add(id);
    statements.push(insertRow(tables.frameworkTemplates, template as unknown as JsonObject, { is_builtin: 0 }, now));
  }
  return statements;
}

// Parents before children; a parent the package does not hold, or one that
// closes a cycle, is dropped, so every task can be written.
export function orderTasksParentsFirst<T extends { id: string; parentId: string | null }>(tasks: readonly T[]): T[] {
  const byId = new Map(tasks.map((task) => [task.id, task]));
  const ordered: T[] = [];
  const state = new Map<string, "visiting" | "done">();
  const visit = (task: T) => {
    if (state.get(task.id) === "done") return;
    state.set(task.id, "visiting");
    let parentId = task.parentId && byId.has(task.parentId) ? task.parentId : null;
    if (parentId && state.get(parentId) === "visiting") parentId = null;
    if (parentId) visit(byId.get(parentId)!);
    state.set(task.id, "done");
    ordered.push(parentId === task.parentId ? task : { ...task, parentId });
  };
  for (const task of tasks) visit(task);
  return ordered;
}

async function wipeStatements(db: WorkspaceDbExecutor, projectId: string): Promise<BatchStatement[]> {
  const by = (query: string): BatchStatement => ({ query, bindValues: [projectId] });
  const statements = [
    by(
      "DELETE FROM meeting_note_transcripts WHERE session_id IN (SELECT id FROM meeting_note_sessions WHERE project_id = $1)",
    ),
    by("DELETE FROM meeting_note_sessions WHERE project_id = $1"),
    by("DELETE FROM news_articles WHERE project_id = $1"),
    by("DELETE FROM scqa_entries WHERE project_id = $1"),
    by(
      "DELETE FROM links WHERE (source_type = 'note' AND source_id IN (SELECT id FROM notes WHERE project_id = $1)) OR (target_type = 'note' AND target_id IN (SELECT id FROM notes WHERE project_id = $1)) OR (source_type = 'task' AND source_id IN (SELECT id FROM tasks WHERE project_id = $1)) OR (target_type = 'task' AND target_id IN (SELECT id FROM tasks WHERE project_id = $1)) OR (source_type = 'framework_instance' AND source_id IN (SELECT id FROM framework_instances WHERE project_id = $1)) OR (target_type = 'framework_instance' AND target_id IN (SELECT id FROM framework_instances WHERE project_id = $1))",
    ),
    by(
      "DELETE FROM framework_sections WHERE instance_id IN (SELECT id FROM framework_instances WHERE project_id = $1)",
    ),
    by("DELETE FROM framework_instances WHERE project_id = $1"),
    by("DELETE FROM documents WHERE project_id = $1"),
    by("DELETE FROM notes WHERE project_id = $1"),
    by("DELETE FROM tasks WHERE project_id = $1"),
    by("DELETE FROM progression_events WHERE scope = 'project' AND scope_id = $1"),
    by("DELETE FROM project_progression_cycles WHERE project_id = $1"),
    by("DELETE FROM progression_profiles WHERE scope = 'project' AND scope_id = $1"),
  ];
  // The knowledge index's tables exist once the index was first used.
  const index = await db.select<{ name: string }>(
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name IN ('knowledge_chunk_vec', 'knowledge_chunk_map')",
  );
  for (const { name } of [...index].sort((a, b) => b.name.localeCompare(a.name)))
    statements.push(
      by(
        `DELETE FROM ${name === "knowledge_chunk_vec" ? "knowledge_chunk_vec" : "knowledge_chunk_map"} WHERE project_id = $1`,
      ),
    );
  return statements;
}

interface StoredBytes {
  documentPaths: Map<string, string>;
  recordingPaths: Map<string, string>;
  assets: string[];
}

// A package's byte files go to the native core in one call (one transaction
// for the documents, their bytes never crossing the page); bytes a folder
// answered as base64 text are stored one by one.
async function storeBytes(
  parsed: ParsedPackage,
  folderPath: string,
  remapper: ImportIdRemapper,
  projectId: string,
  assets: PackageAssets,
): Promise<StoredBytes> {
  const stored: StoredBytes = { documentPaths: new Map(), recordingPaths: new Map(), assets: [] };
  const fromFolder: PackageFilesImport["files"] = [];
  const keepFromFolder: ((uri: string) => void)[] = [];
  try {
    for (const document of parsed.snapshot.knowledge.documents) {
      const file = parsed.documentBlobs.get(document.id);
      if (file === undefined) continue;
      const documentId = remapper.remap(document.id, "document");
      const name = document.name || documentId;
      const mimeType = document.mimeType || "application/octet-stream";
      const keep = (uri: string) => {
        stored.assets.push(documentId);
        stored.documentPaths.set(documentId, uri);
      };
      if (file.encoding === "file") {
        fromFolder.push({ path: file.path, kind: "document", assetId: documentId, name, mimeType });
        keepFromFolder.push(keep);
      } else
        keep(await assets.saveDocument({ documentId, projectId, name, mimeType, bytes: base64ToBytes(file.content) }));
    }
    for (const { session, transcript } of parsed.snapshot.knowledge.meetingNotes) {
      const file = parsed.recordingBlobs.get(session.id);
      if (file === undefined || !transcript) continue;
      const sessionId = remapper.remap(session.id, "meeting");
      const keep = (uri: string) => {
        stored.assets.push(uri);
        stored.recordingPaths.set(sessionId, uri);
      };
      if (file.encoding === "file") {
        fromFolder.push({
          path: file.path,
          kind: "recording",
          assetId: sessionId,
          name: `${sessionId}.wav`,
          mimeType: "audio/wav",
        });
        keepFromFolder.push(keep);
      } else keep(await assets.importRecording({ projectId, sessionId, bytes: base64ToBytes(file.content) }));
    }
    if (fromFolder.length > 0) {
      const uris = await assets.importPackageFiles({ folderPath, projectId, files: fromFolder });
      keepFromFolder.forEach((keep, index) => keep(uris[index] ?? ""));
    }
  } catch (error) {
    await removeAssets(stored.assets, assets);
    throw error;
  }
  return stored;
}

async function removeAssets(ids: readonly string[], assets: PackageAssets): Promise<void> {
  for (const id of ids) await assets.deleteAsset(id).catch(() => undefined);
}

async function oldAssetsOf(db: WorkspaceDbExecutor, projectId: string): Promise<string[]> {
  const documents = await db.select<{ id: string }>("SELECT id FROM documents WHERE project_id = $1", [projectId]);
  const recordings = await db.select<{ audio_path: string | null }>(
    "SELECT audio_path FROM meeting_note_transcripts WHERE session_id IN (SELECT id FROM meeting_note_sessions WHERE project_id = $1)",
    [projectId],
  );
  return [
    ...documents.map((row) => row.id),
    ...recordings.map((row) => row.audio_path).filter((path): path is string => isFilesUri(path)),
  ];
}

export async function importProjectData(
  request: ImportRequest,
  assets: PackageAssets = filesCommandAssets,
): Promise<ImportOutcome> {
  if (!request.folder) throw new Error(chooseFolderFirst);
  const parsed = parseImportFolder(request.folder);
  const db = await getWorkspaceDbExecutor();
  const now = nowIso();
  // What every import reads whatever its mode, asked for at once.
  const shared = Promise.all([
    db.select<{ id: string }>("SELECT id FROM framework_templates"),
    db.select<{ id: string; name: string }>("SELECT id, name FROM tags"),
  ]);
  shared.catch(() => undefined);
  const source = parsed.snapshot.project;
  const statements: BatchStatement[] = [];
  let projectId: string;
  let projectName: string;
  let oldAssets: string[] = [];
  let oldInstanceIds: string[] = [];
  if (request.mode === "new") {
    const name = (request.projectName ?? "").trim() || String(source.name ?? "").trim();
    if (!name) throw new Error(projectNameRequired);
    projectName = await uniqueProjectName(db, name);
    projectId = createId("project");
    statements.push({
      query:
        "INSERT INTO projects (id, name, description, status, experience_mode, metadata, created_at, updated_at) VALUES ($1, $2, $3, $4, $5, '{}', $6, $6)",
      bindValues: [
        projectId,
        projectName,
        source.description ?? "",
        source.status ?? "active",
        source.experienceMode ?? "standard",
        now,
      ],
    });
  } else {
    if (!request.targetProjectId) throw new Error(chooseTargetProject);
    const target = await db.select<{ id: string; name: string }>("SELECT id, name FROM projects WHERE id = $1", [
      request.targetProjectId,
    ]);
    if (target.length === 0) throw new Error(targetProjectMissing);
    projectId = target[0]!.id;
    projectName = (request.projectName ?? "").trim() || String(source.name ?? "").trim() || target[0]!.name;
    oldAssets = await oldAssetsOf(db, projectId);
    oldInstanceIds = (
      await db.select<{ id: string }>("SELECT id FROM framework_instances WHERE project_id = $1", [projectId])
    ).map((row) => row.id);
    statements.push(...(await wipeStatements(db, projectId)));
  }
  const [templates, tags] = await shared;
  statements.push(
    ...templateRows(
      templates.map((row) => row.id),
      parsed,
      now,
    ),
  );

  const remapper = new ImportIdRemapper();
  remapper.setFixedMapping(source.id, projectId);
  const existingTags = new Map(tags.map((row) => [row.name, row.id]));
  const snapshot = remapSnapshot(parsed.snapshot, remapper, projectId, existingTags);
  const stored = await storeBytes(parsed, request.folder.folderPath, remapper, projectId, assets);
  statements.push(...rowStatements(snapshot, projectId, projectName, stored, existingTags, now));
  try {
    await db.executeBatch(statements);
  } catch (error) {
    await removeAssets(stored.assets, assets);
    throw error;
  }
  if (request.mode === "replace") {
    await removeAssets(oldAssets, assets);
    removeProjectBrowserContent(projectId, oldInstanceIds);
  }
  restoreBrowserContent(snapshot, projectId);
  const warnings = previewWarnings(parsed);
  if (request.folder.skippedEntries?.length) warnings.push(skippedEntriesWarning(request.folder.skippedEntries));
  return { cancelled: false, projectId, projectName, warnings };
}

function rowStatements(
  snapshot: ParsedPackage["snapshot"],
  projectId: string,
  projectName: string,
  stored: StoredBytes,
  existingTags: Map<string, string>,
  now: string,
): BatchStatement[] {
  const { project, planning, knowledge, artifacts, insights, progression } = snapshot;
  const rows: BatchStatement[] = [
    {
      query:
        "UPDATE projects SET description = $2, experience_mode = $3, metadata = $4, name = $5, status = $6, updated_at = $7 WHERE id = $1",
      bindValues: [
        projectId,
        project.description ?? "",
        project.experienceMode === "momentum" ? "momentum" : "standard",
        JSON.stringify(project.metadata ?? {}),
        projectName,
        project.status ?? "active",
        now,
      ],
    },
  ];
  const owned = { project_id: projectId };
  const record = (value: unknown) => value as JsonObject;
  for (const note of knowledge.notes) rows.push(insertRow(tables.notes, record(note), owned, now));
  for (const document of knowledge.documents)
    rows.push(
      insertRow(
        tables.documents,
        record(document),
        { ...owned, file_path: stored.documentPaths.get(document.id) ?? "" },
        now,
      ),
    );
  // References the package cannot satisfy are dropped rather than failing the import.
  const noteIds = new Set(knowledge.notes.map((note) => note.id));
  const taskIds = new Set(artifacts.tasks.map((task) => task.id));
  const tagIds = new Set([...artifacts.taskRelations.tags.map((tag) => tag.id), ...existingTags.values()]);
  for (const { instance, sections } of planning.frameworks) {
    const noteId = instance.noteId && noteIds.has(instance.noteId) ? instance.noteId : null;
    rows.push(insertRow(tables.frameworkInstances, record(instance), { ...owned, note_id: noteId }, now));
    for (const section of sections ?? []) rows.push(insertRow(tables.frameworkSections, record(section), {}, now));
  }
  for (const entry of planning.scqaEntries) rows.push(insertRow(tables.scqaEntries, record(entry), owned, now));
  for (const task of orderTasksParentsFirst(artifacts.tasks))
    rows.push(insertRow(tables.tasks, record(task), owned, now));
  for (const tag of artifacts.taskRelations.tags) {
    if (existingTags.has(tag.name))
      rows.push({ query: "UPDATE tags SET color = $2 WHERE name = $1", bindValues: [tag.name, tag.color ?? null] });
    else rows.push(insertRow(tables.tags, record(tag), {}, now));
  }
  for (const assignee of artifacts.taskRelations.assignees)
    if (taskIds.has(assignee.taskId)) rows.push(insertRow(tables.assignees, record(assignee), {}, now));
  for (const dependency of artifacts.taskRelations.dependencies)
    if (taskIds.has(dependency.predecessorId) && taskIds.has(dependency.successorId))
      rows.push(insertRow(tables.dependencies, record(dependency), {}, now));
  for (const pair of artifacts.taskRelations.taskTags)
    if (taskIds.has(pair.taskId) && tagIds.has(pair.tagId))
      rows.push(insertRow(tables.taskTags, record(pair), {}, now));
  for (const article of insights.newsArticles) {
    const insert = insertRow(
      tables.newsArticles,
      record(article),
      {
        ...owned,
        article_id: String(article.id ?? ""),
        article_key: articleKey(String(article.link ?? ""), String(article.title ?? "")),
        id: createId("news-article"),
      },
      now,
    );
    // One project's article key is unique; a package listing one twice keeps the first.
    rows.push({ ...insert, query: insert.query.replace(/^INSERT INTO/, "INSERT OR IGNORE INTO") });
  }
  for (const { session, transcript } of knowledge.meetingNotes) {
    rows.push(insertRow(tables.sessions, record(session), owned, now));
    if (transcript)
      rows.push(
        insertRow(
          tables.transcripts,
          record(transcript),
          {
            session_id: session.id,
            audio_path: stored.recordingPaths.get(session.id) ?? null,
          },
          now,
        ),
      );
  }
  const scoped = { ...owned, scope: "project", scope_id: projectId };
  if (progression.profile) rows.push(insertRow(tables.profiles, progression.profile, scoped, now));
  for (const event of progression.events) rows.push(insertRow(tables.events, event, scoped, now));
  for (const cycle of progression.cycles) rows.push(insertRow(tables.cycles, cycle, owned, now));
  return rows;
}
