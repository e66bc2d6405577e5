// @vitest-environment jsdom
// A board of ten thousand tasks: every stack counts all of its tasks and draws
// only its first cards before the reader scrolls.
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { cleanup, render, screen, within } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { keepGrowingListMarkersUnseen } from "../../../../testing/unseen-intersection-observer";
import { queryKeys } from "../../../../data/api/query-keys";
import { taskRecord } from "../../../../testing/task-records";
import type { ActionItem } from "../../../../workspace/work-items/artifacts";
import { KanbanBoard } from "./kanban-board";
import { kanbanStackStep } from "./kanban-column";

keepGrowingListMarkersUnseen();
afterEach(cleanup);

const board: ActionItem = {
  id: "board",
  type: "kanban_board",
  title: "Board",
  description: "",
  createdAt: "2026-01-01T00:00:00.000Z",
};

it("draws a bounded first slice of each stack of a ten-thousand-task board", () => {
  const statuses = ["todo", "in_progress", "done"] as const;
  const tasks = Array.from({ length: 10_000 }, (_, i) =>
    taskRecord(`task-${i}`, { projectId: "p", title: `Task ${i}`, status: statuses[i % 3]!, sortOrder: i }),
  );
  const client = new QueryClient();
  client.setQueryData(queryKeys.tasks("p"), tasks);
  render(
    <QueryClientProvider client={client}>
      <KanbanBoard projectId="p" actionItem={board} onUpdateActionItem={() => {}} />
    </QueryClientProvider>,
  );
  const todo = screen.getByRole("region", { name: "To Do stack" });
  expect(within(todo).getByLabelText("3334 tasks")).toBeTruthy();
  // Each stack used to draw a hundred cards before the first paint.
  expect(within(todo).getAllByRole("article")).toHaveLength(kanbanStackStep);
  expect(document.querySelectorAll("article[data-task-id]")).toHaveLength(3 * kanbanStackStep);
  expect(within(todo).getAllByRole("article")[1]!.getAttribute("data-task-id")).toBe("task-3");
});
