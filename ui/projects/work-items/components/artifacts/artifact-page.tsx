// The page of one artifact: a toolbar (the view's own menu, the Task or Risk
// menu, the View menu and the zoom) above the artifact's view, a kanban board,
// a risk register or a Gantt chart, with the dialogs that create, list and edit
// its work items.
import { useCallback, useMemo, useState } from "react";
import { Button, Modal } from "../../../../components";
import type { Task } from "../../../../data";
import { useArtifactExport } from "../../hooks/use-artifact-export";
import { useUpdateTask, useWorkItems } from "../../../../workspace/work-items/use-tasks";
import { workItemTypeOfArtifact, type ActionItem } from "../../../../workspace/work-items/artifacts";
import {
  cardFieldCatalogue,
  cardFieldOrder,
  visibleCardFields,
  type CardFieldId,
} from "../../services/kanban-card-fields";
import { kanbanColumnIdOfTask, readKanbanColumns } from "../../../../workspace/work-items/kanban-columns";
import { bySortOrder, workItemsOfArtifact } from "../../../../workspace/work-items/work-item-metadata";
import type { StackPlacement } from "../../services/work-item-form";
import { TaskEditorModeToggle, WorkItemEditor, type TaskEditorMode } from "../editor/work-item-editor";
import { WorkItemList } from "../editor/work-item-list";
import { WorkItemGenerationDialog } from "../generation/work-item-generation-dialog";
import { GanttArtifactView } from "./gantt-view-slot";
import { KanbanBoard, withColumns } from "../kanban/kanban-board";
import { AddStackDialog, KanbanSettingsDialog } from "../kanban/kanban-stack-dialogs";
import { RiskRegister, type RegisterView } from "../risks/risk-register";
import { SortableChecklist } from "./sortable-checklist";
import { MenuItem, ToolbarMenu, ZoomControl, useOutsideClose } from "./toolbar-menu";

type MenuId = "view-kind" | "items" | "export" | "view";

export interface ArtifactPageProps {
  projectId: string;
  artifact: ActionItem;
  artifacts: readonly ActionItem[];
  onUpdate(artifact: ActionItem): void;
  onConfigureView(artifact: ActionItem, kind: "visible-fields" | "field-order", ids: readonly string[]): void;
}

const zoomBounds = { kanban_board: [0.7, 1.4], gantt_chart: [0.75, 1.5], risk_register: [0.7, 1.4] } as const;
// The Gantt chart brings its own "Gantt" menu and options with its view.
const viewMenuLabel = { kanban_board: "Kanban", gantt_chart: "Gantt", risk_register: "Register" } as const;

