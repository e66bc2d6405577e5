// The project's "actions" section. Without an artifact it is the landing page
// with two modes, Artifacts (pick, preview, create, delete and reorder the
// project's execution views) and Work Items (the tasks or risks as a table);
// with an artifact it is that artifact's page.
import { useNavigate } from "@tanstack/react-router";
import { Plus } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Button, cx, RouteLoadingFallback } from "../../../../components";
import { useRouteProject } from "../../../../routing";
import { nowIso } from "../../../../data";
import { recordHistoryEvent, useAppStore } from "../../../../stores";
import { useProjectArtifacts } from "../../hooks/use-artifacts";
import type { ArtifactType } from "../../../../workspace/work-items/artifacts";
import { AddArtifactDialog } from "./add-artifact-dialog";
import { ArtifactPage } from "./artifact-page";
import { ArtifactsLanding } from "./artifacts-landing";
import { WorkItemsLanding } from "./work-items-landing";

export interface ActionsWorkspaceProps {
  projectId: string;
  artifactId?: string;
  initialTaskId?: string;
  initialView?: string;
}

const ignore = () => undefined;

export function ActionsWorkspace({ projectId, artifactId, initialTaskId, initialView }: ActionsWorkspaceProps) {
  const navigate = useNavigate();
  const project = useRouteProject(projectId);
  const artifacts = useProjectArtifacts(projectId);
  const [mode, setMode] = useState<"artifacts" | "work-items">(initialView === "tasks" ? "work-items" : "artifacts");
  const [adding, setAdding] = useState(false);
  const launch = useAppStore((state) => state.sectionWizardLaunch);
  const sectionPath = `/projects/${projectId}/actions`;

  useEffect(() => {
    if (launch?.projectId !== projectId || launch.section !== "actions") return;
    setAdding(true);
    useAppStore.getState().clearSectionWizard();
  }, [launch, projectId]);

  const artifact = artifactId ? artifacts.artifacts.find((entry) => entry.id === artifactId) : undefined;
  const loaded = artifacts.project.data !== undefined && artifacts.project.data !== null;
  const recorded = useRef<string | null>(null);
  useEffect(() => {
    if (artifactId && loaded && !artifact) void navigate({ to: sectionPath });
  }, [artifactId, loaded, artifact, navigate, sectionPath]);
  useEffect(() => {
    if (!artifact || recorded.current === artifact.id) return;
    recorded.current = artifact.id;
    recordHistoryEvent({
      action: "accessed",
      entityType: "section",
      entityId: `${projectId}:actions:${artifact.id}`,
      projectId,
      projectName: project.name,
      title: `${artifact.title} artifact`,
      timestamp: nowIso(),
    });
  }, [artifact, projectId, project.name]);

  async function create(type: ArtifactType, title: string): Promise<boolean> {
    try {
      const created = await artifacts.create(type, title);
      setAdding(false);
      await navigate({ to: `${sectionPath}/${created.id}` });
      return true;
    } catch {
      return false;
    }
  }

  const dialog = (
    <AddArtifactDialog open={adding} pending={artifacts.pending} onClose={() => setAdding(false)} onCreate={create} />
  );
  if (artifactId) {
    if (!artifact) return <RouteLoadingFallback message="Loading artifact..." />;
    return (
      <div className="flex min-h-0 flex-col gap-3 p-4">
        <header>
          <p className="text-xs font-semibold tracking-wide text-fg-subtle uppercase">{project.name}</p>
          <h1 className="text-2xl font-semibold">{artifact.title}</h1>
          <p className="text-sm text-fg-muted">{artifact.description}</p>
        </header>
        <ArtifactPage
          key={artifact.id}
          projectId={projectId}
          artifact={artifact}
          artifacts={artifacts.artifacts}
          onUpdate={(next) => void artifacts.update(next).catch(ignore)}
          onConfigureView={(next, kind, ids) => void artifacts.configureView(next, kind, ids).catch(ignore)}
        />
        {dialog}
      </div>
    );
  }

  return (
    <div className="mx-auto flex w-full max-w-6xl flex-col gap-4 p-4">
      <header className="flex flex-wrap items-end gap-3">
        <div className="min-w-0 flex-1">
          <p className="text-xs font-semibold tracking-wide text-fg-subtle uppercase">
            Execution views for the same project work
          </p>
          <h1 className="text-2xl font-semibold">Artifacts Workspace</h1>
          <p className="text-sm text-fg-muted">Track progress by creating artifacts &amp; tasks in your projects.</p>
        </div>
        <Button onClick={() => setAdding(true)}>
          <Plus className="size-4" aria-hidden /> Create Artifact
        </Button>
      </header>
      <div
        role="tablist"
        aria-label="Actions mode"
        className="inline-flex self-start rounded-md border border-line p-0.5"
      >
        {(
          [
            ["artifacts", "Artifacts"],
            ["work-items", "Work Items"],
          ] as const
        ).map(([id, label]) => (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={mode === id}
            onClick={() => setMode(id)}
            className={cx(
              "rounded px-3 py-1 text-sm",
              mode === id ? "bg-accent text-white" : "text-fg-muted hover:bg-surface-muted",
            )}
          >
            {label}
          </button>
        ))}
      </div>
      {mode === "artifacts" ? (
        <ArtifactsLanding
          projectId={projectId}
          artifacts={artifacts.artifacts}
          pending={artifacts.pending}
          onOpen={(entry) => void navigate({ to: `${sectionPath}/${entry.id}` })}
          onDelete={(entry) => artifacts.remove(entry.id)}
          onReorder={(from, to) => void artifacts.reorder(from, to).catch(ignore)}
        />
      ) : (
        <WorkItemsLanding projectId={projectId} artifacts={artifacts.artifacts} initialTaskId={initialTaskId} />
      )}
      {dialog}
    </div>
  );
}
