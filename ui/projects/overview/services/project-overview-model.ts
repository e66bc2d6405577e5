// What the overview cards say about a project, computed from the records the
// page has read: relative days, the freshness line, the setup checklist, the
// knowledge and strategy previews, the artifacts kept in the metadata and the
// orders of the work-item list. Pure functions, so the cards stay thin.
import {
  boardColumnOfStatus,
  type Document,
  type JsonObject,
  type Note,
  type Project,
  type ScqaEntry,
  type Task,
} from "../../../data";
import { frameworkDisplayName } from "../../../workspace/planning/framework-names";
import { parentStatusLabel } from "../../../workspace/work-items/kanban-columns";
import { readActionItems, type ActionItem } from "../../../workspace/work-items/artifacts";
import { readRiskLikelihood, riskLikelihoodLabels } from "../../../workspace/work-items/risk-likelihood";
import { initialRiskRating } from "../../../workspace/work-items/risk-model";
import type { PlanningNarrative, ProjectFramework } from "../../../workspace/planning/planning-types";

const dayMs = 86_400_000;
const timeOf = (iso: string | null | undefined) => {
  const time = Date.parse(iso ?? "");
  return Number.isNaN(time) ? null : time;
};

// "today" within a day, the locale's relative wording within 30 days, else the
// local date.
export function relativeDay(iso: string | null | undefined, now = Date.now()): string {
  const time = timeOf(iso);
  if (time === null) return "Unknown timestamp";
  const days = Math.floor((now - time) / dayMs);
  if (days < 1) return "today";
  if (days <= 30) return new Intl.RelativeTimeFormat(undefined, { numeric: "auto" }).format(-days, "day");
  return new Date(time).toLocaleDateString();
}

export type ProjectArtifact = ActionItem;

// The artifacts as the Artifacts page reads them: an entry that page would not
// show is not counted or previewed here either.
export function readProjectArtifacts(metadata: JsonObject): ProjectArtifact[] {
  return readActionItems(metadata).map((item) => ({ ...item, title: item.title.trim() || "Untitled artifact" }));
}

export const artifactTypeLabel = (type: string) =>
  type
    .split(/[_\s-]+/)
    .filter(Boolean)
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1))
    .join(" ") || "Artifact";

// The newest of the project's, its tasks', notes' and documents' update times
// and its artifacts' creation times.
export function newestProjectTime(
  project: Project,
  tasks: readonly Task[],
  notes: readonly Note[],
  documents: readonly Document[],
): string | null {
  const candidates = [
    project.updatedAt,
    ...tasks.map((task) => task.updatedAt),
    ...notes.map((note) => note.updatedAt),
    ...documents.map((document) => document.updatedAt),
    ...readProjectArtifacts(project.metadata).map((artifact) => artifact.createdAt),
  ];
  let newest: string | null = null;
  let newestTime = -Infinity;
  for (const candidate of candidates) {
    const time = timeOf(candidate);
    if (time !== null && time > newestTime) {
      newest = candidate;
      newestTime = time;
    }
  }
  return newest;
}

export const freshnessText = (newest: string | null, now = Date.now()) =>
  newest ? `Updated ${relativeDay(newest, now)}` : "No recent activity";

const insightFields = ["executiveSummary", "recommendation", "rationale"] as const;
export const scqaHasInsight = (entry: ScqaEntry) => insightFields.some((field) => entry[field].trim() !== "");

export interface SetupItem {
  id: "description" | "strategy" | "knowledge" | "artifact" | "insight";
  label: string;
  done: boolean;
}

export function projectSetupItems(input: {
  project: Project;
  frameworkCount: number;
  knowledgeCount: number;
  scqaEntries: readonly ScqaEntry[];
  hasProgressNotes: boolean;
}): SetupItem[] {
  return [
    { id: "description", label: "Project description", done: input.project.description.trim() !== "" },
    { id: "strategy", label: "Strategy framework", done: input.frameworkCount > 0 },
    { id: "knowledge", label: "Knowledge base item", done: input.knowledgeCount > 0 },
    {
      id: "artifact",
      label: "Artifact board or register",
      done: readProjectArtifacts(input.project.metadata).length > 0,
    },
    {
      id: "insight",
      label: "Insight or progress note",
      done: input.hasProgressNotes || input.scqaEntries.some(scqaHasInsight),
    },
  ];
}

// The text the Insights card shows: the first non-empty executive summary,
// recommendation or rationale of the entries, else the first entry's key
// actions or next steps.
export function scqaInsightText(entries: readonly ScqaEntry[]): string | null {
  for (const entry of entries) {
    for (const field of insightFields) if (entry[field].trim()) return entry[field].trim();
  }
  const first = entries[0];
  if (!first) return null;
  return first.keyActions.trim() || first.nextSteps.trim() || null;
}

const collapse = (value: string) => value.replace(/\s+/g, " ").trim();

export interface KnowledgeCardEntry {
  kind: "Note" | "Document";
  id: string;
  title: string;
  updatedAt: string;
  item: { kind: "Note"; note: Note } | { kind: "Document"; document: Document };
}

