import { describe, expect, it } from "vitest";
import type { Document, Project, Task } from "../../data";
import { focusedContextDetails } from "./focused-context-details";

const task = (id: string, overrides: Partial<Task> = {}): Task => ({
  id,
  projectId: "p1",
  title: `Task ${id}`,
  description: "",
  status: "in_progress",
  priority: "high",
  owner: "",
  parentId: null,
  startDate: null,
  dueDate: null,
  completedAt: null,
  impactScore: null,
  effortPoints: null,
  sortOrder: 0,
  groupField: "",
  createdAt: "",
  updatedAt: "",
  metadata: {},
  ...overrides,
});
const project: Project = {
  id: "p1",
  name: "Atlas",
  description: "",
  status: "active",
  experienceMode: "standard",
  createdAt: "",
  updatedAt: "",
  metadata: {
    actionItems: [
      { id: "board", title: "Launch board", type: "kanban_board", description: "" },
      { id: "plan", title: "Timeline", type: "gantt_chart", description: "Dates." },
      { id: "risks", title: "Risks", type: "risk_register", description: "" },
    ],
  },
};
const document: Document = {
  id: "d1",
  projectId: "p1",
  name: "Brief.pdf",
  filePath: "",
  mimeType: "application/pdf",
  kind: "pdf",
  extractedText: "  Extracted   text. ",
  summary: "",
  createdAt: "",
  updatedAt: "not a date",
};

describe("the focused context", () => {
  it("cuts a 300-character task description to 237 characters and an ellipsis", () => {
    const long = `${"word ".repeat(60)}`.trim() + "x".repeat(10);
    const details = focusedContextDetails({
      context: { kind: "task", projectId: "p1", taskId: "t1", title: "" },
      project,
      tasks: [task("t1", { description: long, metadata: { appliedArtifactIds: ["plan"] } })],
      documents: [],
    });
    expect(details.description).toHaveLength(240);
    expect(details.description.endsWith("...")).toBe(true);
    expect(details.stats).toEqual([
      ["Status", "In Progress"],
      ["Priority", "High"],
      ["Owner", "Unassigned"],
      ["Artifacts", "1"],
    ]);
    expect(details.subtitle).toBe("Atlas task insight");
  });

  it("reads a missing task as unavailable, under the context's own title", () => {
    const details = focusedContextDetails({
      context: { kind: "task", projectId: "p1", taskId: "gone", title: "Old title" },
      project: null,
      tasks: [],
      documents: [],
    });
    expect(details.title).toBe("Old title");
    expect(details.subtitle).toBe("Project task insight");
    expect(details.stats.map(([, value]) => value)).toEqual([
      "Unavailable",
      "Unavailable",
      "Unassigned",
      "Unavailable",
    ]);
  });

  it("links tasks to every artifact of their kind unless they name their artifacts", () => {
    const tasks = [
      task("a"),
      task("b", { metadata: { appliedArtifactIds: [] } }),
      task("r", { metadata: { workItemType: "risk" } }),
    ];
    const board = focusedContextDetails({
      context: { kind: "artifact", projectId: "p1", artifactId: "board", title: "" },
      project,
      tasks,
      documents: [],
    });
    expect(board.stats).toEqual([
      ["Type", "Kanban Board"],
      ["Linked tasks", "1"],
      ["Tasks", "3"],
      ["Docs", "0"],
    ]);
    const risks = focusedContextDetails({
      context: { kind: "artifact", projectId: "p1", artifactId: "risks", title: "" },
      project,
      tasks,
      documents: [],
    });
    expect(risks.stats[1]).toEqual(["Linked tasks", "1"]);
  });

  it("describes a document by its summary, else its extracted text", () => {
    const details = focusedContextDetails({
      context: { kind: "document", projectId: "p1", documentId: "d1", name: "" },
      project,
      tasks: [task("a")],
      documents: [document],
    });
    expect(details.description).toBe("Extracted text.");
    expect(details.stats).toEqual([
      ["Kind", "PDF"],
      ["Updated", "not a date"],
      ["Tasks", "1"],
      ["Artifacts", "3"],
    ]);
  });
});
