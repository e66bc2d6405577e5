import { describe, expect, it } from "vitest";
import { taskOf } from "../../workspace/insights/insight-fixtures";
import { buildTimeline, spanLabel } from "./progress-timeline";

const day = 86_400_000;

describe("the progress timeline", () => {
  it.each([
    [day, "1 Day"],
    [1.6 * day, "2 Days"],
    [13 * day, "13 Days"],
    [14 * day, "2 Weeks"],
    [59 * day, "8 Weeks"],
    [60 * day, "2 Months"],
    [729 * day, "24 Months"],
    [730 * day, "2 Years"],
    [365 * day * 10, "10 Years"],
  ])("%d ms spans %s", (ms, label) => {
    expect(spanLabel(ms)).toBe(label);
  });

  it("orders dated items first, widens the range to today and tomorrow, and keeps bars at least 8 % wide", () => {
    const now = new Date(2026, 2, 10, 12);
    const timeline = buildTimeline(
      [
        taskOf("c", { title: "Undated" }),
        taskOf("b", { title: "Due only", dueDate: "2026-03-20" }),
        taskOf("a", { title: "Ranged", startDate: "2026-03-01", dueDate: "2026-03-02" }),
      ],
      now,
    );
    expect(timeline.bars.map((bar) => bar.task.id)).toEqual(["a", "b", "c"]);
    expect(timeline.startMs).toBe(new Date(2026, 2, 1).getTime());
    expect(timeline.endMs).toBe(new Date(2026, 2, 20).getTime());
    expect(timeline.bars[0]!.width).toBe(8);
    expect(timeline.bars[1]).toMatchObject({ left: 100, width: 0 });
    expect(timeline.bars[2]!.left).toBeNull();
    expect(timeline.spanLabel).toBe("3 Weeks");
  });

  it("has no dates to place without any", () => {
    expect(buildTimeline([taskOf("x")], new Date(2026, 0, 1)).hasDates).toBe(false);
  });
});
