// The momentum reports of a dashboard's customisations. The home page and a
// project's overview name their entities alike, the project's carrying its id:
// `home-dashboard-card:<stack>:<template>` beside
// `project-dashboard-card:<project>:<stack>:<template>`, and the normalised
// content starts with "home" or the project's id.
import { reportAction } from "../../data/services/action-recorder";

export type DashboardScope = { kind: "home" } | { kind: "project"; projectId: string };

export type DashboardEntity = "stack" | "card" | "preset";

export type DashboardReporter = (
  action: string,
  entity: DashboardEntity,
  ids: string[],
  content: string[],
  title: string,
) => void;

export function dashboardReporter(scope: DashboardScope): DashboardReporter {
  const projectId = scope.kind === "project" ? scope.projectId : undefined;
  const name = scope.kind === "home" ? "Home dashboard" : "Project dashboard";
  return (action, entity, ids, content, title) =>
    reportAction({
      action,
      entityId: `${scope.kind}-dashboard-${entity}:${[...(projectId ? [projectId] : []), ...ids].join(":")}`,
      ...(projectId ? { projectId } : {}),
      occurredAt: new Date().toISOString(),
      metadata: {
        dashboardScope: scope.kind,
        normalizedContent: [projectId ?? "home", ...content].join("|"),
        title: `${name} ${title}`,
      },
    });
}
