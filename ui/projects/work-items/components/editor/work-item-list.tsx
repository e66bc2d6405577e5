// A project's tasks or risks as a list: the create form, then the items as
// cards (an editor each), as a selector (a list with the chosen item's editor
// beside it) or as the configurable table, whose rows open the editor in a
// dialog.
import { useEffect, useMemo, useRef, useState } from "react";
import { Card, GrowingListMarker, Modal, cx, errorMessageOf, showToast, useGrowingList } from "../../../../components";
import { formatShortDate, type Task } from "../../../../data";
import { useAppStore } from "../../../../stores";
import { useUpdateTask, useWorkItems } from "../../../../workspace/work-items/use-tasks";
import type { ActionItem, WorkItemType } from "../../../../workspace/work-items/artifacts";
import { parentStatusLabel } from "../../../../workspace/work-items/kanban-columns";
import type { StackPlacement } from "../../services/work-item-form";
import { belongsToArtifact, bySortOrder, shownDueDate } from "../../../../workspace/work-items/work-item-metadata";
import { defaultTableFields, tableColumns } from "../../services/work-item-table-fields";
import { WorkItemCreateForm } from "./work-item-create-form";
import { TaskEditorModeToggle, WorkItemEditor, type TaskEditorMode } from "./work-item-editor";
import { WorkItemTable } from "./work-item-table";

export interface WorkItemListProps {
  projectId: string;
  workItemType?: WorkItemType;
  actionItems: readonly ActionItem[];
  selectedArtifactId?: string | null;
  filterArtifactId?: string | null;
  mode?: "full" | "create" | "view";
  hideHeader?: boolean;
  initialSelectedTaskId?: string | null;
  withinPanel?: boolean;
  allowEditorView?: boolean;
  listLayout?: "cards" | "table" | "selector";
  tableFields?: readonly string[];
  tableColumnOrder?: readonly string[];
  tableFieldWidths?: Record<string, number>;
  onTableColumnOrderChange?(order: string[]): void;
  onTableFieldWidthChange?(id: string, width: number): void;
  taskEditorMode?: TaskEditorMode;
  onTaskEditorModeChange?(mode: TaskEditorMode): void;
  showTaskEditorModeToggle?: boolean;
  onCreated?(task: Task): void;
  createStack?: StackPlacement | null;
}

