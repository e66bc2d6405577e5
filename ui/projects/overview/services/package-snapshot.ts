// The snapshot of one project that a data package carries: its rows of the
// workspace database, the browser-kept content that belongs to it (assistant
// chats, framework versions, insights caches, the overview layout) and the
// planning narratives built from them. Export writes it as files; import reads
// it back from them. Every list is in a stable order, so two exports of an
// unchanged project differ only in their times.
import {
  getWorkspaceDbExecutor,
  isPlainObject,
  mapDocument,
  mapInstance,
  mapNewsArticle,
  mapNote,
  mapProject,
  mapScqaEntry,
  mapSection,
  mapSession,
  mapTask,
  mapTemplate,
  mapTranscript,
  nowIso,
  parseJsonArray,
  parseJsonObject,
  progressNotesStorageKey,
  readStoredJson,
  recommendationsStorageKey,
  type DbRow,
  type Document,
  type JsonObject,
  type MeetingNoteSession,
  type MeetingNoteTranscript,
  type NewsArticle,
  type Note,
  type Project,
  type ScqaEntry,
  type Task,
} from "../../../data";
import type { DashboardStack } from "../../../components/dashboard";
import { readAssistantThreads, type AssistantThread } from "../../../ai";
import type {
  FrameworkKind,
  FrameworkVersionHistory,
  PlanningNarrative,
  ProjectFramework,
} from "../../../workspace/planning/planning-types";
import { frameworkKindOf, frameworkKinds, readVersionHistory } from "../../../workspace/planning/framework-versions";
import { buildPlanningNarratives } from "../../../workspace/planning/planning-narratives";
import { readStrategyWorkspace } from "../../../workspace/planning/strategy-workspace";
import { readProjectOverviewLayout } from "./project-overview-layout";

export const projectNotFound = (id: string) => `Project ${id} not found.`;

export interface TaskRelations {
  assignees: { id: string; name: string; role: string; taskId: string }[];
  dependencies: { dependencyType: string; id: string; predecessorId: string; successorId: string }[];
  tags: { color: string; id: string; name: string }[];
  taskTags: { tagId: string; taskId: string }[];
}

export interface MeetingNoteExport {
  session: MeetingNoteSession;
  transcript: MeetingNoteTranscript | null;
}

export interface GenerationRecord {
  lastGeneratedAt: string | null;
  modelValue: string;
  reasoningLevel: string;
}

export interface PackageInsights {
  analysisGeneration: GenerationRecord;
  newsArticles: NewsArticle[];
  progressGeneration: GenerationRecord;
  progressNotes: JsonObject;
  recommendations: JsonObject | null;
  trendsSnapshot: JsonObject | null;
}

export interface PackageProgression {
  profile: JsonObject | null;
  events: JsonObject[];
  cycles: JsonObject[];
}

export type VersionsByKind = Record<FrameworkKind, Record<string, FrameworkVersionHistory>>;

export interface ProjectExportSnapshot {
  exportedAt: string;
  project: Project;
  planningNarratives: PlanningNarrative[];
  planning: { frameworks: ProjectFramework[]; scqaEntries: ScqaEntry[]; versions: VersionsByKind };
  knowledge: { documents: Document[]; meetingNotes: MeetingNoteExport[]; notes: Note[] };
  chats: AssistantThread[];
  artifacts: { actionItems: unknown[]; taskRelations: TaskRelations; tasks: Task[] };
  insights: PackageInsights;
  overview: { dashboardStacks: DashboardStack[] };
  progression: PackageProgression;
}

export const emptyGeneration = (): GenerationRecord => ({
  lastGeneratedAt: null,
  modelValue: "",
  reasoningLevel: "high",
});
export const emptyVersions = (): VersionsByKind => ({ opord: {}, scqa: {}, swot: {} });

const camelOf = (column: string) => column.replace(/_([a-z])/g, (_, letter: string) => letter.toUpperCase());

// A row with camel-case keys and its JSON text columns parsed.
export function recordOfRow(row: DbRow, jsonColumns: readonly string[] = []): JsonObject {
  const record: JsonObject = {};
  for (const [column, value] of Object.entries(row)) {
    if (!jsonColumns.includes(column)) record[camelOf(column)] = value;
    else
      record[camelOf(column)] =
        typeof value === "string" && value.trim().startsWith("[") ? parseJsonArray(value) : parseJsonObject(value);
  }
  return record;
}

function projectEntry(key: string, projectId: string): JsonObject | null {
  const parsed = readStoredJson(key);
  const entry = isPlainObject(parsed) ? parsed[projectId] : null;
  return isPlainObject(entry) ? entry : null;
}

export const belongsToProject = (thread: AssistantThread, projectId: string) =>
  thread.projectContextProjectId === projectId || thread.initialProjectContextProjectId === projectId;

export function readProjectInsights(projectId: string, newsArticles: NewsArticle[]): PackageInsights {
  return {
    analysisGeneration: emptyGeneration(),
    newsArticles,
    progressGeneration: emptyGeneration(),
    progressNotes: projectEntry(progressNotesStorageKey, projectId) ?? {},
    recommendations: projectEntry(recommendationsStorageKey, projectId),
    trendsSnapshot: null,
  };
}

function versionsOf(frameworks: readonly ProjectFramework[]): VersionsByKind {
  const versions = emptyVersions();
  for (const framework of frameworks) {
    const kind = frameworkKindOf(framework.template.id);
    if (!kind || !frameworkKinds.includes(kind)) continue;
    const history = readVersionHistory(kind, framework.instance.id);
    if (history.versions.length > 0 || history.activeVersionId) versions[kind][framework.instance.id] = history;
  }
  return versions;
}

