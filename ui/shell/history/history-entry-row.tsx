// One entry of the history timeline: its time, the project badge, the label,
// the entity type, importance and project chips, the title and the path line.
// An AI query opens its chat; an entry of a known project opens the project.
import type { ReactNode } from "react";
import { cx, readProjectAppearance, ProjectIcon, formatHistoryEntryLabel } from "../../components";
import type { Project } from "../../data";
import { capitalize, truncateText } from "../format/truncate-text";
import { openProjectOverview, type ShellNavigate } from "../../routing";
import type { HistoryEntry } from "../../stores/history-types";

const timeFormat = new Intl.DateTimeFormat(undefined, { hour: "numeric", minute: "2-digit" });

function entryTime(timestamp: string): string {
  const ms = Date.parse(timestamp);
  return Number.isFinite(ms) ? timeFormat.format(ms) : "";
}

// A section visit reads as the project followed by the place, outermost first.
export function historyPathLine(entry: HistoryEntry, project: Project | undefined): string {
  const projectName = project?.name ?? entry.projectName ?? "";
  if (entry.entityType !== "section" || !project) return projectName;
  const parts = entry.title
    .split(" · ")
    .map((part) => part.trim())
    .filter(Boolean);
  return [projectName, ...(parts.length > 1 ? parts.reverse() : parts)].join(" / ");
}

const chipClasses =
  "rounded-full border border-line bg-surface-muted px-2 py-0.5 text-[11px] font-medium text-fg-muted";

export function HistoryEntryRow({
  entry,
  project,
  navigate,
}: {
  entry: HistoryEntry;
  project?: Project;
  navigate: ShellNavigate;
}) {
  const sectionVisit = entry.entityType === "section" && project !== undefined;
  const appearance = readProjectAppearance(project?.metadata ?? {});
  const path = historyPathLine(entry, project);
  // The whole label, for titles cut to fit.
  const tooltip = formatHistoryEntryLabel(entry);
  const body: ReactNode = (
    <>
      <span className="w-16 shrink-0 pt-1 text-xs tabular-nums text-fg-subtle">{entryTime(entry.timestamp)}</span>
      <ProjectIcon
        icon={appearance.icon}
        color={appearance.color}
        effect={appearance.effect}
        size="xs"
        muted={!sectionVisit}
      />
      <span className="min-w-0 flex-1 space-y-1">
        <span className="flex flex-wrap items-center gap-1.5">
          <span className="text-sm font-medium text-fg">{entry.label}</span>
          <span className={chipClasses}>{capitalize(entry.entityType)}</span>
          <span className={chipClasses}>{capitalize(entry.importance)}</span>
          {!sectionVisit && entry.projectName && (
            <span className={cx(chipClasses, "text-accent")}>{entry.projectName}</span>
          )}
        </span>
        <span className="block truncate text-sm text-fg-muted">{truncateText(entry.title, 140)}</span>
        {path && <span className="block truncate text-xs text-fg-subtle">{path}</span>}
      </span>
    </>
  );
  const rowClasses = "flex items-start gap-3 rounded-lg px-3 py-2";
  if (entry.threadId) {
    const threadId = entry.threadId;
    return (
      <a
        href={`/assistant/${threadId}`}
        title={tooltip}
        className={cx(rowClasses, "hover:bg-surface-muted")}
        onClick={(event) => {
          event.preventDefault();
          navigate(`/assistant/${threadId}`, { message: entry.entityId });
        }}
      >
        {body}
      </a>
    );
  }
  if (project) {
    return (
      <a
        href={`/projects/${project.id}`}
        title={tooltip}
        className={cx(rowClasses, "hover:bg-surface-muted")}
        onClick={(event) => {
          event.preventDefault();
          openProjectOverview(navigate, project.id);
        }}
      >
        {body}
      </a>
    );
  }
  return (
    <div className={rowClasses} title={tooltip}>
      {body}
    </div>
  );
}
