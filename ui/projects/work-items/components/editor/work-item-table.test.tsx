// @vitest-environment jsdom
// The work-item table over a project of ten thousand items: each drawn row
// names its dependency, and drawing the rows reads the item list a bounded
// number of times.
import { cleanup, render, within } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { keepGrowingListMarkersUnseen } from "../../../../testing/unseen-intersection-observer";
import type { Task } from "../../../../data";
import { taskRecord } from "../../../../testing/task-records";
import { WorkItemTable } from "./work-item-table";

keepGrowingListMarkersUnseen();
afterEach(cleanup);

const count = 10_000;
const items: Task[] = Array.from({ length: count }, (_, i) =>
  taskRecord(`task-${i}`, { title: `Task ${i}`, sortOrder: i, parentId: i % 2 ? `task-${i - 1}` : null }),
);

// Counts the reads of the list's entries.
function counted(list: readonly Task[]): { list: readonly Task[]; reads: () => number } {
  let reads = 0;
  const proxy = new Proxy(list, {
    get(target, key, receiver) {
      if (typeof key === "string" && /^\d+$/.test(key)) reads += 1;
      return Reflect.get(target, key, receiver) as unknown;
    },
  });
  return { list: proxy, reads: () => reads };
}

it("draws ten thousand items' first rows with their dependencies, reading the list about once", () => {
  const all = counted(items);
  const { container } = render(
    <WorkItemTable
      items={items}
      allOfKind={all.list}
      artifacts={[]}
      columns={["task", "status", "owner", "artifacts", "priority", "dueTargetDate", "startDate", "dependency"]}
      busy={false}
      onRenumber={() => {}}
      onOpen={() => {}}
    />,
  );
  // The rows are drag sources, so they carry a button's role.
  const rows = [...container.querySelectorAll<HTMLElement>("tr[data-task-id]")];
  expect(rows).toHaveLength(100);
  expect(within(rows[0]!).getAllByText("No dependency")).toHaveLength(2);
  expect(within(rows[1]!).getAllByText("Task 0")).toHaveLength(2);
  // Each cell used to search the whole list for its row's dependency: 800
  // cells times ten thousand items read for the first hundred rows.
  expect(all.reads()).toBeLessThanOrEqual(2 * count);
});
