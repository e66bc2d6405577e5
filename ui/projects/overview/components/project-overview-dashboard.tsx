// A project's overview dashboard: its stacks of cards on the shared grid,
// added, edited, deleted, dragged and resized by the user, kept per project in
// local storage. An empty dashboard offers the presets. Each customisation is
// reported to the momentum mode, never awaited. The page mounts one instance
// per project, so a layout is only ever written for the project it was read for.
import { useEffect, useMemo, useState } from "react";
import { LayoutGrid } from "lucide-react";
import { Button, useMediaQuery, showToast } from "../../../components";
import {
  CardCarousel,
  StackDashboard,
  type DashboardReporter,
  type DashboardStack,
} from "../../../components/dashboard";
import { useShellNavigate } from "../../../routing";
import type { ProjectOverviewData } from "../hooks/use-project-overview-data";
import {
  projectCardTemplate,
  projectCardTemplates,
  projectOverviewConfig,
  projectOverviewPreset,
  projectOverviewPresets,
  type ProjectOverviewPreset,
} from "../services/project-overview-layout";
import { ProjectOverviewCard } from "./project-overview-card";

export const wideOverviewQuery = "(min-width: 1280px)";

export interface ProjectOverviewDashboardProps {
  data: ProjectOverviewData;
  addOpen: boolean;
  onAddOpenChange(open: boolean): void;
  onEditProject(): void;
}

function EmptyDashboard({ onPreset, onAdd }: { onPreset(preset: ProjectOverviewPreset): void; onAdd(): void }) {
  return (
    <section
      aria-label="Empty project overview"
      className="flex flex-col items-center gap-4 rounded-xl border border-dashed border-line px-6 py-10 text-center"
    >
      <LayoutGrid className="size-8 text-fg-subtle" aria-hidden />
      <div className="space-y-1">
        <h2 className="text-base font-semibold text-fg">Build this project overview</h2>
        <p className="mx-auto max-w-xl text-sm text-fg-muted">
          Start from a blank dashboard, choose a light structure, or add every project card so you can shape the
          overview around the work.
        </p>
      </div>
      <div className="grid w-full max-w-3xl gap-3 sm:grid-cols-3">
        {projectOverviewPresets.map((preset) => (
          <button
            key={preset.id}
            type="button"
            onClick={() => onPreset(preset.id)}
            className="rounded-xl border border-line p-4 text-left hover:border-accent hover:bg-surface-muted"
          >
            <span className="block text-sm font-semibold text-fg">{preset.title}</span>
            <span className="mt-1 block text-xs text-fg-muted">{preset.description}</span>
          </button>
        ))}
      </div>
      <Button variant="secondary" onClick={onAdd}>
        Add a different card
      </Button>
    </section>
  );
}

export function ProjectOverviewDashboard({
  data,
  addOpen,
  onAddOpenChange,
  onEditProject,
}: ProjectOverviewDashboardProps) {
  const projectId = data.project.id;
  const config = useMemo(() => projectOverviewConfig(projectId), [projectId]);
  const navigate = useShellNavigate();
  const columns = useMediaQuery(wideOverviewQuery) ? 12 : 1;
  const [mounted, setMounted] = useState(false);
  useEffect(() => setMounted(true), []);
  const seconds = Math.max(1, Math.round(data.cardRotationSeconds));

  const applyPreset = (
    setLayout: (update: () => DashboardStack[]) => void,
    report: DashboardReporter,
    preset: ProjectOverviewPreset,
  ) => {
    setLayout(() => projectOverviewPreset(preset));
    report("dashboard_stack_created", "preset", [preset], ["preset", preset], `${preset} preset`);
  };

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
    <StackDashboard
      config={config}
      templates={projectCardTemplates}
      describe={projectCardTemplate}
      scope={{ kind: "project", projectId }}
      columns={columns}
      addOpen={addOpen}
      onAddOpenChange={onAddOpenChange}
      renderStack={renderStack}
      renderEmpty={(setLayout, report) => (
        <EmptyDashboard
          onPreset={(preset) => applyPreset(setLayout, report, preset)}
          onAdd={() => onAddOpenChange(true)}
        />
      )}
      onStackAdded={(templateId) =>
        showToast("Card added", `Added "${projectCardTemplate(templateId).title}" to the project overview.`, "success")
      }
      addToStackText={`Add another card to this stack. When the stack has more than one card, it rotates every ${seconds} seconds using your dashboard card interval setting.`}
      overviewName="project overview"
    />
  );
}
