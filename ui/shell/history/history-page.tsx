// The history page: the workspace's activity timeline with its range,
// project, importance, type, category and page-size filters, the "Access"
// switch, and the entries grouped by local day with a pager on the first day.
// The filters live while the page is shown and start at their defaults.
import { useMemo, useState, type ReactNode } from "react";
import { Card } from "../../components";
import { useShellNavigate } from "../../routing";
import { HistoryEntryRow } from "./history-entry-row";
import {
  entriesInRange,
  filterHistoryEntries,
  groupEntriesByDay,
  historyRanges,
  pageOfEntries,
  type HistoryPageSize,
  type HistoryRange,
} from "./history-filters";
import { useWorkspaceHistory } from "./use-workspace-history";

type Option = [value: string, label: string];

const importanceOptions: Option[] = [
  ["all", "Major + Normal"],
  ["major", "Major"],
  ["normal", "Normal"],
  ["minor", "Minor"],
];
const typeOptions: Option[] = [
  ["all", "All types"],
  ["project", "Projects"],
  ["task", "Tasks"],
  ["note", "Notes"],
  ["document", "Knowledge"],
  ["assistant", "AI prompts"],
  ["planning", "Strategy"],
  ["framework", "Frameworks"],
  ["artifact", "Artifacts"],
  ["meeting", "Meetings"],
  ["recommendation", "Recommendations"],
  ["news", "News"],
  ["trend", "Trends"],
  ["dashboard", "Dashboards"],
  ["risk", "Risks"],
  ["section", "Sections"],
];
const categoryOptions: Option[] = [
  ["all", "All categories"],
  ["create", "Create"],
  ["update", "Update"],
  ["complete", "Complete"],
  ["generate", "Generate"],
  ["review", "Review"],
  ["search", "Search"],
  ["export", "Export"],
  ["move", "Move"],
  ["risk", "Risk"],
  ["delete", "Delete"],
  ["access", "Access"],
];
const pageSizes: HistoryPageSize[] = [10, 25, 50, 100, 500, "all"];

function Select({
  label,
  value,
  options,
  onChange,
}: {
  label: string;
  value: string;
  options: Option[];
  onChange: (value: string) => void;
}) {
  return (
    <select
      aria-label={label}
      value={value}
      onChange={(event) => onChange(event.target.value)}
      className="h-9 rounded-md border border-line bg-surface px-2 text-sm text-fg focus:border-accent focus:outline-none"
    >
      {options.map(([optionValue, optionLabel]) => (
        <option key={optionValue} value={optionValue}>
          {optionLabel}
        </option>
      ))}
    </select>
  );
}

const countText = (count: number) => `${count} ${count === 1 ? "entry" : "entries"}`;

