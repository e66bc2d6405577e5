// The short timeline of recent activity the home page and a project's
// overview show in their cards: each entry's icon, label and time.
import {
  formatActivityTimestamp,
  formatHistoryEntryLabel,
  historyEntryIcon,
  historyIconComponents,
} from "./history-format";
import type { HistoryEvent } from "../stores/history-types";

export type ActivityEntry = Pick<HistoryEvent, "id" | "action" | "title" | "entityType" | "timestamp"> & {
  label?: string;
};

export function ActivityList({ entries }: { entries: readonly ActivityEntry[] }) {
  return (
    <ul className="space-y-1">
      {entries.map((entry) => {
        const Icon = historyIconComponents[historyEntryIcon(entry)];
        return (
          <li key={entry.id} className="flex items-start gap-2 px-1 py-1">
            <Icon className="mt-0.5 size-4 shrink-0 text-fg-subtle" aria-hidden />
            <span className="min-w-0 flex-1">
              <span className="block truncate text-sm text-fg">
                {formatHistoryEntryLabel({ label: entry.label ?? "", action: entry.action, title: entry.title })}
              </span>
              <span className="block text-[11px] text-fg-subtle">{formatActivityTimestamp(entry.timestamp)}</span>
            </span>
          </li>
        );
      })}
    </ul>
  );
}
