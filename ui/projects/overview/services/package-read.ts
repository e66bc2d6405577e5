// Reading a data package back: the folder's files (as the import command
// answered them) parsed into a snapshot, the stored bytes found by path, and
// the preview the import dialog shows. A JSON file counts only when it is UTF-8
// text that parses; a missing or damaged one reads as its empty value, except
// the manifest and project.json, without which nothing is imported.
import { isPlainObject, type Document, type Project, type Task } from "../../../data";
import { parseAssistantThreads } from "../../../ai";
import type { PackageByteFile, PackageFile, ProjectExportFile } from "./export-folder";
import type { ExportManifest, MissingEntry } from "./package-export";
import {
  emptyGeneration,
  emptyVersions,
  type PackageInsights,
  type PackageProgression,
  type ProjectExportSnapshot,
  type TaskRelations,
  type MeetingNoteExport,
} from "./package-snapshot";

export const notADataPackage = "Selected folder is not a valid Export Data package.";
export const projectFileMissing = "Export folder is missing project.json.";
export const schemaV1Warning =
  "This export uses schema v1. Strategy frameworks, meeting notes, progression, and overview layout may not fully restore.";
export const missingFilesWarning = (count: number) =>
  `${count} original document file(s) were missing from the export.`;
export const missingRecordingsWarning = (count: number) =>
  `${count} meeting recording(s) were missing from the export.`;

export interface ImportFolder {
  folderPath: string;
  files: PackageFile[];
}

// A package's stored bytes: a byte file the native core reads from the folder,
// or (from a folder read some other way) base64 text.
export type PackageBytes = PackageByteFile | (ProjectExportFile & { encoding: "base64" });
const isPackageBytes = (file: PackageFile | undefined): file is PackageBytes =>
  file?.encoding === "file" || file?.encoding === "base64";

export interface ParsedPackage {
  manifest: ExportManifest;
  snapshot: ProjectExportSnapshot;
  // Found by path only, read when stored: a preview never pays for the bytes.
  documentBlobs: Map<string, PackageBytes>;
  recordingBlobs: Map<string, PackageBytes>;
  missingFiles: MissingEntry[];
  missingRecordings: MissingEntry[];
}

export interface ImportPreview {
  counts: {
    actionItems: number;
    chats: number;
    documents: number;
    frameworks: number;
    meetingNotes: number;
    newsArticles: number;
    notes: number;
    scqaEntries: number;
    tasks: number;
  };
  exportedAt: string;
  missingFileCount: number;
  projectName: string;
  schemaVersion: number;
  sourceProjectId: string;
  warnings: string[];
}

const listOf = <T>(value: unknown): T[] => (Array.isArray(value) ? (value.filter(isPlainObject) as T[]) : []);

// The preview and the import that follows it read one folder answer: it is
// parsed once (the result is never changed; an import derives its own copy).
const parsedFolders = new WeakMap<ImportFolder, ParsedPackage>();

export function parseImportFolder(folder: ImportFolder): ParsedPackage {
  const known = parsedFolders.get(folder);
  if (known) return known;
  const parsed = parseFolder(folder);
  parsedFolders.set(folder, parsed);
  return parsed;
}

