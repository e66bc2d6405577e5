import { describe, expect, it } from "vitest";
import { usageBarFill } from "./account-display";
import { defaultTolvanUsage, tolvanCreditsBar, tolvanSessionTitle, type TolvanTierRate, type TolvanUsage } from "./tolvan-usage";
import { unavailableUsageMetrics, usageBlockedReason, usageMetricsFrom, usageRowText, type UsageMetric,
  type UsageMetricId } from "./velomar-usage-metrics";

const tiers: TolvanTierRate[] = [
  { id: "lite", apiModel: "lite", shortLabel: "Lite", creditsPerMin: 1, description: "Fast." },
  { id: "standard", apiModel: "standard", shortLabel: "Standard", creditsPerMin: 2, description: "Balanced." },
  { id: "advanced", apiModel: "advanced", shortLabel: "Advanced", creditsPerMin: 3, description: "Speakers." },
];

const byId = (answer: unknown) =>
  Object.fromEntries(usageMetricsFrom(answer, tiers).map((metric) => [metric.id, metric])) as Record<UsageMetricId, UsageMetric>;

describe("the general usage figures", () => {
  it("reads every allowance of the strict snapshot, whose usage holds what is left", () => {
    const metrics = byId({ subject: "ann@example.com",
      usage: { searchCredits: 150, reminderEmails: 3, tolvanMinutes: 41, marluxRequests: 120 },
      limits: { searchCredits: 200, reminderEmails: 20, tolvanMinutes: 300, marluxRequests: 500 } });
    expect(metrics.zevra_search_credits).toMatchObject({ used: 50, limit: 200, remaining: 150, displayValue: "150 of 200 remaining" });
    expect(usageRowText(metrics.zevra_search_credits)).toBe("50 / 200");
    expect(metrics.marlux_requests).toMatchObject({ limit: 500, unavailable: false });
    expect(metrics.tolvan_credits).toMatchObject({ used: 0, limit: null, displayValue: "0 used" });
  });

  it.each([
    ["limit 0 with 3 used", { zevra: { emailSendsLimit: 0, emailSendsUsed: 3 } }, "zevra_email_sends", "0 of 0 remaining", "3 / 0", 0.35],
    ["no limit", { usage: { requestsUsed: 1234 } }, "marlux_requests", "1,234 used", "1,234 used", 0.35],
    ["numbers as text", { usage: { creditsLimit: "120", creditsUsed: "30" } }, "tolvan_credits", "90 of 120 remaining", "30 / 120", 0.25],
    ["nothing", null, "zevra_search_credits", "0 used", "0 used", 0],
  ] as const)("%s", (_, answer, id, display, row, fill) => {
    const metric = byId(answer)[id];
    expect(metric.displayValue).toBe(display);
    expect(usageRowText(metric)).toBe(row);
    expect(usageBarFill(metric.used, metric.limit, metric.unavailable)).toBeCloseTo(fill);
  });

  it("is unavailable, with an empty bar, when nothing can be read", () => {
    const metrics = unavailableUsageMetrics();
    expect(metrics.map((metric) => metric.label)).toEqual(["Zevra email sends", "Marlux requests", "Zevra search credits", "Tolvan credits"]);
    expect(metrics.every((metric) => metric.unavailable && metric.displayValue === "Unavailable")).toBe(true);
    expect(usageBarFill(3, 10, true)).toBe(0);
  });

  it.each([
    [{ desktop: true, signedIn: false, offline: false }, "Sign in to view usage."],
    [{ desktop: true, signedIn: true, offline: true }, "Usage refresh is unavailable while offline."],
    [{ desktop: false, signedIn: true, offline: false }, "Velomar usage requires the Tavorin desktop app."],
    [{ desktop: true, signedIn: true, offline: false }, null],
  ])("%j blocks with %j", (flags, reason) => {
    expect(usageBlockedReason(flags)).toBe(reason);
  });
});

describe("the Tolvan panel's figures", () => {
  const usage = (fields: Partial<TolvanUsage>): TolvanUsage => ({ ...defaultTolvanUsage(tiers), ...fields });
  it.each([
    [{ creditsLimit: 300, creditsUsed: 41, creditsRemaining: 259 }, 14, "259 of 300 remaining"],
    [{ creditsRemaining: 40 }, 0, "40 credits remaining"],
    [{ creditsUsed: 12 }, 100, "12 credits used"],
    [{ creditsLimit: 10, creditsUsed: 25 }, 100, "0 of 10 remaining"],
  ])("credits bar of %j", (fields, percent, text) => {
    expect(tolvanCreditsBar(usage(fields))).toEqual({ percent, text });
  });

  it.each([
    [{ tier: "lite", model: "large-lite", durationSeconds: 1830 }, "Tolvan Lite · 31 min"],
    [{ tier: null, model: "whisper-x", durationSeconds: 0 }, "whisper-x"],
    [{ tier: null, model: null }, "Tolvan"],
  ])("session title of %j", (fields, title) => {
    expect(tolvanSessionTitle({ id: "t", status: "success", requestedAt: "", message: "", ...fields })).toBe(title);
  });
});
