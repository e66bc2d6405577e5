// The records of the activity timeline: what callers record (`HistoryEvent`)
// and what the catalogue yields for pages (`HistoryEntry`).
export type HistoryAction = "accessed" | "created" | "updated" | "deleted";
export type HistoryImportance = "major" | "normal" | "minor";
export type HistoryCategory =
  | "create"
  | "update"
  | "delete"
  | "complete"
  | "generate"
  | "review"
  | "search"
  | "export"
  | "move"
  | "risk"
  | "access";
export type HistorySource = "local" | "progression" | "derived" | "assistant";

export interface HistoryEvent {
  id: string;
  action: HistoryAction;
  entityType: string;
  entityId: string;
  projectId?: string;
  projectName?: string;
  timestamp: string;
  title: string;
  importance?: HistoryImportance;
  label?: string;
}

export type NewHistoryEvent = Omit<HistoryEvent, "id">;

export interface HistoryEntry extends Omit<HistoryEvent, "projectName" | "importance" | "label"> {
  category: HistoryCategory;
  importance: HistoryImportance;
  label: string;
  source: HistorySource;
  projectName: string | null;
  threadId?: string;
}
