// @vitest-environment jsdom
// The Gantt chart view drawn from rows: bars and lines, badges, captions, the
// empty state and the options menu.
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { defaultGanttOptions } from "../../services/gantt/gantt-badges";
import { GanttChartView } from "./gantt-chart-view";
import { GanttViewMenu } from "./gantt-view-menu";
import { taskRecord } from "../../../../testing/task-records";

const task = taskRecord;

const handlers = () => ({
  onPanOffsetChange: vi.fn(),
  onColumnWidthChange: vi.fn(),
  onOpenTask: vi.fn(),
  onReorder: vi.fn(),
  onOpenCreateTask: vi.fn(),
});

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(new Date(2026, 2, 10, 12));
});
afterEach(() => {
  vi.useRealTimers();
  cleanup();
});

describe("the Gantt chart view", () => {
  it("draws bars, a line for a task without start, badges and the captions", () => {
    const on = handlers();
    const rows = [
      task("Design", { status: "done", startDate: "2026-03-02", dueDate: "2026-03-06", sortOrder: 1 }),
      task("Build", {
        status: "in_progress",
        startDate: "2026-03-09",
        dueDate: "2026-03-20",
        parentId: "Design",
        sortOrder: 2,
      }),
      task("Launch review", { dueDate: "2026-03-09", sortOrder: 3, priority: "critical" }),
    ];
    render(<GanttChartView rows={rows} options={defaultGanttOptions} {...on} />);
    expect(screen.getByText("Schedule")).toBeTruthy();
    const table = screen.getByRole("table", { name: "Gantt rows" });
    const rowEls = within(table).getAllByRole("row").slice(1);
    expect(rowEls.map((r) => r.getAttribute("data-task-id"))).toEqual(["Design", "Build", "Launch review"]);
    expect(rowEls[0]!.querySelector("[data-bar]")).toBeTruthy();
    expect(within(rowEls[0]!).getByLabelText("Completed")).toBeTruthy();
    expect(rowEls[2]!.querySelector("[data-bar]")).toBeNull();
    expect(rowEls[2]!.querySelector("[data-line]")).toBeTruthy();
    expect(within(rowEls[2]!).getByText("Overdue 1d")).toBeTruthy();
    expect(within(rowEls[1]!).getByText("10 days left")).toBeTruthy();
    expect(within(rowEls[1]!).getByText("Mar 9, 2026 -> Mar 20, 2026")).toBeTruthy();
    expect(screen.getByRole("img", { name: /^Project timeline, .* \d+ days? between ticks$/ })).toBeTruthy();
    expect(screen.getAllByText("Today").length).toBeGreaterThan(0);
    fireEvent.click(within(rowEls[1]!).getByRole("button", { name: "Build" }));
    expect(on.onOpenTask).toHaveBeenCalledWith(rows[1]);
    fireEvent.click(screen.getByRole("button", { name: "Add Task" }));
    expect(on.onOpenCreateTask).toHaveBeenCalled();
  });

  it("says how to fill an empty chart, and hides its header on request", () => {
    render(<GanttChartView rows={[]} hideHeader options={defaultGanttOptions} {...handlers()} />);
    expect(screen.getByText("No scheduled tasks yet")).toBeTruthy();
    expect(screen.getByText("Add start and due dates to tasks to populate the Gantt chart.")).toBeTruthy();
    expect(screen.queryByText("Schedule")).toBeNull();
  });

  it("shows the loading text", () => {
    render(<GanttChartView rows={[]} loading options={defaultGanttOptions} {...handlers()} />);
    expect(screen.getByText("Loading Gantt chart...")).toBeTruthy();
  });

  it("edits the options from the Gantt View menu", () => {
    const onChange = vi.fn();
    render(<GanttViewMenu options={{ ...defaultGanttOptions, zoom: 1.3, panOffsetDays: 4 }} onChange={onChange} />);
    fireEvent.click(screen.getByRole("button", { name: "Fit" }));
    expect(onChange).toHaveBeenLastCalledWith({ zoom: 1, panOffsetDays: 0 });
    fireEvent.click(screen.getByLabelText("Weekend shading"));
    expect(onChange).toHaveBeenLastCalledWith({ showWeekends: false });
    fireEvent.click(screen.getByLabelText("Owner"));
    expect(onChange).toHaveBeenLastCalledWith({
      taskBadgeFields: ["status", "priority", "dueStatus", "dateRange", "owner"],
    });
    fireEvent.click(screen.getByRole("radio", { name: "comfortable" }));
    expect(onChange).toHaveBeenLastCalledWith({ density: "comfortable" });
  });
});
