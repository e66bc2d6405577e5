// The Artifacts mode of the actions landing page: pick an artifact from a
// drop-down (which also reorders them by dragging), preview its view, open or
// delete it.
import { DndContext, PointerSensor, closestCenter, useSensor, useSensors, type DragEndEvent } from "@dnd-kit/core";
import { SortableContext, useSortable, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { ChevronDown, GripVertical } from "lucide-react";
import { useState } from "react";
import { Button, Card, EmptyStateCard } from "../../../../components";
import { formatShortDate } from "../../../../data";
import { useAppStore } from "../../../../stores";
import { useWorkItems } from "../../../../workspace/work-items/use-tasks";
import { artifactTypeLabel, type ActionItem } from "../../../../workspace/work-items/artifacts";
import { visibleCardFields } from "../../services/kanban-card-fields";
import { workItemsOfArtifact } from "../../../../workspace/work-items/work-item-metadata";
import { DeleteArtifactDialog } from "./add-artifact-dialog";
import { GanttArtifactView } from "./gantt-view-slot";
import { KanbanBoard } from "../kanban/kanban-board";
import { RiskMatrix } from "../risks/risk-register";

function PickerEntry({ artifact, selected, onSelect }: { artifact: ActionItem; selected: boolean; onSelect(): void }) {
  const sortable = useSortable({ id: artifact.id });
  return (
    <li
      ref={sortable.setNodeRef}
      style={{ transform: CSS.Translate.toString(sortable.transform), transition: sortable.transition }}
      className="flex items-center gap-1 rounded-md hover:bg-surface-muted"
    >
      <button
        type="button"
        {...sortable.attributes}
        {...sortable.listeners}
        aria-label={`Reorder ${artifact.title}`}
        className="cursor-grab p-1 text-fg-subtle"
      >
        <GripVertical className="size-3.5" aria-hidden />
      </button>
      <button
        type="button"
        role="option"
        aria-selected={selected}
        onClick={onSelect}
        className="flex-1 px-1 py-1.5 text-left"
      >
        <span className="block text-sm font-medium">{artifact.title}</span>
        <span className="block text-xs text-fg-muted">{artifactTypeLabel(artifact.type)}</span>
      </button>
    </li>
  );
}

export function ArtifactPreview({ artifact, projectId }: { artifact: ActionItem; projectId: string }) {
  const risks = useWorkItems(projectId, "risk");
  if (artifact.type === "kanban_board") {
    return (
      <KanbanBoard
        actionItem={artifact}
        projectId={projectId}
        readOnly
        visibleTaskFields={visibleCardFields(artifact)}
        onUpdateActionItem={() => undefined}
      />
    );
  }
  if (artifact.type === "risk_register") return <RiskMatrix risks={workItemsOfArtifact(risks.data ?? [], artifact)} />;
  if (GanttArtifactView) return <GanttArtifactView actionItem={artifact} projectId={projectId} hideHeader />;
  return <p className="text-sm text-fg-muted">Open the artifact to see its tasks.</p>;
}

export function ArtifactsLanding({
  projectId,
  artifacts,
  pending,
  onOpen,
  onDelete,
  onReorder,
}: {
  projectId: string;
  artifacts: readonly ActionItem[];
  pending: boolean;
  onOpen(artifact: ActionItem): void;
  onDelete(artifact: ActionItem): Promise<void>;
  onReorder(from: number, to: number): void;
}) {
  const [chosenId, setChosenId] = useState<string | null>(null);
  const [listOpen, setListOpen] = useState(false);
  const [deleting, setDeleting] = useState<ActionItem | null>(null);
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { distance: 8 } }));
  const selected = artifacts.find((artifact) => artifact.id === chosenId) ?? artifacts[0];
  if (!selected)
    return (
      <EmptyStateCard title="No artifacts yet" description="Add an artifact to preview its execution view here." />
    );

  const onDragEnd = (event: DragEndEvent) => {
    if (pending || !event.over || event.active.id === event.over.id) return;
    const ids = artifacts.map((artifact) => artifact.id);
    onReorder(ids.indexOf(String(event.active.id)), ids.indexOf(String(event.over.id)));
  };
  const select = (artifact: ActionItem) => {
    setChosenId(artifact.id);
    setListOpen(false);
    useAppStore
      .getState()
      .setWorkspaceContext({ kind: "artifact", projectId, artifactId: artifact.id, title: artifact.title });
  };

  return (
    <div className="flex flex-col gap-4">
      <div className="relative self-start">
        <Button
          variant="secondary"
          aria-haspopup="listbox"
          aria-expanded={listOpen}
          onClick={() => setListOpen((open) => !open)}
        >
          {selected.title} <ChevronDown className="size-4" aria-hidden />
        </Button>
        {listOpen && (
          <div className="absolute z-20 mt-1 w-72 rounded-lg border border-line bg-surface p-1 shadow-lg">
            <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={onDragEnd}>
              <SortableContext items={artifacts.map((artifact) => artifact.id)} strategy={verticalListSortingStrategy}>
                <ul role="listbox" aria-label="Artifacts">
                  {artifacts.map((artifact) => (
                    <PickerEntry
                      key={artifact.id}
                      artifact={artifact}
                      selected={artifact.id === selected.id}
                      onSelect={() => select(artifact)}
                    />
                  ))}
                </ul>
              </SortableContext>
            </DndContext>
          </div>
        )}
      </div>
      <Card className="flex flex-col gap-4">
        <header className="flex flex-wrap items-start gap-3">
          <div className="min-w-0 flex-1">
            <h2 className="text-lg font-semibold">{selected.title}</h2>
            <p className="text-sm text-fg-muted">{selected.description}</p>
            <p className="text-xs text-fg-subtle">Created {formatShortDate(selected.createdAt)}</p>
          </div>
          <Button onClick={() => onOpen(selected)}>Open artifact</Button>
          <Button variant="secondary" onClick={() => setDeleting(selected)}>
            Delete artifact
          </Button>
        </header>
        <ArtifactPreview artifact={selected} projectId={projectId} />
      </Card>
      <DeleteArtifactDialog
        title={deleting?.title ?? ""}
        open={deleting !== null}
        pending={pending}
        onClose={() => setDeleting(null)}
        onDelete={() => {
          if (!deleting) return;
          void onDelete(deleting).then(
            () => setDeleting(null),
            () => undefined,
          );
        }}
      />
    </div>
  );
}
