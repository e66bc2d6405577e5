// A project's own page at "/projects/$projectId": the project's badge, name,
// status and description, and for a momentum project its XP header, today's
// missions and its report inbox. The project's dashboard joins this page
// later; until then this is what a project shows.
import { useEffect } from "react";
import { useParams } from "@tanstack/react-router";
import { EmptyStateCard } from "../../components";
import { useProject } from "../../data";
import { readProjectAppearance } from "../appearance/project-appearance";
import { ProjectIcon } from "../appearance/project-icon";
import { MissionsPanel } from "../momentum/components/missions-panel";
import { ProjectMomentumHeader } from "../momentum/components/project-momentum-header";
import { ReportInboxCard } from "../momentum/components/report-inbox-card";
import { useAppStore } from "../store/app-store";
import { RouteLoadingFallback } from "./route-fallbacks";

const statusLabels = { active: "Active", archived: "Archived", completed: "Completed" } as const;

export function ProjectOverviewRoute() {
  const { projectId } = useParams({ strict: false }) as { projectId: string };
  const project = useProject(projectId);
  useEffect(() => {
    const store = useAppStore.getState();
    store.setActiveProjectId(projectId);
    store.setActiveProjectSection("overview");
    store.setActiveView("projects");
  }, [projectId]);

  if (project.isPending && project.fetchStatus !== "idle") return <RouteLoadingFallback message="Loading project..." />;
  if (!project.data) {
    return (
      <div className="mx-auto max-w-3xl pt-8">
        <EmptyStateCard title="Project missing" description="The project could not be found in the local workspace database." />
      </div>
    );
  }
  const appearance = readProjectAppearance(project.data.metadata);
  const momentum = project.data.experienceMode === "momentum";
  return (
    <div className="mx-auto flex max-w-5xl flex-col gap-4 pt-4">
      <header className="flex items-center gap-3">
        <ProjectIcon icon={appearance.icon} color={appearance.color} effect={appearance.effect} size="lg" label={project.data.name} />
        <div className="min-w-0 flex-1">
          <h1 className="truncate text-2xl font-semibold text-fg">{project.data.name}</h1>
          <p className="text-xs text-fg-muted">{statusLabels[project.data.status] ?? project.data.status}{momentum ? " · Momentum" : ""}</p>
        </div>
      </header>
      {project.data.description && <p className="text-sm whitespace-pre-line text-fg-muted">{project.data.description}</p>}
      {momentum && (
        <>
          <ProjectMomentumHeader projectId={project.data.id} />
          <MissionsPanel projectId={project.data.id} />
          <ReportInboxCard projectId={project.data.id} />
        </>
      )}
    </div>
  );
}
