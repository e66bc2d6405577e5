import { describe, expect, it } from "vitest";
import { formatBytes, usageBarFill } from "./account-display";

describe("account display", () => {
  it.each([
    [0, "0 B"],
    [-3, "0 B"],
    [Number.NaN, "0 B"],
    [512, "512 B"],
    [1536, "1.5 KB"],
    [1048576, "1.0 MB"],
    [5 * 1024 ** 3, "5.00 GB"],
  ])("writes %d bytes as %s", (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });

  it.each([
    [3, 0, false, 0.35],
    [0, 0, false, 0],
    [120, 500, false, 0.24],
    [900, 500, false, 1],
    [3, null, false, 0.35],
    [3, 10, true, 0],
  ])("fills %d used of limit %s (unavailable %s) to %d", (used, limit, unavailable, fill) => {
    expect(usageBarFill(used, limit, unavailable)).toBe(fill);
  });
});
