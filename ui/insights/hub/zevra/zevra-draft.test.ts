// The summary e-mail's draft from the projects' tasks, at a fixed local time.
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { Project, Task } from "../../../data";
import { taskRecord } from "../../../testing/task-records";
import { zoneHooks } from "../../../workspace/insights/insight-fixtures";
import { buildZevraDraft, projectSummaryOf, type ProjectSummary } from "./zevra-draft";
import { normalizeZevraOptions, type ZevraEmailOptions } from "./zevra-schedule";

const projectOf = (id: string, name: string): Project => ({
  id,
  name,
  description: "",
  status: "active",
  experienceMode: "standard",
  createdAt: "2026-01-01T00:00:00.000Z",
  updatedAt: "2026-12-15T08:00:00.000Z",
  metadata: {},
});

const summaryOf = (name: string, patch: Partial<ProjectSummary> = {}): ProjectSummary => ({
  projectName: name,
  priorities: ["Ship the pilot", "Call the port (overdue)"],
  momentumLabel: "flat",
  overdueCount: 1,
  inProgressCount: 2,
  completedThisWeek: 3,
  ...patch,
});

const options = (patch: Partial<ZevraEmailOptions> = {}) => ({ ...normalizeZevraOptions({}), ...patch });

describe("the summary e-mail draft", () => {
  zoneHooks("America/Denver", { beforeAll, afterAll });
  const now = () => new Date(2026, 11, 16, 10, 0);

  it("names a single project in the subject and uses no project headings", () => {
    const draft = buildZevraDraft([summaryOf("Harbor")], options(), now());
    expect(draft.subject).toBe("Zevra · Harbor · Dec 16, 2026");
    expect(draft.body).not.toMatch(/^## /m);
    expect(draft.body.split("\n").slice(0, 4)).toEqual([
      "Summary: This weekly summary covers Harbor. 3 tasks completed this week; 1 items need attention.",
      "",
      "### Project Snapshot",
      "- Momentum: flat",
    ]);
    expect(draft.body).toContain(
      "### Recommendations\n- Prioritize: Ship the pilot\n- Prioritize: Call the port (overdue)",
    );
    expect(draft.body.endsWith("(no extra Zevra searches queued).")).toBe(true);
  });

  it("consolidates several projects under their own headings with cross-project highlights", () => {
    const draft = buildZevraDraft(
      [summaryOf("Harbor", { momentumLabel: "rising" }), summaryOf("Quay", { overdueCount: 0, priorities: [] })],
      options({
        tone: "direct",
        objective: "flag_risk",
        sections: ["risks_watchlist", "quick_wins"],
        outputFormat: "bullets",
      }),
      now(),
    );
    expect(draft.subject).toBe("Zevra · 2 projects · Dec 16, 2026");
    expect(draft.body).toBe(
      [
        "Direct update: This risk-focused update covers 2 active projects. 6 tasks completed this week; 1 items need attention.",
        "",
        "## Cross-project highlights",
        "• 1 project has overdue work",
        "• Momentum rising on Harbor",
        "",
        "## Harbor",
        "### Risks & Watchlist",
        "• 1 overdue task requires attention",
        "",
        "### Quick Wins",
        "• Quick win candidate: Ship the pilot",
        "• Quick win candidate: Call the port (overdue)",
        "",
        "",
        "## Quay",
        "### Risks & Watchlist",
        "• No critical overdue risks detected",
        "",
        "### Quick Wins",
        "• Identify one low-effort task to close today",
      ].join("\n"),
    );
  });

  it("joins a section's items into one paragraph and leaves out the executive summary when asked", () => {
    const draft = buildZevraDraft(
      [summaryOf("Harbor")],
      options({ includeExecutiveSummary: false, sections: ["project_snapshot"], outputFormat: "paragraphs" }),
      now(),
    );
    expect(draft.body).toBe("### Project Snapshot\nMomentum: flat In progress: 2 Completed this week: 3 Overdue: 1");
  });

  it("cuts a concise summary at exactly 900 characters ending in an ellipsis", () => {
    const many = Array.from({ length: 6 }, (_, i) => summaryOf(`Project ${i}`));
    const concise = buildZevraDraft(many, options({ length: "concise" }), now()).body;
    expect(concise).toHaveLength(900);
    expect(concise.endsWith("...")).toBe(true);
    expect(buildZevraDraft(many, options({ length: "detailed" }), now()).body.length).toBeGreaterThan(900);
  });

  it("has a fixed text without projects", () => {
    expect(buildZevraDraft([], options(), now())).toEqual({
      subject: "Zevra summary",
      body: "No project context available for this summary.",
    });
  });

  it("reads a project's priorities and momentum from its own tasks only", () => {
    const tasks: Task[] = [
      taskRecord("late", { projectId: "p1", title: "Late filing", dueDate: "2026-12-14", priority: "low" }),
      taskRecord("next", { projectId: "p1", title: "Next step", priority: "high", status: "in_progress" }),
      taskRecord("done", { projectId: "p1", status: "done", completedAt: "2026-12-15T12:00:00.000Z" }),
      taskRecord("other", { projectId: "p2", title: "Elsewhere", priority: "critical" }),
    ];
    expect(projectSummaryOf(projectOf("p1", "Harbor"), tasks, now())).toEqual({
      projectName: "Harbor",
      priorities: ["Late filing (overdue)", "Next step"],
      momentumLabel: "rising",
      overdueCount: 1,
      inProgressCount: 1,
      completedThisWeek: 1,
    });
  });
});