const progressionJson = {
  profile: ["active_boosts", "legacy_stats", "unlocked_reward_ids"],
  event: ["metadata", "modifiers"],
  cycle: ["snapshot"],
};

export async function buildProjectExportSnapshot(projectId: string): Promise<ProjectExportSnapshot> {
  const db = await getWorkspaceDbExecutor();
  const rows = (sql: string) => db.select(sql, [projectId]);
  const ofTasks = "SELECT id FROM tasks WHERE project_id = $1";
  const [projectRows, instanceRows, scqaRows, noteRows, documentRows, taskRows] = await Promise.all([
    rows("SELECT * FROM projects WHERE id = $1"),
    rows("SELECT * FROM framework_instances WHERE project_id = $1 ORDER BY created_at, id"),
    rows("SELECT * FROM scqa_entries WHERE project_id = $1 ORDER BY created_at, id"),
    rows("SELECT * FROM notes WHERE project_id = $1 ORDER BY created_at, id"),
    rows("SELECT * FROM documents WHERE project_id = $1 ORDER BY created_at, id"),
    rows("SELECT * FROM tasks WHERE project_id = $1 ORDER BY sort_order, created_at, id"),
  ]);
  if (projectRows.length === 0) throw new Error(projectNotFound(projectId));
  const project = mapProject(projectRows[0]!);
  const [
    templateRows,
    sectionRows,
    assignees,
    dependencies,
    tags,
    taskTags,
    sessions,
    transcripts,
    news,
    profiles,
    events,
    cycles,
  ] = await Promise.all([
    rows(
      "SELECT * FROM framework_templates WHERE id IN (SELECT template_id FROM framework_instances WHERE project_id = $1)",
    ),
    rows(
      "SELECT * FROM framework_sections WHERE instance_id IN (SELECT id FROM framework_instances WHERE project_id = $1) ORDER BY sort_order, id",
    ),
    rows(`SELECT * FROM task_assignees WHERE task_id IN (${ofTasks}) ORDER BY id`),
    rows(`SELECT * FROM task_dependencies WHERE successor_id IN (${ofTasks}) ORDER BY id`),
    rows(
      `SELECT DISTINCT tags.* FROM tags JOIN task_tags ON task_tags.tag_id = tags.id WHERE task_tags.task_id IN (${ofTasks}) ORDER BY tags.name`,
    ),
    rows(`SELECT * FROM task_tags WHERE task_id IN (${ofTasks}) ORDER BY task_id, tag_id`),
    rows("SELECT * FROM meeting_note_sessions WHERE project_id = $1 ORDER BY created_at, id"),
    rows(
      "SELECT * FROM meeting_note_transcripts WHERE session_id IN (SELECT id FROM meeting_note_sessions WHERE project_id = $1)",
    ),
    rows("SELECT * FROM news_articles WHERE project_id = $1 ORDER BY last_seen_at DESC, id"),
    rows("SELECT * FROM progression_profiles WHERE scope = 'project' AND scope_id = $1"),
    rows("SELECT * FROM progression_events WHERE scope = 'project' AND scope_id = $1 ORDER BY occurred_at DESC, id"),
    rows("SELECT * FROM project_progression_cycles WHERE project_id = $1 ORDER BY completed_at DESC, id"),
  ]);
  const templates = new Map(templateRows.map((row) => [String(row.id), mapTemplate(row)]));
  const frameworks: ProjectFramework[] = instanceRows.flatMap((row) => {
    const instance = mapInstance(row);
    const template = templates.get(instance.templateId);
    if (!template) return [];
    return [
      {
        instance,
        template,
        sections: sectionRows.filter((section) => section.instance_id === instance.id).map(mapSection),
      },
    ];
  });
  const transcriptBySession = new Map(transcripts.map((row) => [String(row.session_id), mapTranscript(row)]));
  const scqaEntries = scqaRows.map(mapScqaEntry);
  const relation = (list: DbRow[]) => list.map((row) => recordOfRow(row));
  return {
    exportedAt: nowIso(),
    project,
    planningNarratives: buildPlanningNarratives({
      frameworks,
      scqaEntries,
      strategyContext: readStrategyWorkspace(project.metadata),
    }),
    planning: { frameworks, scqaEntries, versions: versionsOf(frameworks) },
    knowledge: {
      documents: documentRows.map(mapDocument),
      meetingNotes: sessions.map((row) => ({
        session: mapSession(row),
        transcript: transcriptBySession.get(String(row.id)) ?? null,
      })),
      notes: noteRows.map(mapNote),
    },
    chats: readAssistantThreads().filter((thread) => belongsToProject(thread, projectId)),
    artifacts: {
      actionItems: Array.isArray(project.metadata.actionItems) ? project.metadata.actionItems : [],
      taskRelations: {
        assignees: relation(assignees) as TaskRelations["assignees"],
        dependencies: relation(dependencies) as TaskRelations["dependencies"],
        tags: relation(tags) as TaskRelations["tags"],
        taskTags: relation(taskTags) as TaskRelations["taskTags"],
      },
      tasks: taskRows.map(mapTask),
    },
    insights: readProjectInsights(projectId, news.map(mapNewsArticle)),
    overview: { dashboardStacks: readProjectOverviewLayout(projectId) },
    progression: {
      profile: profiles[0] ? recordOfRow(profiles[0], progressionJson.profile) : null,
      events: events.map((row) => recordOfRow(row, progressionJson.event)),
      cycles: cycles.map((row) => recordOfRow(row, progressionJson.cycle)),
    },
  };
}
