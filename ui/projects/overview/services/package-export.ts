// Export of one project as a data package: the snapshot turned into the
// package's files (JSON as the source of truth, Markdown beside it, documents
// and recordings named by their asset ids, which the native core copies from
// the files database) and written through the export folder command into a new
// folder inside one the user picks. Stored bytes that are not there, or cannot
// be looked up, never fail the export; they go to the package's missing lists.
import { writeProjectExport } from "../../work-items/api/project-export-commands";
import { errorMessageOf } from "../../../components";
import { reportAction } from "../../../data";
import type { ProjectExportFile } from "./export-folder";
import {
  artifactsMarkdown,
  documentMarkdown,
  insightsMarkdown,
  narrativeMarkdown,
  noteMarkdown,
  threadMarkdown,
} from "./package-markdown";
import { dataExportFolderName, prettyJson, slugifyExportName } from "./package-names";
import { buildProjectExportSnapshot, type ProjectExportSnapshot } from "./package-snapshot";
import { filesCommandAssets, recordingAssetId, type PackageAssets } from "./package-assets";
import { pickProjectExportDestination } from "../api/package-commands";

export const packageSchemaVersion = 2;
export const documentBlobMissing = "Original file blob was not available.";
export const recordingMissing = "Meeting recording was not available in the files database.";

export interface ExportManifest {
  exportedAt: string;
  exportMode: "data" | "portfolio";
  projectId: string;
  projectName: string;
  schemaVersion: number;
  sourceOfTruth: string;
}

export interface MissingEntry {
  id: string;
  name: string;
  reason: string;
}

export interface ExportOutcome {
  cancelled: boolean;
  destinationPath: string | null;
  writtenFiles: string[];
}

const utf8 = (path: string, content: string): ProjectExportFile => ({ path, content, encoding: "utf8" });
const json = (path: string, value: unknown) => utf8(path, prettyJson(value));

// Null when the bytes are there, else why they are missing.
async function missingReason(has: () => Promise<boolean>, reason: string): Promise<string | null> {
  try {
    return (await has()) ? null : reason;
  } catch (error) {
    return errorMessageOf(error);
  }
}

export async function buildDataExportFiles(
  snapshot: ProjectExportSnapshot,
  assets: PackageAssets = filesCommandAssets,
): Promise<ProjectExportFile[]> {
  const { project, planning, knowledge, artifacts, insights } = snapshot;
  const manifest: ExportManifest = {
    exportedAt: snapshot.exportedAt,
    exportMode: "data",
    projectId: project.id,
    projectName: project.name,
    schemaVersion: packageSchemaVersion,
    sourceOfTruth: "SQLite snapshot plus persisted local assistant state for chats.",
  };
  const files: ProjectExportFile[] = [
    json("manifest.json", manifest),
    json("project.json", project),
    json("planning/planning.json", snapshot.planningNarratives),
    json("planning/frameworks.json", planning.frameworks),
    json("planning/scqa.json", planning.scqaEntries),
    json("planning/versions.json", planning.versions),
    ...snapshot.planningNarratives.map((narrative) =>
      utf8(`planning/${slugifyExportName(narrative.title)}.md`, narrativeMarkdown(narrative)),
    ),
    json("knowledge/notes.json", knowledge.notes),
    ...knowledge.notes.map((note) => utf8(`knowledge/notes/${slugifyExportName(note.title)}.md`, noteMarkdown(note))),
    json("knowledge/documents.json", knowledge.documents),
    ...knowledge.documents.map((document) =>
      utf8(`knowledge/documents/${slugifyExportName(document.name)}.md`, documentMarkdown(document)),
    ),
  ];
  const missingFiles: MissingEntry[] = [];
  const documentChecks = await Promise.all(
    knowledge.documents.map((document) => missingReason(() => assets.hasDocument(document.id), documentBlobMissing)),
  );
  knowledge.documents.forEach((document, index) => {
    const reason = documentChecks[index];
    if (reason) missingFiles.push({ id: document.id, name: document.name, reason });
    else
      files.push({
        path: `knowledge/files/${slugifyExportName(document.id)}-${slugifyExportName(document.name)}`,
        content: document.id,
        encoding: "document-asset",
      });
  });
  files.push(
    json("knowledge/missing-files.json", missingFiles),
    json("knowledge/meeting-notes.json", knowledge.meetingNotes),
  );
  const missingRecordings: MissingEntry[] = [];
  for (const { session, transcript } of knowledge.meetingNotes) {
    const audioPath = transcript?.audioPath;
    if (!audioPath) continue;
    const reason = await missingReason(() => assets.hasRecording(audioPath), recordingMissing);
    if (reason) missingRecordings.push({ id: session.id, name: session.title, reason });
    else
      files.push({
        path: `knowledge/recordings/${slugifyExportName(session.id)}.wav`,
        content: recordingAssetId(audioPath)!,
        encoding: "recording-asset",
      });
  }
  files.push(
    json("knowledge/missing-recordings.json", missingRecordings),
    json("chats/chats.json", snapshot.chats),
    ...snapshot.chats.map((thread) =>
      utf8(`chats/${slugifyExportName(thread.title)}-${slugifyExportName(thread.id)}.md`, threadMarkdown(thread)),
    ),
    json("artifacts/artifacts.json", { actionItems: artifacts.actionItems, tasks: artifacts.tasks }),
    json("artifacts/task-relations.json", artifacts.taskRelations),
    utf8("artifacts/artifacts.md", artifactsMarkdown(artifacts.tasks)),
    json("insights/insights.json", insights),
    utf8("insights/insights.md", insightsMarkdown(insights)),
    json("insights/news-articles.json", insights.newsArticles),
    json("progression/progression.json", snapshot.progression),
    json("overview/dashboard.json", snapshot.overview.dashboardStacks),
  );
  return files;
}

export async function writeExportFolder(
  folderName: string,
  files: readonly ProjectExportFile[],
  destinationPath?: string,
): Promise<ExportOutcome> {
  const result = await writeProjectExport(folderName, files, destinationPath);
  if (!result) return { cancelled: true, destinationPath: null, writtenFiles: [] };
  return { cancelled: false, destinationPath: result.destinationPath, writtenFiles: result.writtenFiles };
}

// The package is gathered while the user chooses where it goes, so once the
// folder is chosen only the files are left to write. The momentum action is
// recorded only once files were written: a cancelled folder choice exported
// nothing.
export async function exportProjectData(
  projectId: string,
  assets: PackageAssets = filesCommandAssets,
): Promise<ExportOutcome> {
  const gathered = buildProjectExportSnapshot(projectId).then(async (snapshot) => ({
    snapshot,
    files: await buildDataExportFiles(snapshot, assets),
  }));
  // A failure is answered once the folder choice has ended, never unhandled.
  gathered.catch(() => undefined);
  const destination = await pickProjectExportDestination();
  if (destination === null) return { cancelled: true, destinationPath: null, writtenFiles: [] };
  const { snapshot, files } = await gathered;
  const outcome = await writeExportFolder(
    dataExportFolderName(snapshot.project.name, snapshot.exportedAt),
    files,
    destination,
  );
  if (!outcome.cancelled)
    reportAction({
      action: "planning_snapshot_created",
      entityId: `project-export:${projectId}`,
      occurredAt: snapshot.exportedAt,
      metadata: {
        exportMode: "data",
        normalizedContent: `data|${snapshot.project.name}|${snapshot.exportedAt}`.toLowerCase(),
        title: snapshot.project.name,
      },
    });
  return outcome;
}
