// @vitest-environment jsdom
// The Gantt layout of ten thousand rows: the window spans every row's dates,
// arrows join rows wherever they sit, and only the drawn rows are laid out.
import { renderHook } from "@testing-library/react";
import { expect, it } from "vitest";
import { defaultGanttOptions } from "../../services/gantt/gantt-badges";
import { taskRecord } from "../../../../testing/task-records";
import { useGanttLayout } from "./use-gantt-layout";

const pad = (n: number) => String(n).padStart(2, "0");
const day = (offset: number) => {
  const date = new Date(Date.UTC(2026, 0, 1 + offset));
  return `${date.getUTCFullYear()}-${pad(date.getUTCMonth() + 1)}-${pad(date.getUTCDate())}`;
};

it("lays out only the drawn rows of a ten-thousand-row chart, over all rows' dates", () => {
  const rows = Array.from({ length: 10_000 }, (_, i) =>
    taskRecord(`task-${i}`, {
      startDate: day(i % 300),
      dueDate: day((i % 300) + 5),
      sortOrder: i,
      parentId: i === 9_999 ? "task-0" : null,
    }),
  );
  const now = Date.UTC(2026, 2, 1);
  const { result, rerender } = renderHook(({ drawn }) => useGanttLayout(rows, defaultGanttOptions, now, drawn), {
    initialProps: { drawn: 100 },
  });
  // Every row's bar, markers and badges used to be worked out on each change.
  expect(result.current!.rows.map((row) => row.task.id)).toEqual(rows.slice(0, 100).map((row) => row.id));
  expect(result.current!.arrows.map((arrow) => `${arrow.fromId}->${arrow.toId}`)).toEqual(["task-0->task-9999"]);
  expect(result.current!.window.start.getTime()).toBeLessThanOrEqual(Date.UTC(2026, 0, 1));
  expect(result.current!.window.end.getTime()).toBeGreaterThanOrEqual(Date.UTC(2026, 10, 1));
  rerender({ drawn: 200 });
  expect(result.current!.rows).toHaveLength(200);
});
