import { describe, expect, it } from "vitest";
import { addToBank, orderBank } from "./trends-tab";
import { rateBannerText, readRateLimitStatus, trendsErrorText } from "./trends-commands";

describe("the rate banner", () => {
  const resets = Math.floor(new Date(2026, 4, 1, 14, 5).getTime() / 1000);
  const time = new Date(resets * 1000).toLocaleTimeString(undefined, { hour: "numeric", minute: "2-digit" });
  it.each([
    [
      "a reset time in a digit string",
      { maxRequestsPerHour: 5, remainingRequests: 4, resetsAt: String(resets) },
      `4 of 5 trend requests remaining this hour. Resets at ${time}.`,
    ],
    [
      "no reset time",
      { maxRequestsPerHour: 5, remainingRequests: 5, resetsAt: null },
      "5 of 5 trend requests remaining this hour.",
    ],
    [
      "a zero reset time and no maximum",
      { remainingRequests: 0, resetsAt: "0" },
      "0 of 5 trend requests remaining this hour.",
    ],
    ["no remaining count", { maxRequestsPerHour: 5 }, "Could not load the trend request limit status."],
  ])("reads %s", (_name, answer, text) => {
    expect(rateBannerText(readRateLimitStatus(answer), false, false)).toBe(text);
  });

  it("says when it is checking or failed", () => {
    expect(rateBannerText(undefined, true, false)).toBe("Checking trend request availability...");
    expect(rateBannerText(undefined, false, true)).toBe("Could not load the trend request limit status.");
  });

  it.each([
    ["a text rejection", "Google Trends rate limit reached.", "Google Trends rate limit reached."],
    ["an error", new Error("Google trends error: 429"), "Google trends error: 429"],
    ["a blank text", "  ", "Failed to fetch trends."],
    ["nothing", undefined, "Failed to fetch trends."],
  ])("shows %s as the fetch error", (_name, failure, text) => {
    expect(trendsErrorText(failure)).toBe(text);
  });
});

describe("the keyword bank's order and additions", () => {
  const bank = [
    { keyword: "item 10", addedAt: "2026-01-03T00:00:00.000Z" },
    { keyword: "éclair", addedAt: "2026-01-01T00:00:00.000Z" },
    { keyword: "item 9", addedAt: "2026-01-02T00:00:00.000Z" },
  ];
  it.each([
    ["az", ["éclair", "item 9", "item 10"]],
    ["za", ["item 10", "item 9", "éclair"]],
    ["oldest", ["éclair", "item 9", "item 10"]],
    ["latest", ["item 10", "item 9", "éclair"]],
  ] as const)("orders %s", (order, keywords) => {
    expect(orderBank(bank, order).map((entry) => entry.keyword)).toEqual(keywords);
  });

  it("adds a collapsed keyword first and nothing for the same words in other case", () => {
    const now = new Date("2026-05-01T00:00:00.000Z");
    const added = addToBank(bank, "  Solar   Power ", now);
    expect(added?.[0]).toEqual({ keyword: "Solar Power", addedAt: now.toISOString() });
    expect(addToBank(added ?? [], "solar power", now)).toBeNull();
  });
});