// Each update time is read once, not at every comparison of the sort.
function newestFirst<T extends { updatedAt: string }>(entries: T[]): T[] {
  return entries
    .map((entry) => ({ entry, time: timeOf(entry.updatedAt) ?? 0 }))
    .sort((left, right) => right.time - left.time)
    .map(({ entry }) => entry);
}

// Newest first. The card shows one entry at a time, so the preview text is
// made for that one alone (knowledgeCardPreview), not for every note.
export function knowledgeCardEntries(notes: readonly Note[], documents: readonly Document[]): KnowledgeCardEntry[] {
  return newestFirst<KnowledgeCardEntry>([
    ...notes.map((note) => ({
      kind: "Note" as const,
      id: note.id,
      title: note.title.trim() || "Untitled note",
      updatedAt: note.updatedAt,
      item: { kind: "Note" as const, note },
    })),
    ...documents.map((document) => ({
      kind: "Document" as const,
      id: document.id,
      title: document.name,
      updatedAt: document.updatedAt,
      item: { kind: "Document" as const, document },
    })),
  ]);
}

export function knowledgeCardPreview({ item }: KnowledgeCardEntry): string {
  if (item.kind === "Note")
    return collapse(item.note.content) || "No note preview available yet. Open the Knowledge Base to keep writing.";
  const { document } = item;
  return (
    collapse(document.summary) || collapse(document.extractedText) || `${document.name} is ready in the Knowledge Base.`
  );
}

export interface StrategyCardEntry {
  frameworkId: string;
  name: string;
  templateName: string;
  preview: string;
  updatedAt: string;
}

// One entry per framework, newest first: the narrative's summary, else the
// first non-empty section text.
export function strategyCardEntries(
  frameworks: readonly ProjectFramework[],
  narratives: readonly PlanningNarrative[],
): StrategyCardEntry[] {
  const entries = frameworks.map((framework) => {
    const narrative = narratives.find((candidate) => candidate.frameworkId === framework.instance.id);
    const section = framework.sections.find((candidate) => candidate.content.trim() !== "");
    const newestSection = framework.sections.reduce(
      (newest, candidate) =>
        (timeOf(candidate.updatedAt) ?? 0) > (timeOf(newest) ?? 0) ? candidate.updatedAt : newest,
      framework.instance.updatedAt,
    );
    return {
      frameworkId: framework.instance.id,
      name: frameworkDisplayName(framework),
      templateName: framework.template.name,
      preview:
        collapse(narrative?.summary ?? "") ||
        collapse(section?.content ?? "") ||
        "No strategy summary has been written for this framework yet.",
      updatedAt: narrative?.updatedAt || newestSection,
    };
  });
  return newestFirst(entries);
}

export type WorkItemOrder = "alpha" | "precedence" | "status";

export const isRisk = (task: Task) => task.metadata.workItemType === "risk";

const statusRank = (task: Task) => {
  const column = boardColumnOfStatus(task.status);
  return column === "in_progress" ? 0 : column === "todo" ? 1 : 2;
};
const priorityRank: Record<string, number> = { critical: 4, high: 3, medium: 2, low: 1 };
const titleCollator = new Intl.Collator();
const byTitle = (left: Task, right: Task) => titleCollator.compare(left.title, right.title);

const workItemOrders: Record<WorkItemOrder, (left: Task, right: Task) => number> = {
  alpha: byTitle,
  status: (left, right) => statusRank(left) - statusRank(right) || byTitle(left, right),
  precedence: (left, right) =>
    (priorityRank[right.priority] ?? 0) - (priorityRank[left.priority] ?? 0) ||
    statusRank(left) - statusRank(right) ||
    byTitle(left, right),
};

// The first `count` tasks in the order, as a stable sort would put them. The
// card lists a handful of a project's thousands of tasks, so it keeps only
// those while passing over the list once, instead of sorting all of it.
export function firstWorkItems(tasks: readonly Task[], order: WorkItemOrder, count: number): Task[] {
  const compare = workItemOrders[order];
  const first: Task[] = [];
  for (const task of tasks) {
    if (first.length === count && (count === 0 || compare(task, first[count - 1]!) >= 0)) continue;
    // After every kept task that does not come later, so equal tasks keep their order.
    let low = 0;
    let high = first.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (compare(task, first[middle]!) < 0) high = middle;
      else low = middle + 1;
    }
    first.splice(low, 0, task);
    if (first.length > count) first.pop();
  }
  return first;
}

const priorityLabels: Record<string, string> = { critical: "Critical", high: "High", medium: "Medium", low: "Low" };

// The line under a work item in the list: a risk's likelihood and rating, a
// task's status (under its parent) and priority.
export function workItemSignal(task: Task): string {
  if (isRisk(task)) return `${riskLikelihoodLabels[readRiskLikelihood(task)]} · ${initialRiskRating(task)} Severity`;
  return `${parentStatusLabel(task.status)} · ${priorityLabels[task.priority] ?? task.priority}`;
}

export const plural = (count: number, word: string) => `${count} ${word}${count === 1 ? "" : "s"}`;
