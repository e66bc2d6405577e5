import { describe, expect, it } from "vitest";
import { usageBarFill } from "./account-display";
import {
  defaultTolvanUsage,
  tolvanCreditsBar,
  tolvanSessionTitle,
  type TolvanTierRate,
  type TolvanUsage,
} from "./tolvan-usage";
import {
  unavailableUsageMetrics,
  usageBlockedReason,
  usageMetricsFrom,
  usageRowText,
  type UsageMetric,
  type UsageMetricId,
} from "./velomar-usage-metrics";

const tiers: TolvanTierRate[] = [
  { id: "lite", apiModel: "lite", shortLabel: "Lite", creditsPerMin: 1, description: "Fast." },
  { id: "standard", apiModel: "standard", shortLabel: "Standard", creditsPerMin: 2, description: "Balanced." },
  { id: "advanced", apiModel: "advanced", shortLabel: "Advanced", creditsPerMin: 3, description: "Speakers." },
];

const byId = (answer: unknown) =>
  Object.fromEntries(usageMetricsFrom(answer, tiers).map((metric) => [metric.id, metric])) as Record<
    UsageMetricId,
    UsageMetric
  >;

describe("the general usage figures", () => {
  it("reads every allowance of the documented answer, whose usage holds what is left", () => {
    const metrics = byId({
      subject: "ann@example.com",
      usage: {
        searchCredits: 150,
        reminderEmails: 17,
        tolvanMinutes: 259,
        marluxRequests: 380,
        syncEnabled: true,
        storage: { usedBytes: 1536, limitBytes: 2048 },
      },
      limits: { searchCredits: 200, reminderEmails: 20, tolvanMinutes: 300, marluxRequests: 500 },
    });
    expect(Object.keys(metrics)).toEqual([
      "sync_storage",
      "zevra_email_sends",
      "marlux_requests",
      "zevra_search_credits",
      "tolvan_credits",
    ]);
    expect(metrics.sync_storage).toMatchObject({
      used: 1536,
      limit: 2048,
      remaining: 512,
      displayValue: "1.5 KB of 2.0 KB (75%)",
    });
    expect(usageRowText(metrics.sync_storage)).toBe("1.5 KB / 2.0 KB");
    expect(metrics.zevra_search_credits).toMatchObject({
      used: 50,
      limit: 200,
      remaining: 150,
      displayValue: "150 of 200 remaining",
    });
    expect(usageRowText(metrics.zevra_search_credits)).toBe("50 / 200");
    expect(metrics.zevra_email_sends).toMatchObject({ used: 3, limit: 20, remaining: 17 });
    // What is left is not read as used, and Tolvan's allowance is found.
    expect(metrics.marlux_requests).toMatchObject({
      used: 120,
      limit: 500,
      remaining: 380,
      displayValue: "380 of 500 remaining",
    });
    expect(usageRowText(metrics.marlux_requests)).toBe("120 / 500");
    expect(metrics.tolvan_credits).toMatchObject({
      used: 41,
      limit: 300,
      remaining: 259,
      displayValue: "259 of 300 remaining",
    });
  });

  it("reads the looser answers through each service's reader", () => {
    const metrics = byId({
      usage: {
        marluxRequests: 7,
        limits: { marluxRequests: 10, tolvanCredits: 60 },
        creditsUsed: 15,
        storageUsedBytes: 0,
      },
    });
    expect(metrics.marlux_requests).toMatchObject({ used: 7, limit: 10, remaining: 3 });
    expect(metrics.tolvan_credits).toMatchObject({ used: 15, limit: 60, remaining: 45 });
    expect(metrics.sync_storage).toMatchObject({ used: 0, limit: 1024 ** 3, displayValue: "0 B of 1.00 GB (0%)" });
    expect(usageRowText(metrics.sync_storage)).toBe("0 B / 1.00 GB");
  });

  it.each([
    [
      "limit 0 with 3 used",
      { zevra: { emailSendsLimit: 0, emailSendsUsed: 3 } },
      "zevra_email_sends",
      "0 of 0 remaining",
      "3 / 0",
      0.35,
    ],
    ["no limit", { usage: { requestsUsed: 1234 } }, "marlux_requests", "1,234 used", "1,234 used", 0.35],
    [
      "numbers as text",
      { usage: { creditsLimit: "120", creditsUsed: "30" } },
      "tolvan_credits",
      "90 of 120 remaining",
      "30 / 120",
      0.25,
    ],
    ["nothing", null, "zevra_search_credits", "0 used", "0 used", 0],
  ] as const)("%s", (_, answer, id, display, row, fill) => {
    const metric = byId(answer)[id];
    expect(metric.displayValue).toBe(display);
    expect(usageRowText(metric)).toBe(row);
    expect(usageBarFill(metric.used, metric.limit, metric.unavailable)).toBeCloseTo(fill);
  });

  it("is unavailable, with an empty bar, when nothing can be read", () => {
    const metrics = unavailableUsageMetrics();
    expect(metrics.map((metric) => metric.label)).toEqual([
      "Sync storage",
      "Zevra email sends",
      "Marlux requests",
      "Zevra search credits",
      "Tolvan credits",
    ]);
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
