// The Work Items mode of the actions landing page: the project's tasks or
// risks as one table with chosen, reordered and resized columns, their counts
// by status, and the create dialog.
import { Columns3, Plus, Sparkles } from "lucide-react";
import { useState } from "react";
import { Button, Modal, cx } from "../../../../components";
import { useWorkItems } from "../../../../workspace/work-items/use-tasks";
import type { ActionItem, WorkItemType } from "../../../../workspace/work-items/artifacts";
import { parentStatusOf, parentStatuses, statusLabel } from "../../../../workspace/work-items/kanban-columns";
import {
  defaultTableFields,
  tableFieldCatalogue,
  tableFieldLabel,
  type TableFieldId,
} from "../../services/work-item-table-fields";
import { WorkItemGenerationDialog } from "../generation/work-item-generation-dialog";
import { WorkItemList } from "../editor/work-item-list";
import { SortableChecklist } from "./sortable-checklist";

export function WorkItemsLanding({
  projectId,
  artifacts,
  initialTaskId,
  initialType = "task",
}: {
  projectId: string;
  artifacts: readonly ActionItem[];
  initialTaskId?: string;
  initialType?: WorkItemType;
}) {
  const [type, setType] = useState<WorkItemType>(initialType);
  const [fields, setFields] = useState<TableFieldId[]>(defaultTableFields[initialType]);
  const [order, setOrder] = useState<string[]>(tableFieldCatalogue.map((field) => field.id));
  const [widths, setWidths] = useState<Record<string, number>>({});
  const [fieldsOpen, setFieldsOpen] = useState(false);
  const [creating, setCreating] = useState(false);
  const [generating, setGenerating] = useState(false);
  const items = useWorkItems(projectId, type).data ?? [];
  const counts = parentStatuses.map(
    (status) => `${items.filter((task) => parentStatusOf(task.status) === status).length} ${statusLabel(status)}`,
  );

  const switchType = (next: WorkItemType) => {
    setType(next);
    setFields(defaultTableFields[next]);
  };
  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap items-center gap-2">
        <div role="tablist" aria-label="Work item kind" className="inline-flex rounded-md border border-line p-0.5">
          {(["task", "risk"] as const).map((entry) => (
            <button
              key={entry}
              type="button"
              role="tab"
              aria-selected={type === entry}
              onClick={() => switchType(entry)}
              className={cx(
                "rounded px-3 py-1 text-sm",
                type === entry ? "bg-accent text-white" : "text-fg-muted hover:bg-surface-muted",
              )}
            >
              {entry === "task" ? "Tasks" : "Risks"}
            </button>
          ))}
        </div>
        <Button onClick={() => setCreating(true)}>
          <Plus className="size-4" aria-hidden /> Create
        </Button>
        <div className="relative">
          <Button variant="secondary" aria-expanded={fieldsOpen} onClick={() => setFieldsOpen((open) => !open)}>
            <Columns3 className="size-4" aria-hidden /> View
          </Button>
          {fieldsOpen && (
            <div className="absolute z-20 mt-1 w-64 rounded-lg border border-line bg-surface p-2 shadow-lg">
              <p className="px-1 pb-1 text-xs font-semibold text-fg-subtle uppercase">Work Item Fields</p>
              <SortableChecklist
                label="Work Item Fields"
                items={order.map((id) => ({
                  id,
                  label: tableFieldLabel(id),
                  checked: id === "task" || fields.includes(id as TableFieldId),
                  locked: id === "task",
                }))}
                onToggle={(id, checked) =>
                  setFields((current) =>
                    checked ? [...current, id as TableFieldId] : current.filter((entry) => entry !== id),
                  )
                }
                onReorder={setOrder}
              />
            </div>
          )}
        </div>
        <Button variant="secondary" onClick={() => setGenerating(true)}>
          <Sparkles className="size-4" aria-hidden /> Generate
        </Button>
        <p className="ml-auto text-sm text-fg-muted" aria-label="Work item counts">
          {counts.join(" | ")}
        </p>
      </div>
      <WorkItemList
        key={type}
        projectId={projectId}
        workItemType={type}
        actionItems={artifacts}
        mode="view"
        hideHeader
        listLayout="table"
        initialSelectedTaskId={initialTaskId}
        tableFields={fields}
        tableColumnOrder={order}
        tableFieldWidths={widths}
        onTableColumnOrderChange={(shown) =>
          setOrder((current) => [...shown, ...current.filter((id) => !shown.includes(id))])
        }
        onTableFieldWidthChange={(id, width) => setWidths((current) => ({ ...current, [id]: width }))}
      />
      <Modal title={type === "risk" ? "Create risk" : "Create task"} open={creating} onClose={() => setCreating(false)}>
        <WorkItemList
          projectId={projectId}
          workItemType={type}
          actionItems={artifacts}
          mode="create"
          withinPanel
          onCreated={() => setCreating(false)}
        />
      </Modal>
      <WorkItemGenerationDialog
        open={generating}
        projectId={projectId}
        workItemType={type}
        onClose={() => setGenerating(false)}
      />
    </div>
  );
}
