// A project's artifacts: named execution views (kanban board, Gantt chart, risk
// register) over the same tasks and risks. They are not rows of their own; the
// project keeps them, in display order, as the array `actionItems` of its
// metadata. Reading is lenient: a malformed entry is skipped, never an error,
// and the legacy type "waterfall_chart" reads as a Gantt chart.
import { createId, isPlainObject, nowIso, type JsonObject } from "../../data";
import { defaultKanbanColumns, type KanbanColumn } from "./kanban-columns";

export const artifactTypes = ["kanban_board", "gantt_chart", "risk_register"] as const;
export type ArtifactType = (typeof artifactTypes)[number];

export interface ArtifactCatalogueEntry {
  type: ArtifactType;
  label: string;
  description: string;
}

// The first entry is the fallback for an unknown type.
export const artifactCatalogue: readonly ArtifactCatalogueEntry[] = [
  {
    type: "kanban_board",
    label: "Kanban Board",
    description: "Organize delivery as cards across status columns and move work forward visually.",
  },
  {
    type: "gantt_chart",
    label: "Gantt Chart",
    description:
      "Lay out tasks on a shared timeline from start through due dates, with milestones for targets and follow-ups.",
  },
  {
    type: "risk_register",
    label: "Risk Register",
    description: "Track project risks by severity and progress so mitigation work stays visible and actionable.",
  },
];

export interface ActionItemMetadata extends JsonObject {
  kanbanColumns?: KanbanColumn[];
  kanbanVisibleTaskFields?: string[];
  kanbanTaskFieldOrder?: string[];
}

export interface ActionItem {
  id: string;
  title: string;
  description: string;
  createdAt: string;
  type: ArtifactType;
  metadata?: ActionItemMetadata;
}

export type WorkItemType = "task" | "risk";

const legacyGanttType = "waterfall_chart";

export function isArtifactType(value: unknown): value is ArtifactType {
  return typeof value === "string" && (artifactTypes as readonly string[]).includes(value);
}

export function catalogueEntry(type: string): ArtifactCatalogueEntry {
  return artifactCatalogue.find((entry) => entry.type === type) ?? artifactCatalogue[0]!;
}

export const artifactTypeLabel = (type: string) => catalogueEntry(type).label;

// A risk register shows risks; the board and the chart show tasks.
export const workItemTypeOfArtifact = (artifact: Pick<ActionItem, "type">): WorkItemType =>
  artifact.type === "risk_register" ? "risk" : "task";

function readActionItem(entry: unknown): ActionItem | null {
  if (!isPlainObject(entry)) return null;
  const { id, title, description, createdAt, type, metadata } = entry;
  if (typeof id !== "string" || typeof title !== "string" || typeof description !== "string") return null;
  if (typeof createdAt !== "string") return null;
  if (metadata !== undefined && !isPlainObject(metadata)) return null;
  const readType = type === legacyGanttType ? "gantt_chart" : type;
  if (!isArtifactType(readType)) return null;
  const item: ActionItem = { id, title, description, createdAt, type: readType };
  if (metadata !== undefined) item.metadata = metadata as ActionItemMetadata;
  return item;
}

export function readActionItems(projectMetadata: JsonObject | null | undefined): ActionItem[] {
  const stored = projectMetadata?.actionItems;
  if (!Array.isArray(stored)) return [];
  return stored.map(readActionItem).filter((item): item is ActionItem => item !== null);
}

export function createActionItem(type: string, title: string, now: string = nowIso()): ActionItem {
  const entry = catalogueEntry(type);
  const base = {
    id: createId("action"),
    title: title.trim() || entry.label,
    description: entry.description,
    createdAt: now,
  };
  if (entry.type === "kanban_board") {
    return { ...base, type: entry.type, metadata: { kanbanColumns: defaultKanbanColumns() } };
  }
  if (entry.type === "risk_register") {
    return {
      ...base,
      type: entry.type,
      metadata: {
        kanbanColumns: defaultKanbanColumns(),
        kanbanVisibleTaskFields: ["impact", "effort", "description"],
        kanbanTaskFieldOrder: ["impact", "effort", "description"],
      },
    };
  }
  return { ...base, type: entry.type };
}

// The metadata patch that stores a list; every other metadata key is kept by
// the project update, which overlays top-level keys.
export function withActionItems(projectMetadata: JsonObject, items: readonly ActionItem[]): JsonObject {
  return { ...projectMetadata, actionItems: [...items] };
}

// The array to store for `items`, the artifacts as this release read and
// changed them. The slots of the stored array this release read take the
// items in order (each keeping stored keys it does not know), slots it could
// not read (a type a newer release knows, an entry without createdAt) stay
// unchanged where they were, and items beyond the read slots go last. So a
// write never drops what the reader skipped.
export function storedActionItems(stored: unknown, items: readonly ActionItem[]): unknown[] {
  const entries: unknown[] = Array.isArray(stored) ? stored : [];
  const readById = new Map<unknown, JsonObject>();
  for (const entry of entries) if (isPlainObject(entry) && readActionItem(entry)) readById.set(entry.id, entry);
  const written = items.map((item): unknown => {
    const before = readById.get(item.id);
    if (!before) return item;
    const { metadata: _storedMetadata, ...kept } = before;
    return { ...kept, ...item };
  });
  const result: unknown[] = [];
  let next = 0;
  for (const entry of entries) {
    if (readActionItem(entry) === null) result.push(entry);
    else if (next < written.length) result.push(written[next++]);
  }
  return [...result, ...written.slice(next)];
}

export function replaceActionItem(items: readonly ActionItem[], next: ActionItem): ActionItem[] {
  return items.map((item) => (item.id === next.id ? next : item));
}
