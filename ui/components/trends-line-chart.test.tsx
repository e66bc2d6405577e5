// @vitest-environment jsdom
import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { TrendsLineChart, chartPoints, labelIndices } from "./trends-line-chart";

describe("the trends line chart", () => {
  it.each([
    [[50], [{ x: 40, y: 148 }]],
    [
      [100, 0, 101, -3],
      [
        { x: 40, y: 20 },
        { x: 325.3333333333333, y: 276 },
        { x: 610.6666666666666, y: 20 },
        { x: 896, y: 276 },
      ],
    ],
  ])("places %j in the 920 × 320 drawing", (values, points) => {
    expect(chartPoints(values)).toEqual(points);
  });

  it.each([
    [0, []],
    [1, [0]],
    [4, [0, 1, 2, 3]],
    [52, [0, 10, 20, 31, 41, 51]],
  ])("labels %i points at %j", (count, indices) => {
    expect(labelIndices(count)).toEqual(indices);
  });

  it("fills the area only under two or more points and names itself", () => {
    const one = render(<TrendsLineChart dates={["2026-01-04"]} values={[40]} />);
    expect(one.getByRole("img", { name: "Search trends line chart" }).querySelectorAll("path")).toHaveLength(1);
    one.unmount();
    const many = render(<TrendsLineChart dates={["2026-01-04", "2026-01-11", "bad date"]} values={[40, 60, 10]} />);
    const svg = many.getByRole("img", { name: "Search trends line chart" });
    expect(svg.querySelectorAll("path")).toHaveLength(2);
    expect([...svg.querySelectorAll("text")].map((text) => text.textContent).slice(5)).toEqual([
      "Jan 4",
      "Jan 11",
      "bad date",
    ]);
  });
});
