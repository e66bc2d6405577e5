// How history entries are named and drawn wherever they appear: the label
// line, the lucide icon of the entity type and the activity date.
import {
  CircleCheck,
  FileText,
  FolderKanban,
  Gauge,
  History,
  LayoutDashboard,
  ListTodo,
  MessageSquare,
  Newspaper,
  Search,
  ShieldAlert,
  StickyNote,
  type LucideIcon,
} from "lucide-react";
import type { HistoryEntry } from "../stores/history-types";

const actionWords: Record<string, string> = {
  accessed: "Opened",
  created: "Created",
  deleted: "Deleted",
  updated: "Updated",
};

export function formatHistoryEntryLabel(entry: Pick<HistoryEntry, "label" | "action" | "title">): string {
  const label = entry.label || actionWords[entry.action] || "Updated";
  return `${label} · ${entry.title}`;
}

export type HistoryIconName =
  | "folder-kanban"
  | "sticky-note"
  | "list-todo"
  | "file-text"
  | "message-square"
  | "search"
  | "layout-dashboard"
  | "newspaper"
  | "shield-alert"
  | "gauge"
  | "circle-check"
  | "history";

const iconsByType: Record<string, HistoryIconName> = {
  project: "folder-kanban",
  note: "sticky-note",
  task: "list-todo",
  document: "file-text",
  assistant: "message-square",
  meeting: "message-square",
  trend: "search",
  dashboard: "layout-dashboard",
  news: "newspaper",
  risk: "shield-alert",
  recommendation: "gauge",
  framework: "circle-check",
  planning: "circle-check",
  artifact: "circle-check",
};

// Checked in order: the first phrase the lower-cased title contains wins.
const iconsByTitle: [string, HistoryIconName][] = [
  ["news article", "file-text"],
  ["insights", "search"],
  ["news feed", "search"],
  ["knowledge note", "sticky-note"],
  ["knowledge document", "file-text"],
  ["knowledge", "file-text"],
  ["artifact", "list-todo"],
  ["actions", "list-todo"],
  ["framework", "circle-check"],
  ["planning", "circle-check"],
];

export function historyEntryIcon(entry: Pick<HistoryEntry, "entityType" | "title">): HistoryIconName {
  const byType = Object.hasOwn(iconsByType, entry.entityType) ? iconsByType[entry.entityType] : undefined;
  if (byType) return byType;
  const title = entry.title.toLowerCase();
  return iconsByTitle.find(([phrase]) => title.includes(phrase))?.[1] ?? "history";
}

export const historyIconComponents: Record<HistoryIconName, LucideIcon> = {
  "folder-kanban": FolderKanban,
  "sticky-note": StickyNote,
  "list-todo": ListTodo,
  "file-text": FileText,
  "message-square": MessageSquare,
  search: Search,
  "layout-dashboard": LayoutDashboard,
  newspaper: Newspaper,
  "shield-alert": ShieldAlert,
  gauge: Gauge,
  "circle-check": CircleCheck,
  history: History,
};

const activityFormat = new Intl.DateTimeFormat(undefined, {
  weekday: "short",
  month: "short",
  day: "numeric",
  year: "numeric",
  hour: "numeric",
  minute: "2-digit",
});

export function formatActivityTimestamp(timestamp: string): string {
  const ms = Date.parse(timestamp);
  return Number.isFinite(ms) ? activityFormat.format(ms) : timestamp;
}
