// The planning pages as the route tree shows them: the Strategy section and
// one framework on its own. A framework becomes the project's selected one and
// its opening is recorded in the history.
import { Suspense, lazy, useEffect } from "react";
import { Card, EmptyStateCard } from "../../../components";
import { nowIso } from "../../../data";
import { useRouteProject } from "../../../routing";
import { recordHistoryEvent, useAppStore } from "../../../stores";
import { GenericFrameworkPage } from "../components/generic-framework-page";
import { PlanningWorkspace } from "../components/planning-workspace";
import { useProjectFramework } from "../../../workspace/planning/use-frameworks";
import { frameworkDisplayName } from "../../../workspace/planning/framework-names";
import { readStrategyWorkspace } from "../../../workspace/planning/strategy-workspace";
import type { StrategyWorkspace } from "../../../workspace/planning/planning-types";

export type FrameworkRouteAction = "generate" | "revise";

export function PlanningSectionPage({ projectId }: { projectId: string }) {
  return <PlanningWorkspace projectId={projectId} />;
}

interface WorkspaceProps {
  action?: FrameworkRouteAction;
  frameworkId: string;
  projectId: string;
  strategyContext: StrategyWorkspace;
}

const frameworkWorkspaceByTemplate: Record<
  string,
  React.LazyExoticComponent<(props: WorkspaceProps) => React.JSX.Element>
> = {
  "template-scqa": lazy(() => import("../components/scqa-workspace")),
  "template-opord": lazy(() => import("../components/opord-workspace")),
  "template-swot": lazy(() => import("../components/swot-workspace")),
};

function PlanningFrameworkWindow(props: WorkspaceProps & { templateId: string }) {
  if (!props.templateId)
    return (
      <Card>
        <p className="text-sm text-fg-muted">Loading strategy framework...</p>
      </Card>
    );
  const Workspace = frameworkWorkspaceByTemplate[props.templateId];
  if (!Workspace) return <GenericFrameworkPage frameworkId={props.frameworkId} projectId={props.projectId} />;
  return (
    <Suspense
      fallback={
        <Card>
          <p className="text-sm text-fg-muted">Loading framework workspace...</p>
        </Card>
      }
    >
      <Workspace
        key={props.frameworkId}
        action={props.action}
        frameworkId={props.frameworkId}
        projectId={props.projectId}
        strategyContext={props.strategyContext}
      />
    </Suspense>
  );
}

export function PlanningFrameworkPage({
  projectId,
  frameworkId,
  action,
}: {
  projectId: string;
  frameworkId: string;
  action?: FrameworkRouteAction;
}) {
  const project = useRouteProject(projectId);
  const framework = useProjectFramework(projectId, frameworkId);
  const title = framework.data ? frameworkDisplayName(framework.data) : frameworkId;
  useEffect(() => {
    useAppStore.getState().setSelectedPlanningFrameworkId(projectId, frameworkId);
  }, [projectId, frameworkId]);
  // The tab strip names a framework's tab generically until the page knows it.
  useEffect(() => {
    if (!framework.data) return;
    const store = useAppStore.getState();
    const tab = store.editorTabs.find((entry) => entry.id === `framework:${projectId}:${frameworkId}`);
    if (tab && tab.title !== title) store.upsertEditorTab({ ...tab, title });
  }, [framework.data, projectId, frameworkId, title]);
  useEffect(() => {
    recordHistoryEvent({
      action: "accessed",
      entityId: `${projectId}:planning:${frameworkId}`,
      entityType: "section",
      projectId,
      timestamp: nowIso(),
      title: `${title} framework`,
    });
  }, [projectId, frameworkId, title]);

  if (framework.isPending && framework.fetchStatus !== "idle")
    return (
      <Card>
        <p className="text-sm text-fg-muted">Loading framework...</p>
      </Card>
    );
  if (!framework.data) {
    return <EmptyStateCard title="Framework missing" description="The framework could not be found in this project." />;
  }
  return (
    <PlanningFrameworkWindow
      action={action}
      frameworkId={frameworkId}
      projectId={projectId}
      strategyContext={readStrategyWorkspace(project.metadata)}
      templateId={framework.data.template.id}
    />
  );
}
