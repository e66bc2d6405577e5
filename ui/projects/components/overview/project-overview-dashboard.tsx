// A project's overview dashboard: its stacks of cards on the shared grid,
// added, edited, deleted, dragged and resized by the user, kept per project in
// local storage. An empty dashboard offers the presets. Each customisation is
// reported to the momentum mode, never awaited. The page mounts one instance
// per project, so a layout is only ever written for the project it was read for.
import { useCallback, useEffect, useMemo, useState } from "react";
import { LayoutGrid } from "lucide-react";
import { Button, useMediaQuery, showToast } from "../../../components";
import {
  AddCardDialog, AddToStackDialog, CardCarousel, DashboardGrid, DeleteStackDialog, EditStackDialog, moveDashboardCard,
  useDashboardLayout, type DashboardStack,
} from "../../../components/dashboard";
import { reportAction } from "../../../data";
import { useShellNavigate } from "../../../routing";
import type { ProjectOverviewData } from "../../hooks/use-project-overview-data";
import {
  newProjectCard, newProjectStack, projectCardTemplate, projectCardTemplates, projectOverviewConfig, projectOverviewPreset,
  projectOverviewPresets, projectOverviewSizeLimits, type ProjectCardTemplateId, type ProjectOverviewPreset,
} from "../../services/project-overview-layout";
import { ProjectOverviewCard } from "./project-overview-card";

export const wideOverviewQuery = "(min-width: 1280px)";

function report(projectId: string, action: string, entityId: string, normalizedContent: string, title: string) {
  reportAction({
    action, entityId, projectId, occurredAt: new Date().toISOString(),
    metadata: { dashboardScope: "project", normalizedContent, title },
  });
}

export interface ProjectOverviewDashboardProps {
  data: ProjectOverviewData;
  addOpen: boolean;
  onAddOpenChange(open: boolean): void;
  onEditProject(): void;
}

function EmptyDashboard({ onPreset, onAdd }: { onPreset(preset: ProjectOverviewPreset): void; onAdd(): void }) {
  return (
    <section aria-label="Empty project overview" className="flex flex-col items-center gap-4 rounded-xl border border-dashed border-line px-6 py-10 text-center">
      <LayoutGrid className="size-8 text-fg-subtle" aria-hidden />
      <div className="space-y-1">
        <h2 className="text-base font-semibold text-fg">Build this project overview</h2>
        <p className="mx-auto max-w-xl text-sm text-fg-muted">
          Start from a blank dashboard, choose a light structure, or add every project card so you can shape the overview around the work.
        </p>
      </div>
      <div className="grid w-full max-w-3xl gap-3 sm:grid-cols-3">
        {projectOverviewPresets.map((preset) => (
          <button key={preset.id} type="button" onClick={() => onPreset(preset.id)}
            className="rounded-xl border border-line p-4 text-left hover:border-accent hover:bg-surface-muted">
            <span className="block text-sm font-semibold text-fg">{preset.title}</span>
            <span className="mt-1 block text-xs text-fg-muted">{preset.description}</span>
          </button>
        ))}
      </div>
      <Button variant="secondary" onClick={onAdd}>Add a different card</Button>
    </section>
  );
}