export function ArtifactPage({ projectId, artifact, artifacts, onUpdate, onConfigureView }: ArtifactPageProps) {
  const type = workItemTypeOfArtifact(artifact);
  const noun = type === "risk" ? "Risk" : "Task";
  const items = useWorkItems(projectId, type);
  const update = useUpdateTask();
  const [menu, setMenu] = useState<MenuId | null>(null);
  const closeMenus = useCallback(() => setMenu(null), []);
  const toolbarRef = useOutsideClose(menu !== null, closeMenus);
  const [zoom, setZoom] = useState(1);
  const [registerView, setRegisterView] = useState<RegisterView>("matrix");
  const [creating, setCreating] = useState(false);
  const [createStack, setCreateStack] = useState<StackPlacement | null>(null);
  const openCreate = (stack: StackPlacement | null) => {
    setCreateStack(stack);
    setCreating(true);
  };
  const [tracking, setTracking] = useState(false);
  const [trackedMode, setTrackedMode] = useState<TaskEditorMode>("editor");
  const [editing, setEditing] = useState<Task | null>(null);
  const [editMode, setEditMode] = useState<TaskEditorMode>("editor");
  const [addStackOpen, setAddStackOpen] = useState(false);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [generating, setGenerating] = useState(false);
  const exporter = useArtifactExport();
  const [min, max] = zoomBounds[artifact.type];
  const toggle = (id: MenuId) => setMenu((current) => (current === id ? null : id));
  const pick = (action: () => void) => () => {
    setMenu(null);
    action();
  };

  // Sorted, filtered and counted once per change of the items or the artifact,
  // not on every render of the page (a menu opened, the zoom changed): a
  // project may hold ten thousand of them.
  const all = useMemo(() => bySortOrder(items.data ?? []), [items.data]);
  const own = useMemo(() => workItemsOfArtifact(all, artifact), [all, artifact]);
  const columns = useMemo(() => readKanbanColumns(artifact), [artifact]);
  const taskCounts = useMemo(() => {
    const counts: Record<string, number> = Object.fromEntries(columns.map((column) => [column.id, 0]));
    for (const task of own) {
      const columnId = kanbanColumnIdOfTask(task, artifact.id, columns);
      if (columnId in counts) counts[columnId]! += 1;
    }
    return counts;
  }, [own, columns, artifact.id]);
  const order = cardFieldOrder(artifact);
  const visible = visibleCardFields(artifact);
  const setVisible = (ids: CardFieldId[]) =>
    onConfigureView(
      { ...artifact, metadata: { ...artifact.metadata, kanbanVisibleTaskFields: ids } },
      "visible-fields",
      ids,
    );
  const setOrder = (ids: CardFieldId[]) =>
    onConfigureView({ ...artifact, metadata: { ...artifact.metadata, kanbanTaskFieldOrder: ids } }, "field-order", ids);
  const openTask = (task: Task) => {
    setEditMode("editor");
    setEditing(task);
  };
  const editingTask = editing ? (all.find((task) => task.id === editing.id) ?? editing) : null;

  return (
    <div className="flex min-h-0 flex-col gap-3">
      <div
        ref={toolbarRef}
        role="toolbar"
        aria-label="Artifact toolbar"
        className="flex flex-wrap items-center gap-1 rounded-lg border border-line bg-surface p-1"
      >
        {artifact.type !== "gantt_chart" && (
          <ToolbarMenu
            label={viewMenuLabel[artifact.type]}
            open={menu === "view-kind"}
            onToggle={() => toggle("view-kind")}
          >
            {artifact.type === "kanban_board" ? (
              <>
                <MenuItem onSelect={pick(() => setAddStackOpen(true))}>Add Stack to Kanban</MenuItem>
                <MenuItem onSelect={pick(() => setSettingsOpen(true))}>Kanban Settings</MenuItem>
              </>
            ) : (
              <MenuItem disabled>Register settings</MenuItem>
            )}
          </ToolbarMenu>
        )}
        <ToolbarMenu label={noun} open={menu === "items"} onToggle={() => toggle("items")}>
          <MenuItem onSelect={pick(() => openCreate(null))}>Create {noun}</MenuItem>
          <MenuItem
            onSelect={pick(() => {
              setTrackedMode("editor");
              setTracking(true);
            })}
          >
            View {noun}s <span className="ml-auto text-xs text-fg-muted">{own.length}</span>
          </MenuItem>
          <MenuItem onSelect={pick(() => setGenerating(true))}>Generate {noun}s</MenuItem>
        </ToolbarMenu>
        <ToolbarMenu label="Export" open={menu === "export"} onToggle={() => toggle("export")}>
          {(["json", "markdown"] as const).map((format) => (
            <MenuItem
              key={format}
              disabled={exporter.pending}
              onSelect={pick(() => void exporter.exportArtifact(artifact, format, own))}
            >
              {format === "json" ? "JSON" : "Markdown"}
            </MenuItem>
          ))}
        </ToolbarMenu>
        {artifact.type !== "gantt_chart" && (
          <ToolbarMenu label="View" open={menu === "view"} onToggle={() => toggle("view")} wide>
            {artifact.type === "kanban_board" ? (
              <div className="p-1">
                <p className="px-1 pb-1 text-xs font-semibold text-fg-subtle uppercase">Card Fields</p>
                <SortableChecklist
                  label="Card Fields"
                  items={order.map((id) => ({
                    id,
                    label: cardFieldCatalogue.find((field) => field.id === id)!.label,
                    checked: visible.includes(id),
                  }))}
                  onToggle={(id, checked) =>
                    setVisible(order.filter((field) => (field === id ? checked : visible.includes(field))))
                  }
                  onReorder={(ids) => setOrder(ids as CardFieldId[])}
                />
                <div className="flex justify-end pt-1">
                  <Button variant="ghost" className="h-7" onClick={closeMenus}>
                    Close
                  </Button>
                </div>
              </div>
            ) : (
              <div className="p-1">
                <p className="px-1 pb-1 text-xs font-semibold text-fg-subtle uppercase">Register View</p>
                {(["matrix", "cards", "table"] as const).map((view) => (
                  <MenuItem key={view} onSelect={pick(() => setRegisterView(view))}>
                    <span aria-hidden className="w-3">
                      {registerView === view ? "✓" : ""}
                    </span>
                    {view === "matrix" ? "Matrix" : view === "cards" ? "Cards" : "Table"}
                  </MenuItem>
                ))}
              </div>
            )}
          </ToolbarMenu>
        )}
        <div className="ml-auto">
          <ZoomControl value={zoom} min={min} max={max} onChange={setZoom} />
        </div>
      </div>

      {artifact.type === "kanban_board" && (
        <KanbanBoard
          actionItem={artifact}
          projectId={projectId}
          hideHeader
          visibleTaskFields={visible}
          zoomLevel={zoom}
          onUpdateActionItem={onUpdate}
          onOpenTask={openTask}
          onOpenCreateTask={(column) =>
            openCreate({ artifactId: artifact.id, columnId: column.id, status: column.parentStatus })
          }
        />
      )}
      {artifact.type === "risk_register" && (
        <RiskRegister
          actionItem={artifact}
          actionItems={artifacts}
          projectId={projectId}
          view={registerView}
          zoomLevel={zoom}
          onOpenCreateRisk={() => openCreate(null)}
          onOpenRisk={openTask}
        />
      )}
      {artifact.type === "gantt_chart" &&
        (GanttArtifactView ? (
          <GanttArtifactView actionItem={artifact} projectId={projectId} zoomLevel={zoom} onZoomChange={setZoom} />
        ) : (
          <WorkItemList
            projectId={projectId}
            actionItems={artifacts}
            filterArtifactId={artifact.id}
            selectedArtifactId={artifact.id}
            mode="view"
            hideHeader
            listLayout="table"
          />
        ))}

      <Modal title={`Create ${noun.toLowerCase()}`} open={creating} onClose={() => setCreating(false)}>
        <WorkItemList
          key={createStack?.columnId ?? ""}
          projectId={projectId}
          workItemType={type}
          actionItems={artifacts}
          selectedArtifactId={artifact.id}
          mode="create"
          withinPanel
          createStack={createStack}
          onCreated={() => setCreating(false)}
        />
      </Modal>
      <Modal
        title={type === "risk" ? "Tracked risks" : "Tracked tasks"}
        open={tracking}
        onClose={() => setTracking(false)}
        wide
        headerAccessory={<TaskEditorModeToggle mode={trackedMode} onChange={setTrackedMode} />}
      >
        <WorkItemList
          projectId={projectId}
          workItemType={type}
          actionItems={artifacts}
          filterArtifactId={artifact.id}
          selectedArtifactId={artifact.id}
          mode="view"
          hideHeader
          listLayout="selector"
          withinPanel
          taskEditorMode={trackedMode}
          onTaskEditorModeChange={setTrackedMode}
          showTaskEditorModeToggle={false}
        />
      </Modal>
      <Modal
        title={editingTask ? (type === "risk" ? `Edit ${editingTask.title}` : editingTask.title) : ""}
        open={editingTask !== null}
        onClose={() => setEditing(null)}
        headerAccessory={<TaskEditorModeToggle mode={editMode} onChange={setEditMode} />}
      >
        {editingTask && (
          <WorkItemEditor
            key={editingTask.id}
            task={editingTask}
            siblings={all}
            actionItems={artifacts}
            defaultArtifactId={artifact.id}
            compact
            mode={editMode}
            onModeChange={setEditMode}
            showModeToggle={false}
            onSave={(input) => update.mutateAsync({ taskId: editingTask.id, input })}
            onSaved={() => setEditing(null)}
          />
        )}
      </Modal>
      <WorkItemGenerationDialog
        open={generating}
        projectId={projectId}
        workItemType={type}
        onClose={() => setGenerating(false)}
      />
      <AddStackDialog
        open={addStackOpen}
        onClose={() => setAddStackOpen(false)}
        onAdd={(column) => onUpdate(withColumns(artifact, [...columns, column]))}
      />
      <KanbanSettingsDialog
        open={settingsOpen}
        onClose={() => setSettingsOpen(false)}
        columns={columns}
        taskCounts={taskCounts}
        onChange={(next) => onUpdate(withColumns(artifact, next))}
      />
    </div>
  );
}