function parseFolder(folder: ImportFolder): ParsedPackage {
  const byPath = new Map(folder.files.map((file) => [file.path.replace(/\\/g, "/"), file]));
  const jsonAt = (path: string): unknown => {
    const file = byPath.get(path);
    if (!file || file.encoding !== "utf8") return undefined;
    try {
      return JSON.parse(file.content);
    } catch {
      return undefined;
    }
  };
  const manifest = jsonAt("manifest.json");
  if (!isPlainObject(manifest) || manifest.exportMode !== "data") throw new Error(notADataPackage);
  const project = jsonAt("project.json");
  if (!isPlainObject(project)) throw new Error(projectFileMissing);

  const planning = jsonAt("planning/versions.json");
  const artifacts = jsonAt("artifacts/artifacts.json");
  const relations = jsonAt("artifacts/task-relations.json");
  const insights = jsonAt("insights/insights.json");
  const progression = jsonAt("progression/progression.json");
  const dashboard = jsonAt("overview/dashboard.json");
  const chats = jsonAt("chats/chats.json");
  const newsArticles = jsonAt("insights/news-articles.json");
  const relation = (key: keyof TaskRelations) => listOf(isPlainObject(relations) ? relations[key] : undefined);
  const insightsRecord = isPlainObject(insights) ? insights : {};
  const generation = (value: unknown) =>
    (isPlainObject(value)
      ? { ...emptyGeneration(), ...value }
      : emptyGeneration()) as PackageInsights["analysisGeneration"];

  const snapshot: ProjectExportSnapshot = {
    exportedAt: typeof manifest.exportedAt === "string" ? manifest.exportedAt : "",
    project: { description: "", status: "active", experienceMode: "standard", metadata: {}, ...project } as Project,
    planningNarratives: listOf(jsonAt("planning/planning.json")),
    planning: {
      frameworks: listOf(jsonAt("planning/frameworks.json")),
      scqaEntries: listOf(jsonAt("planning/scqa.json")),
      versions: isPlainObject(planning)
        ? ({ ...emptyVersions(), ...planning } as ProjectExportSnapshot["planning"]["versions"])
        : emptyVersions(),
    },
    knowledge: {
      documents: listOf<Document>(jsonAt("knowledge/documents.json")),
      meetingNotes: listOf<MeetingNoteExport>(jsonAt("knowledge/meeting-notes.json")).filter((entry) =>
        isPlainObject(entry.session),
      ),
      notes: listOf(jsonAt("knowledge/notes.json")),
    },
    chats: parseAssistantThreads(JSON.stringify({ state: { threads: Array.isArray(chats) ? chats : [] } })),
    artifacts: {
      actionItems: isPlainObject(artifacts) && Array.isArray(artifacts.actionItems) ? artifacts.actionItems : [],
      taskRelations: {
        assignees: relation("assignees") as TaskRelations["assignees"],
        dependencies: relation("dependencies") as TaskRelations["dependencies"],
        tags: relation("tags") as TaskRelations["tags"],
        taskTags: relation("taskTags") as TaskRelations["taskTags"],
      },
      tasks: listOf<Task>(isPlainObject(artifacts) ? artifacts.tasks : undefined),
    },
    insights: {
      analysisGeneration: generation(insightsRecord.analysisGeneration),
      newsArticles: Array.isArray(newsArticles) ? listOf(newsArticles) : listOf(insightsRecord.newsArticles),
      progressGeneration: generation(insightsRecord.progressGeneration),
      progressNotes: isPlainObject(insightsRecord.progressNotes) ? insightsRecord.progressNotes : {},
      recommendations: isPlainObject(insightsRecord.recommendations) ? insightsRecord.recommendations : null,
      trendsSnapshot: isPlainObject(insightsRecord.trendsSnapshot) ? insightsRecord.trendsSnapshot : null,
    },
    overview: { dashboardStacks: listOf(dashboard) },
    progression: {
      profile: isPlainObject(progression) && isPlainObject(progression.profile) ? progression.profile : null,
      events: listOf(isPlainObject(progression) ? progression.events : undefined),
      cycles: listOf(isPlainObject(progression) ? progression.cycles : undefined),
    } satisfies PackageProgression,
  };

  const binary = [...byPath.entries()].filter((entry): entry is [string, PackageBytes] => isPackageBytes(entry[1]));
  const documentBlobs = new Map<string, PackageBytes>();
  for (const document of snapshot.knowledge.documents) {
    const found = binary.find(([path]) => path.startsWith(`knowledge/files/${document.id}-`));
    if (found) documentBlobs.set(document.id, { ...found[1], path: found[0] });
  }
  const recordingBlobs = new Map<string, PackageBytes>();
  for (const { session } of snapshot.knowledge.meetingNotes) {
    const path = `knowledge/recordings/${session.id}.wav`;
    const file = byPath.get(path);
    if (isPackageBytes(file)) recordingBlobs.set(session.id, { ...file, path });
  }
  return {
    manifest: {
      exportedAt: snapshot.exportedAt,
      exportMode: "data",
      projectId: String(manifest.projectId ?? project.id ?? ""),
      projectName: String(manifest.projectName ?? project.name ?? ""),
      schemaVersion: typeof manifest.schemaVersion === "number" ? manifest.schemaVersion : 1,
      sourceOfTruth: String(manifest.sourceOfTruth ?? ""),
    },
    snapshot,
    documentBlobs,
    recordingBlobs,
    missingFiles: listOf(jsonAt("knowledge/missing-files.json")),
    missingRecordings: listOf(jsonAt("knowledge/missing-recordings.json")),
  };
}

export function previewWarnings(parsed: ParsedPackage): string[] {
  const warnings: string[] = [];
  if (parsed.manifest.schemaVersion < 2) warnings.push(schemaV1Warning);
  if (parsed.missingFiles.length > 0) warnings.push(missingFilesWarning(parsed.missingFiles.length));
  if (parsed.missingRecordings.length > 0) warnings.push(missingRecordingsWarning(parsed.missingRecordings.length));
  return warnings;
}

export function buildImportPreview(folder: ImportFolder): ImportPreview {
  const parsed = parseImportFolder(folder);
  const { snapshot } = parsed;
  return {
    counts: {
      actionItems: snapshot.artifacts.actionItems.length,
      chats: snapshot.chats.length,
      documents: snapshot.knowledge.documents.length,
      frameworks: snapshot.planning.frameworks.length,
      meetingNotes: snapshot.knowledge.meetingNotes.length,
      newsArticles: snapshot.insights.newsArticles.length,
      notes: snapshot.knowledge.notes.length,
      scqaEntries: snapshot.planning.scqaEntries.length,
      tasks: snapshot.artifacts.tasks.length,
    },
    exportedAt: parsed.manifest.exportedAt,
    missingFileCount: parsed.missingFiles.length,
    projectName: snapshot.project.name,
    schemaVersion: parsed.manifest.schemaVersion,
    sourceProjectId: parsed.manifest.projectId,
    warnings: previewWarnings(parsed),
  };
}
