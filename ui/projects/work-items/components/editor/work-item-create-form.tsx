// The form that adds a task or a risk. The artifact it was opened from is
// checked and required, and a board stack it was opened from gives the status;
// after a successful add every field returns to its default. A failed add leaves the form as it was and says why.
import { useState } from "react";
import { Button, errorMessageOf, showToast } from "../../../../components";
import type { Task } from "../../../../data";
import { useCreateTask } from "../../../../workspace/work-items/use-tasks";
import type { ActionItem, WorkItemType } from "../../../../workspace/work-items/artifacts";
import { nextSortOrder } from "../../services/sort-order";
import {
  createInputOf,
  emptyFormState,
  offeredArtifacts,
  type StackPlacement,
  type WorkItemFormState,
} from "../../services/work-item-form";
import { WorkItemFields } from "./work-item-fields";

export interface WorkItemCreateFormProps {
  projectId: string;
  type: WorkItemType;
  actionItems: readonly ActionItem[];
  selectedArtifactId?: string | null;
  existing: readonly Task[];
  onCreated?(task: Task): void;
  compact?: boolean;
  stack?: StackPlacement | null;
}

export function WorkItemCreateForm(props: WorkItemCreateFormProps) {
  const { projectId, type, actionItems, selectedArtifactId, existing, onCreated, compact, stack } = props;
  const offered = offeredArtifacts(actionItems, type);
  const required = offered.some((artifact) => artifact.id === selectedArtifactId) ? selectedArtifactId : null;
  const [state, setState] = useState<WorkItemFormState>(() => emptyFormState(required, stack?.status));
  const create = useCreateTask();
  const change = (patch: Partial<WorkItemFormState>) => setState((current) => ({ ...current, ...patch }));
  return (
    <form
      className="flex flex-col gap-3"
      onSubmit={(event) => {
        event.preventDefault();
        if (!state.title.trim() || create.isPending) return;
        const input = createInputOf(state, {
          projectId,
          type,
          sortOrder: nextSortOrder(existing),
          offered,
          requiredArtifactId: required,
          stack,
        });
        create.mutate(input, {
          onSuccess: (task) => {
            setState(emptyFormState(required, stack?.status));
            onCreated?.(task);
          },
          onError: (error) =>
            showToast(type === "risk" ? "Could not add risk" : "Could not add task", errorMessageOf(error), "error"),
        });
      }}
    >
      <WorkItemFields
        type={type}
        state={state}
        onChange={change}
        offered={offered}
        requiredArtifactId={required}
        dependencies={existing}
        compact={compact}
      />
      {/* Stays in view at the foot of a scrolling dialog. */}
      <div className="sticky -bottom-4 -mb-4 flex justify-end border-t border-line bg-surface py-3">
        <Button type="submit" disabled={!state.title.trim() || create.isPending}>
          {type === "risk" ? "Add risk" : "Add task"}
        </Button>
      </div>
    </form>
  );
}
