// @vitest-environment jsdom
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { ProjectRepository, TaskRepository } from "../../../../data";
import { useNativeWorkspace } from "../../../../testing/native-workspace";
import type { ActionItem } from "../../../../workspace/work-items/artifacts";
import { WorkItemList } from "./work-item-list";

afterEach(() => cleanup());

const board: ActionItem = {
  id: "action-b",
  type: "kanban_board",
  title: "Launch board",
  description: "",
  createdAt: "2024-01-01T00:00:00.000Z",
};

describe("the work-item table over the real workspace", () => {
  useNativeWorkspace();

  it("edits a row in its dialog, adds an update with the edits, and keeps the item on every board", async () => {
    const project = await new ProjectRepository().create({ name: "P" });
    const tasks = new TaskRepository();
    await tasks.create({ projectId: project.id, title: "Pour concrete", sortOrder: 0, status: "blocked" });
    await tasks.create({
      projectId: project.id,
      title: "Gone",
      sortOrder: 1,
      metadata: { appliedArtifactIds: ["x", "y"] },
    });
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    render(
      <QueryClientProvider client={client}>
        <WorkItemList projectId={project.id} actionItems={[board]} mode="view" listLayout="table" />
      </QueryClientProvider>,
    );
    const row = (await screen.findByText("Pour concrete", {}, { timeout: 15_000 })).closest("tr")!;
    expect(within(row).getByText("Launch board")).toBeTruthy();
    expect(within(row).getByText("In Progress")).toBeTruthy();
    expect(screen.getByText("2 missing artifacts")).toBeTruthy();

    fireEvent.click(row);
    const dialog = await screen.findByRole("dialog", { name: "Edit Pour concrete" });
    const name = within(dialog).getByLabelText("Task name") as HTMLInputElement;
    fireEvent.change(name, { target: { value: "Pour the concrete" } });
    fireEvent.click(within(dialog).getByRole("tab", { name: "Updates" }));
    expect(within(dialog).getByText("No updates yet")).toBeTruthy();
    fireEvent.change(within(dialog).getByPlaceholderText("Add a quick update on this task."), {
      target: { value: "  Forms are up  " },
    });
    fireEvent.click(within(dialog).getByRole("button", { name: "Add update" }));
    // The timeline shows the stored entry once the save has gone through.
    expect(await within(dialog).findByText("Forms are up", { selector: "p" }, { timeout: 15_000 })).toBeTruthy();

    const [stored] = (await tasks.listByProject(project.id)).filter((task) => task.sortOrder === 0);
    expect(stored).toMatchObject({ title: "Pour the concrete", status: "blocked" });
    expect(stored!.metadata.updates).toEqual([
      { id: expect.any(String), message: "Forms are up", createdAt: expect.any(String) },
    ]);
    // Saving from the table used to store an empty list, taking the task off every board.
    expect(stored!.metadata).not.toHaveProperty("appliedArtifactIds");
  });
});