export function WorkItemList(props: WorkItemListProps) {
  const { projectId, actionItems, mode = "full", listLayout = "cards", allowEditorView = true } = props;
  const type = props.workItemType ?? "task";
  const query = useWorkItems(projectId, type);
  const update = useUpdateTask();
  const [chosenId, setChosenId] = useState<string | null>(props.initialSelectedTaskId ?? null);
  const [dialogTask, setDialogTask] = useState<Task | null>(null);
  const [dialogMode, setDialogMode] = useState<TaskEditorMode>("editor");
  // Sorted and filtered once per change of the items, not on every render (a
  // dialog opened, a write pending): a project may hold ten thousand of them.
  const allOfKind = useMemo(() => bySortOrder(query.data ?? []), [query.data]);
  const filterId = props.filterArtifactId;
  const filter = filterId ? actionItems.find((artifact) => artifact.id === filterId) : undefined;
  const listed = useMemo(() => {
    if (!filterId) return allOfKind;
    const artifact = filter ?? { id: filterId, type: type === "risk" ? "risk_register" : "kanban_board" };
    return allOfKind.filter((task) => belongsToArtifact(task, artifact));
  }, [allOfKind, filterId, filter, type]);
  // A card holds a whole editor: thousands are drawn as the list scrolls to them.
  const cards = useGrowingList(listed.length);
  const defaultArtifactId = props.selectedArtifactId ?? props.filterArtifactId ?? null;
  const save = (task: Task) => (patch: Parameters<typeof update.mutateAsync>[0]["input"]) =>
    update.mutateAsync({ taskId: task.id, input: patch });

  const editorOf = (
    task: Task,
    extra: {
      compact?: boolean;
      onSaved?(): void;
      mode?: TaskEditorMode;
      onModeChange?(mode: TaskEditorMode): void;
      showModeToggle?: boolean;
    } = {},
  ) => (
    <WorkItemEditor
      key={task.id}
      task={task}
      siblings={allOfKind}
      actionItems={actionItems}
      defaultArtifactId={defaultArtifactId}
      allowEditorView={allowEditorView}
      onSave={save(task)}
      {...extra}
    />
  );

  // The table opens the item the page was asked to show, once it is listed.
  const opened = useRef(false);
  const initialTask =
    listLayout === "table" && props.initialSelectedTaskId
      ? listed.find((task) => task.id === props.initialSelectedTaskId)
      : undefined;
  useEffect(() => {
    if (!initialTask || opened.current) return;
    opened.current = true;
    openInDialog(initialTask);
  });

  async function renumber(updates: { id: string; sortOrder: number }[]) {
    try {
      for (const entry of updates)
        await update.mutateAsync({ taskId: entry.id, input: { sortOrder: entry.sortOrder } });
    } catch (error) {
      showToast("Could not reorder work items", errorMessageOf(error), "error");
    }
  }

  function openInDialog(task: Task) {
    useAppStore.getState().setWorkspaceContext({ kind: "task", projectId, taskId: task.id, title: task.title });
    setDialogMode("editor");
    setDialogTask(task);
  }

  const heading = !props.hideHeader && (
    <header className="flex items-end gap-2">
      <div className="flex-1">
        <p className="text-xs font-semibold tracking-wide text-fg-subtle uppercase">
          {type === "risk" ? "Risks" : "Tasks"}
        </p>
        <h2 className="text-lg font-semibold">Work queue</h2>
      </div>
      <span className="text-sm text-fg-muted">{listed.length} tracked</span>
    </header>
  );

  const createForm = (
    <WorkItemCreateForm
      projectId={projectId}
      type={type}
      actionItems={actionItems}
      selectedArtifactId={defaultArtifactId}
      existing={allOfKind}
      onCreated={props.onCreated}
      compact={props.withinPanel}
      stack={props.createStack}
    />
  );
  if (mode === "create") return createForm;

  let body;
  if (query.isPending && query.fetchStatus !== "idle") {
    body = <p className="text-sm text-fg-muted">Loading tasks...</p>;
  } else if (listed.length === 0) {
    body = (
      <div className="rounded-lg border border-dashed border-line p-6 text-center">
        <p className="font-semibold">{type === "risk" ? "No risks yet" : "No tasks yet"}</p>
        <p className="text-sm text-fg-muted">Tasks become the source for the Kanban board and later derived views.</p>
      </div>
    );
  } else if (listLayout === "table") {
    const fields = props.tableFields ?? defaultTableFields[type];
    body = (
      <WorkItemTable
        items={listed}
        allOfKind={allOfKind}
        artifacts={actionItems}
        columns={tableColumns(fields, props.tableColumnOrder)}
        widths={props.tableFieldWidths}
        busy={update.isPending}
        onColumnOrderChange={props.onTableColumnOrderChange}
        onColumnWidthChange={props.onTableFieldWidthChange}
        onRenumber={(updates) => void renumber(updates)}
        onOpen={openInDialog}
      />
    );
  } else if (listLayout === "selector") {
    const chosen = listed.find((task) => task.id === chosenId) ?? listed[0]!;
    body = (
      <div className="grid min-h-0 grid-cols-[16rem_1fr] gap-3">
        <nav aria-label={type === "risk" ? "Risks" : "Tasks"} className="flex flex-col gap-1 overflow-y-auto">
          <p className="px-2 text-xs font-semibold text-fg-subtle uppercase">{type === "risk" ? "Risks" : "Tasks"}</p>
          {listed.map((task) => (
            <button
              key={task.id}
              type="button"
              aria-current={task.id === chosen.id}
              onClick={() => setChosenId(task.id)}
              className={cx(
                "rounded-md px-2 py-1.5 text-left text-sm",
                task.id === chosen.id ? "bg-accent/15 text-fg" : "text-fg-muted hover:bg-surface-muted",
              )}
            >
              <span className="block truncate font-medium">{task.title}</span>
              <span className="block text-xs">
                {parentStatusLabel(task.status)} - {formatShortDate(shownDueDate(task))}
              </span>
            </button>
          ))}
        </nav>
        <div className="min-w-0">
          {editorOf(chosen, {
            compact: true,
            mode: props.taskEditorMode,
            onModeChange: props.onTaskEditorModeChange,
            showModeToggle: props.showTaskEditorModeToggle ?? true,
          })}
        </div>
      </div>
    );
  } else {
    body = (
      <div className="flex flex-col gap-3">
        {listed.slice(0, cards.count).map((task) => (
          <Card key={task.id} aria-label={task.title}>
            {editorOf(task, { compact: props.withinPanel })}
          </Card>
        ))}
        <GrowingListMarker list={cards} />
      </div>
    );
  }

  return (
    <div className="flex flex-col gap-4">
      {heading}
      {mode === "full" && createForm}
      {body}
      <Modal
        title={dialogTask ? `Edit ${dialogTask.title}` : ""}
        open={dialogTask !== null}
        onClose={() => setDialogTask(null)}
        headerAccessory={
          allowEditorView ? <TaskEditorModeToggle mode={dialogMode} onChange={setDialogMode} /> : undefined
        }
      >
        {dialogTask &&
          editorOf(allOfKind.find((task) => task.id === dialogTask.id) ?? dialogTask, {
            compact: true,
            mode: dialogMode,
            onModeChange: setDialogMode,
            showModeToggle: false,
            onSaved: () => setDialogTask(null),
          })}
      </Modal>
    </div>
  );
}
