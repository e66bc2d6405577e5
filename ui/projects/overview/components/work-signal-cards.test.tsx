// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Project, Task } from "../../../data";
import type { ProjectOverviewData } from "../hooks/use-project-overview-data";
import { WorkItemsCard } from "./work-signal-cards";

afterEach(() => cleanup());

const project: Project = {
  id: "p1",
  name: "Harbour",
  description: "",
  status: "active",
  experienceMode: "standard",
  createdAt: "2026-01-01T00:00:00Z",
  updatedAt: "2026-01-01T00:00:00Z",
  metadata: {},
};
const item = (title: string, patch: Partial<Task>): Task => ({
  id: title,
  projectId: "p1",
  title,
  description: "",
  status: "todo",
  priority: "medium",
  owner: "",
  parentId: null,
  startDate: null,
  dueDate: null,
  completedAt: null,
  impactScore: null,
  effortPoints: null,
  sortOrder: 0,
  groupField: "",
  createdAt: "2026-01-01T00:00:00Z",
  updatedAt: "2026-01-01T00:00:00Z",
  metadata: {},
  ...patch,
});
const data = (tasks: Task[]): ProjectOverviewData => ({
  project,
  notes: [],
  documents: [],
  frameworks: [],
  scqaEntries: [],
  narratives: [],
  tasks,
  history: [],
  recommendations: null,
  hasProgressNotes: false,
  cardRotationSeconds: 5,
});

describe("the Work Items card", () => {
  it("reads a risk's likelihood and rating, a task's parent status, and opens the actions section", () => {
    const navigate = vi.fn();
    render(
      <WorkItemsCard
        title="Work Items"
        description=""
        mounted
        navigate={navigate}
        onEditProject={() => {}}
        data={data([
          item("Flood", {
            impactScore: 7,
            effortPoints: 4,
            metadata: { workItemType: "risk", riskLikelihood: "likely" },
          }),
          item("Pour", { status: "in_review", priority: "high" }),
        ])}
      />,
    );
    const flood = screen.getByRole("link", { name: /Flood/ });
    // The row used to read only the stored rating, and nothing for a risk without one.
    expect(within(flood).getByText("Likely · Very High Severity")).toBeTruthy();
    expect(within(screen.getByRole("link", { name: /Pour/ })).getByText("In Progress · High")).toBeTruthy();
    fireEvent.click(flood);
    expect(navigate).toHaveBeenCalledWith("/projects/p1/actions");
  });
});
