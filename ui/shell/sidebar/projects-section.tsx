// The "Projects" section: the first eight projects in sidebar order, sortable
// by dragging (the drop rewrites the order of every project); closed, the
// partial list of the collapsed rail instead.
import { useState } from "react";
import {
  DndContext,
  KeyboardSensor,
  PointerSensor,
  closestCenter,
  useSensor,
  useSensors,
  type DragEndEvent,
} from "@dnd-kit/core";
import { SortableContext, sortableKeyboardCoordinates, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { restrictToVerticalAxisAndParent } from "./drag-modifiers";
import { Plus } from "lucide-react";
import { ProjectRow, SortableProjectRow } from "../navigation/project-row";
import { SectionHeader, sectionButtonClasses } from "./section-header";
import { useSidebarModel } from "./sidebar-model";
import { expandedProjectLimit, partialProjectList } from "./sidebar-projects";

export function ProjectsSection() {
  const model = useSidebarModel();
  const [open, setOpen] = useState(true);
  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 6 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );
  const shown = model.projects.slice(0, expandedProjectLimit);
  const onDragEnd = (event: DragEndEvent) => {
    void model.reorderProjects(String(event.active.id), event.over ? String(event.over.id) : null);
  };
  const partial = partialProjectList(
    model.projects,
    model.settings,
    model.pathname,
    model.recents.entries.map((entry) => entry.path),
  );

  return (
    <section aria-label="Projects" data-tour-id="sidebar-projects">
      <SectionHeader title="Projects" open={open} onToggle={() => setOpen(!open)}>
        <button
          type="button"
          aria-label="Create new project"
          title="Create new project"
          className={sectionButtonClasses}
          onClick={() => model.setNewProjectOpen(true)}
        >
          <Plus className="size-4" aria-hidden />
        </button>
      </SectionHeader>
      {open && model.projects.length === 0 && (
        <p data-tour-id="sidebar-projects-empty" className="px-2 py-1 text-xs leading-5 text-fg-subtle">
          Create a project to organize your projects, tasks, and notes.
        </p>
      )}
      {open && shown.length > 0 && (
        <DndContext
          sensors={sensors}
          collisionDetection={closestCenter}
          modifiers={[restrictToVerticalAxisAndParent]}
          onDragEnd={onDragEnd}
        >
          <SortableContext items={shown.map((project) => project.id)} strategy={verticalListSortingStrategy}>
            <div className="space-y-0.5">
              {shown.map((project) => (
                <SortableProjectRow key={project.id} project={project} />
              ))}
            </div>
          </SortableContext>
        </DndContext>
      )}
      {!open && partial.map((project) => <ProjectRow key={project.id} project={project} />)}
    </section>
  );
}
