import { describe, expect, it } from "vitest";
import { accessEventForPath } from "./route-access-history";

describe("the access a project address records", () => {
  it.each([
    ["/projects/p1", { entityType: "project", entityId: "p1", title: "Project overview" }],
    ["/projects/p1/planning", { entityType: "section", entityId: "p1:planning", title: "Strategy workspace" }],
    ["/projects/p1/knowledge", { entityType: "section", entityId: "p1:knowledge", title: "Knowledge Base workspace" }],
    ["/projects/p1/actions", { entityType: "section", entityId: "p1:actions", title: "Artifacts workspace" }],
    [
      "/projects/p1/knowledge/document/d%201",
      { entityType: "section", entityId: "p1:knowledge:document:d 1", title: "Knowledge document" },
    ],
    [
      "/projects/p1/knowledge/note/n1",
      { entityType: "section", entityId: "p1:knowledge:note:n1", title: "Knowledge note" },
    ],
  ])("%s", (path, expected) => {
    expect(accessEventForPath(path)).toEqual({ action: "accessed", projectId: "p1", ...expected });
  });

  // Their pages record these, or they have no page yet.
  it.each([
    "/home",
    "/projects/p1/planning/f1",
    "/projects/p1/actions/a1",
    "/projects/p1/insights",
    "/projects/p1/knowledge/meeting-notes/s1",
    "/projects/p1/knowledge/note/n1/x",
  ])("records nothing for %s", (path) => {
    expect(accessEventForPath(path)).toBeNull();
  });
});
