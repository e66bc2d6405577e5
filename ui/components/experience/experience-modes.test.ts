import { describe, expect, it } from "vitest";
import { toggleStreakDay } from "./experience-modes";

describe("toggleStreakDay", () => {
  it.each([
    [[1, 2, 3, 4, 5], 6, [1, 2, 3, 4, 5, 6]],
    [[4, 6], 1, [1, 4, 6]],
    [[1, 4, 6], 4, [1, 6]],
    [[3], 3, [3]],
    [[0, 6], 0, [6]],
  ])("from %j choosing %i gives %j", (days, day, expected) => {
    expect(toggleStreakDay(days, day)).toEqual(expected);
  });
});
