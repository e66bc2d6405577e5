import { afterEach, describe, expect, it } from "vitest";
import { setActionRecorder, type ActionRequest } from "../../data";
import { dashboardReporter, type DashboardEntity, type DashboardScope } from "./dashboard-reports";

const home: DashboardScope = { kind: "home" };
const project: DashboardScope = { kind: "project", projectId: "p1" };

async function reported(
  scope: DashboardScope,
  entity: DashboardEntity,
  ids: string[],
  content: string[],
  title: string,
) {
  const requests: ActionRequest[] = [];
  setActionRecorder((request) => requests.push(request));
  dashboardReporter(scope)("dashboard_customized", entity, ids, content, title);
  await Promise.resolve();
  await Promise.resolve();
  return requests;
}

describe("a dashboard's momentum reports", () => {
  afterEach(() => setActionRecorder(null));

  it.each([
    [
      home,
      "stack",
      ["notes"],
      ["stack", "notes"],
      "notes",
      "home-dashboard-stack:notes",
      "home|stack|notes",
      "Home dashboard notes",
    ],
    [
      home,
      "card",
      ["s1", "c1"],
      ["move-card", "s1", "c1", "up"],
      "customized",
      "home-dashboard-card:s1:c1",
      "home|move-card|s1|c1|up",
      "Home dashboard customized",
    ],
    [
      project,
      "stack",
      ["s1"],
      ["resize-stack", "s1"],
      "resized",
      "project-dashboard-stack:p1:s1",
      "p1|resize-stack|s1",
      "Project dashboard resized",
    ],
    [
      project,
      "preset",
      ["compact"],
      ["preset", "compact"],
      "compact preset",
      "project-dashboard-preset:p1:compact",
      "p1|preset|compact",
      "Project dashboard compact preset",
    ],
  ] as const)(
    "names a %o %s report as %s",
    async (scope, entity, ids, content, title, entityId, normalizedContent, fullTitle) => {
      const [request, ...more] = await reported(scope, entity, [...ids], [...content], title);
      expect(more).toEqual([]);
      expect(request).toMatchObject({
        action: "dashboard_customized",
        entityId,
        metadata: { dashboardScope: scope.kind, normalizedContent, title: fullTitle },
      });
      expect(request?.projectId).toBe(scope.kind === "project" ? "p1" : undefined);
      expect(request && "projectId" in request).toBe(scope.kind === "project");
    },
  );
});