export function HistoryPage() {
  const navigate = useShellNavigate();
  const { events, isLoading, projectMap } = useWorkspaceHistory();
  const [range, setRange] = useState<HistoryRange>("Past Week");
  const [projectId, setProjectId] = useState("all");
  const [importance, setImportance] = useState("all");
  const [entityType, setEntityType] = useState("all");
  const [category, setCategory] = useState("all");
  const [pageSize, setPageSize] = useState<HistoryPageSize>(25);
  const [showAccessBox, setShowAccessBox] = useState(false);
  const [chosenPage, setChosenPage] = useState(1);
  const change =
    <T,>(setter: (value: T) => void) =>
    (value: T) => {
      setter(value);
      setChosenPage(1);
    };

  const projectOptions = useMemo<Option[]>(
    () => [
      ["all", "All projects"],
      ...[...projectMap.values()]
        .sort((left, right) => left.name.localeCompare(right.name))
        .map((project): Option => [project.id, project.name]),
    ],
    [projectMap],
  );
  const revealMinor = importance === "minor" || category === "access" || showAccessBox;
  const inRange = useMemo(() => {
    const filtered = filterHistoryEntries(events, {
      showMinor: revealMinor,
      showAccess: revealMinor,
      importance,
      entityType,
      category,
      projectId,
    });
    return entriesInRange(filtered, range);
  }, [events, revealMinor, importance, entityType, category, projectId, range]);
  const page = pageOfEntries(inRange, pageSize, chosenPage);
  const groups = groupEntriesByDay(page.entries);

  let content: ReactNode;
  if (isLoading) content = <p className="text-sm text-fg-muted">Loading history...</p>;
  else if (events.length === 0) {
    content = (
      <p className="text-sm text-fg-muted">
        No history yet. Once you send AI prompts or open and create project items, activity will appear here.
      </p>
    );
  } else if (inRange.length === 0)
    content = <p className="text-sm text-fg-muted">{`No history entries in ${range.toLowerCase()}.`}</p>;
  else {
    content = groups.map((group, index) => (
      <section key={group.key} aria-label={group.heading} className="space-y-1">
        <div className="flex items-center gap-3 border-b border-line pb-1">
          <h3 className="flex-1 text-sm font-semibold text-fg">{group.heading}</h3>
          {index === 0 && pageSize !== "all" ? (
            <div className="flex items-center gap-2 text-xs text-fg-muted">
              <button
                type="button"
                className="rounded px-2 py-1 hover:bg-surface-muted disabled:opacity-40"
                disabled={page.page <= 1}
                onClick={() => setChosenPage(page.page - 1)}
              >
                Previous
              </button>
              <span>{`Page ${page.page} of ${page.pageCount}`}</span>
              <button
                type="button"
                className="rounded px-2 py-1 hover:bg-surface-muted disabled:opacity-40"
                disabled={page.page >= page.pageCount}
                onClick={() => setChosenPage(page.page + 1)}
              >
                Next
              </button>
            </div>
          ) : index > 0 ? (
            <span className="text-xs text-fg-subtle">{countText(group.entries.length)}</span>
          ) : null}
        </div>
        {group.entries.map((entry) => (
          <HistoryEntryRow
            key={entry.id}
            entry={entry}
            project={entry.projectId ? projectMap.get(entry.projectId) : undefined}
            navigate={navigate}
          />
        ))}
      </section>
    ));
  }

  return (
    <div className="mx-auto flex max-w-5xl flex-col gap-6 pt-6">
      <header className="space-y-1">
        <p className="text-xs font-semibold uppercase tracking-wide text-fg-subtle">History</p>
        <h1 className="text-2xl font-semibold text-fg">Workspace activity</h1>
        <p className="text-sm text-fg-muted">
          Review meaningful project, AI, strategy, knowledge, and workflow activity. Routine navigation is hidden until
          you include access events.
        </p>
      </header>
      <div className="flex flex-wrap items-center gap-2">
        <Select
          label="Range"
          value={range}
          options={historyRanges.map((value): Option => [value, value])}
          onChange={change((value) => setRange(value as HistoryRange))}
        />
        <Select label="Project" value={projectId} options={projectOptions} onChange={change(setProjectId)} />
        <Select label="Importance" value={importance} options={importanceOptions} onChange={change(setImportance)} />
        <Select label="Type" value={entityType} options={typeOptions} onChange={change(setEntityType)} />
        <Select label="Category" value={category} options={categoryOptions} onChange={change(setCategory)} />
        <Select
          label="Page size"
          value={String(pageSize)}
          options={pageSizes.map((size): Option => [String(size), size === "all" ? "All" : `${size} / page`])}
          onChange={change((value) => setPageSize(value === "all" ? "all" : (Number(value) as HistoryPageSize)))}
        />
        <label className="flex items-center gap-2 px-2 text-sm text-fg">
          <input
            type="checkbox"
            checked={showAccessBox}
            onChange={(event) => change(setShowAccessBox)(event.target.checked)}
          />
          Access
        </label>
      </div>
      <Card className="space-y-4">{content}</Card>
    </div>
  );
}
