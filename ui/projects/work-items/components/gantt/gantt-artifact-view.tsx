// The view of a Gantt chart artifact: the artifact's dated tasks on the chart,
// the "Gantt" and "View" menus for its options, the editor opened from a row
// and the create dialog of the "Add Task" row. Row drags write the handed-out
// sort orders all at once.
import { useCallback, useMemo, useState } from "react";
import { Modal, errorMessageOf, showToast } from "../../../../components";
import { useProject, type Task } from "../../../../data";
import { useUpdateTask, useWorkItems } from "../../../../workspace/work-items/use-tasks";
import { readActionItems, type ActionItem } from "../../../../workspace/work-items/artifacts";
import { clampGanttColumnWidth } from "../../services/gantt/gantt-badges";
import { clampGanttZoom } from "../../services/gantt/gantt-range";
import { ganttRowsOf } from "../../services/gantt/gantt-rows";
import {
  appliedArtifactIds,
  belongsToArtifact,
  bySortOrder,
} from "../../../../workspace/work-items/work-item-metadata";
import { MenuItem, ToolbarMenu, useOutsideClose } from "../artifacts/toolbar-menu";
import { TaskEditorModeToggle, WorkItemEditor, type TaskEditorMode } from "../editor/work-item-editor";
import { WorkItemList } from "../editor/work-item-list";
import { GanttChartView } from "./gantt-chart-view";
import { GanttViewMenu, useGanttOptions } from "./gantt-view-menu";

export interface GanttArtifactViewProps {
  actionItem: ActionItem;
  projectId: string;
  // The landing page's preview: no header and no menus.
  hideHeader?: boolean;
  zoomLevel?: number;
  onZoomChange?: (zoom: number) => void;
}

type MenuId = "gantt" | "view";

export function GanttArtifactView({
  actionItem,
  projectId,
  hideHeader,
  zoomLevel,
  onZoomChange,
}: GanttArtifactViewProps) {
  const project = useProject(projectId);
  const artifacts = useMemo(() => readActionItems(project.data?.metadata), [project.data?.metadata]);
  const tasks = useWorkItems(projectId, "task");
  const update = useUpdateTask();
  const [options, setOptions] = useGanttOptions();
  const [menu, setMenu] = useState<MenuId | null>(null);
  const closeMenus = useCallback(() => setMenu(null), []);
  const menusRef = useOutsideClose(menu !== null, closeMenus);
  const [editing, setEditing] = useState<Task | null>(null);
  const [editMode, setEditMode] = useState<TaskEditorMode>("editor");
  const [creating, setCreating] = useState(false);

  const all = useMemo(() => bySortOrder(tasks.data ?? []), [tasks.data]);
  const rows = useMemo(() => ganttRowsOf(all, (task) => belongsToArtifact(task, actionItem)), [all, actionItem]);
  // Dated tasks that are applied to other artifacts only: an item's list names
  // the artifacts it belongs to, so adding this chart keeps the others.
  const unapplied = useMemo(() => ganttRowsOf(all, (task) => !belongsToArtifact(task, actionItem)), [all, actionItem]);
  const shown = useMemo(() => ({ ...options, zoom: clampGanttZoom(zoomLevel ?? options.zoom) }), [options, zoomLevel]);
  const editingTask = editing ? (all.find((task) => task.id === editing.id) ?? editing) : null;

  const fit = () => {
    setOptions({ zoom: 1, panOffsetDays: 0 });
    onZoomChange?.(1);
  };
  const reorder = (changes: { id: string; sortOrder: number }[]) => {
    void Promise.all(
      changes.map(({ id, sortOrder }) => update.mutateAsync({ taskId: id, input: { sortOrder } })),
    ).catch((error) => showToast("Could not reorder tasks", errorMessageOf(error), "error"));
  };

  const applyDated = () => {
    void Promise.all(
      unapplied.map((task) =>
        update.mutateAsync({
          taskId: task.id,
          input: { metadata: { appliedArtifactIds: [...(appliedArtifactIds(task) ?? []), actionItem.id] } },
        }),
      ),
    ).catch((error) => showToast("Could not apply tasks", errorMessageOf(error), "error"));
  };

  return (
    <div className="flex min-h-0 flex-col gap-2">
      {hideHeader ? null : (
        <div ref={menusRef} className="flex items-center gap-1" aria-label="Gantt options">
          <ToolbarMenu
            label="Gantt"
            open={menu === "gantt"}
            onToggle={() => setMenu((m) => (m === "gantt" ? null : "gantt"))}
          >
            <MenuItem
              onSelect={() => {
                setMenu(null);
                fit();
              }}
            >
              Fit timeline
            </MenuItem>
          </ToolbarMenu>
          <ToolbarMenu
            label="View"
            open={menu === "view"}
            onToggle={() => setMenu((m) => (m === "view" ? null : "view"))}
            wide
          >
            <GanttViewMenu
              options={shown}
              onChange={(patch) => {
                if (patch.zoom !== undefined) onZoomChange?.(patch.zoom);
                setOptions(patch);
              }}
            />
          </ToolbarMenu>
        </div>
      )}
      <GanttChartView
        rows={rows}
        loading={tasks.isLoading}
        hideHeader={hideHeader}
        options={shown}
        onPanOffsetChange={(panOffsetDays) => setOptions({ panOffsetDays })}
        onColumnWidthChange={(width) => setOptions({ taskColumnWidth: clampGanttColumnWidth(width) })}
        onOpenTask={(task) => {
          setEditMode("editor");
          setEditing(task);
        }}
        onReorder={reorder}
        onOpenCreateTask={hideHeader ? undefined : () => setCreating(true)}
        unappliedDatedCount={unapplied.length}
        onApplyDated={hideHeader ? undefined : applyDated}
      />
      <Modal
        title={editingTask ? `Edit ${editingTask.title}` : ""}
        open={editingTask !== null}
        onClose={() => setEditing(null)}
        headerAccessory={<TaskEditorModeToggle mode={editMode} onChange={setEditMode} />}
      >
        {editingTask ? (
          <WorkItemEditor
            key={editingTask.id}
            task={editingTask}
            siblings={all}
            actionItems={artifacts}
            defaultArtifactId={actionItem.id}
            compact
            mode={editMode}
            onModeChange={setEditMode}
            showModeToggle={false}
            onSave={(input) => update.mutateAsync({ taskId: editingTask.id, input })}
            onSaved={() => setEditing(null)}
          />
        ) : null}
      </Modal>
      <Modal title="Create task" open={creating} onClose={() => setCreating(false)}>
        <WorkItemList
          projectId={projectId}
          workItemType="task"
          actionItems={artifacts}
          selectedArtifactId={actionItem.id}
          mode="create"
          withinPanel
          onCreated={() => setCreating(false)}
        />
      </Modal>
    </div>
  );
}