export function ProjectOverviewDashboard({ data, addOpen, onAddOpenChange, onEditProject }: ProjectOverviewDashboardProps) {
  const projectId = data.project.id;
  const config = useMemo(() => projectOverviewConfig(projectId), [projectId]);
  const { layout, setLayout } = useDashboardLayout(config);
  const navigate = useShellNavigate();
  const columns = useMediaQuery(wideOverviewQuery) ? 12 : 1;
  const [addingTo, setAddingTo] = useState<string | null>(null);
  const [editing, setEditing] = useState<string | null>(null);
  const [deleting, setDeleting] = useState<string | null>(null);
  const [mounted, setMounted] = useState(false);
  useEffect(() => setMounted(true), []);
  const stackById = (id: string | null) => layout.find((stack) => stack.id === id) ?? null;
  const seconds = Math.max(1, Math.round(data.cardRotationSeconds));

  const addStack = (templateId: string) => {
    const template = projectCardTemplate(templateId);
    setLayout((current) => [...current, newProjectStack([templateId as ProjectCardTemplateId])]);
    report(projectId, "dashboard_stack_created", `project-dashboard-stack:${projectId}:${templateId}`, `${projectId}|stack|${templateId}`, `Project dashboard ${templateId}`);
    onAddOpenChange(false);
    showToast("Card added", `Added "${template.title}" to the project overview.`, "success");
  };
  const applyPreset = (preset: ProjectOverviewPreset) => {
    setLayout(() => projectOverviewPreset(preset));
    report(projectId, "dashboard_stack_created", `project-dashboard-preset:${projectId}:${preset}`, `${projectId}|preset|${preset}`, `Project dashboard ${preset} preset`);
  };
  const addToStack = (stackId: string, templateId: string) => {
    const stack = stackById(stackId);
    setAddingTo(null);
    if (!stack || stack.cards.some((card) => card.templateId === templateId)) return;
    setLayout((current) => current.map((entry) =>
      entry.id === stackId ? { ...entry, cards: [...entry.cards, newProjectCard(templateId as ProjectCardTemplateId)] } : entry));
    report(projectId, "dashboard_card_added", `project-dashboard-card:${projectId}:${stackId}:${templateId}`, `${projectId}|card|${stackId}|${templateId}`, `Project dashboard ${templateId}`);
  };
  const moveCard = (stackId: string, cardId: string, direction: "up" | "down") => {
    setLayout((current) => current.map((stack) => (stack.id === stackId ? moveDashboardCard(stack, cardId, direction) : stack)));
    report(projectId, "dashboard_customized", `project-dashboard-card:${projectId}:${stackId}:${cardId}`, `${projectId}|move-card|${stackId}|${cardId}|${direction}`, "Project dashboard customized");
  };
  const removeCard = (stackId: string, cardId: string) =>
    setLayout((current) => current.map((stack) =>
      stack.id === stackId && stack.cards.length > 1 ? { ...stack, cards: stack.cards.filter((card) => card.id !== cardId) } : stack));
  const deleteStack = (stackId: string) => {
    setLayout((current) => current.filter((stack) => stack.id !== stackId));
    setDeleting(null);
  };
  const onStackMoved = useCallback((draggedId: string, targetId: string) =>
    report(projectId, "dashboard_customized", `project-dashboard-stack:${projectId}:${draggedId}`, `${projectId}|drag-stack|${draggedId}|${targetId}`, "Project dashboard customized"), [projectId]);
  const onStackResized = useCallback((stackId: string) =>
    report(projectId, "dashboard_customized", `project-dashboard-stack:${projectId}:${stackId}`, `${projectId}|resize-stack|${stackId}`, "Project dashboard resized"), [projectId]);

  const cardProps = { data, navigate, mounted, onEditProject };
  const renderStack = (stack: DashboardStack) => {
    const label = stack.cards.length === 1 ? projectCardTemplate(stack.cards[0]!.templateId).title : "Card stack";
    return (
      <CardCarousel
        cards={stack.cards}
        intervalMs={seconds * 1000}
        renderCard={(card) => <ProjectOverviewCard templateId={card.templateId} {...cardProps} />}
        titleOf={(card) => projectCardTemplate(card.templateId).title}
        caption={(_card, position, count) => `${position} of ${count} · rotates every ${seconds} seconds`}
        dotLabel={(position) => `Show ${label.toLowerCase()} item ${position}`}
        controlNoun="card"
        regionLabel="Project overview card stack"
        emptyText="This stack is empty. Add a card to start rotating content here."
      />
    );
  };

  return (
    <>
      {layout.length === 0 ? (
        <EmptyDashboard onPreset={applyPreset} onAdd={() => onAddOpenChange(true)} />
      ) : (
        <DashboardGrid
          layout={layout}
          columns={columns}
          sizeLimits={projectOverviewSizeLimits}
          onLayoutChange={setLayout}
          renderStack={renderStack}
          onAddToStack={(stack) => setAddingTo(stack.id)}
          onEditStack={(stack) => setEditing(stack.id)}
          onDeleteStack={(stack) => setDeleting(stack.id)}
          onStackMoved={onStackMoved}
          onStackResized={onStackResized}
        />
      )}
      <AddCardDialog open={addOpen} templates={projectCardTemplates} onChoose={addStack} onClose={() => onAddOpenChange(false)} />
      <AddToStackDialog
        stack={stackById(addingTo)}
        templates={projectCardTemplates}
        text={`Add another card to this stack. When the stack has more than one card, it rotates every ${seconds} seconds using your dashboard card interval setting.`}
        onChoose={(templateId) => addingTo && addToStack(addingTo, templateId)}
        onClose={() => setAddingTo(null)}
      />
      <EditStackDialog
        stack={stackById(editing)}
        describe={projectCardTemplate}
        onRemove={(cardId) => editing && removeCard(editing, cardId)}
        onMove={(cardId, direction) => editing && moveCard(editing, cardId, direction)}
        onClose={() => setEditing(null)}
      />
      <DeleteStackDialog stack={stackById(deleting)} overviewName="project overview" onConfirm={() => deleting && deleteStack(deleting)} onClose={() => setDeleting(null)} />
    </>
  );
}
