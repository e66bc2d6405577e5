import { describe, expect, it } from "vitest";
import {
  countMarluxModels,
  marluxLatencyAndErrorRate,
  marluxRequestsBar,
  marluxSpendToday,
  readMarluxSessions,
  readMarluxStatus,
  readMarluxUsage,
} from "./marlux-usage";
import {
  countTolvanModels,
  readTolvanSessions,
  readTolvanStatus,
  readTolvanUsage,
  type TolvanTierRate,
} from "./tolvan-usage";
import {
  filterZevraSessions,
  readZevraSessions,
  readZevraStatus,
  readZevraUsage,
  zevraCreditBar,
  zevraSearchCreditsFact,
} from "./zevra-usage";

const tiers: TolvanTierRate[] = [
  { id: "lite", apiModel: "lite", shortLabel: "Lite", creditsPerMin: 1, description: "Fast." },
  { id: "standard", apiModel: "standard", shortLabel: "Standard", creditsPerMin: 2, description: "Balanced." },
  { id: "advanced", apiModel: "advanced", shortLabel: "Advanced", creditsPerMin: 3, description: "Speakers." },
];

describe("Marlux Engine readers", () => {
  it.each([
    [
      { enabled: true },
      { status: "active", serviceEnabled: true, message: "Marlux Engine is available for this account." },
    ],
    [
      { state: "failed" },
      { status: "error", serviceEnabled: false, message: "Marlux Engine is not active for this account." },
    ],
    [
      { status: "ok", fallback: true, message: "  Routing.  " },
      { status: "active", serviceEnabled: true, message: "Routing.", fallbackEnabled: true },
    ],
    [
      "nonsense",
      { status: "not_configured", serviceEnabled: false, message: "Marlux Engine status has not been loaded yet." },
    ],
  ])("status of %j", (answer, expected) => {
    expect(readMarluxStatus(answer)).toEqual(expected);
  });

  it.each([
    [
      { usage: { requestsLimit: 500, requestsUsed: 120 } },
      { requestsRemaining: 380, requestsMonth: 120 },
      24,
      "380 of 500 remaining",
    ],
    [{ requestsRemaining: 40 }, { requestsRemaining: 40, requestsLimit: null }, 0, "40 requests remaining"],
    [{ usage: { requestUsed: 3 } }, { requestsRemaining: null }, 0, "Usage limit unavailable"],
    [
      { limits: { marluxRequests: "10" }, usage: { marluxRequests: 25 } },
      { requestsLimit: 10, requestsRemaining: 0 },
      100,
      "0 of 10 remaining",
    ],
  ])("usage of %j", (answer, fields, percent, text) => {
    const usage = readMarluxUsage(answer);
    expect(usage).toMatchObject(fields);
    expect(marluxRequestsBar(usage)).toEqual({ percent, text });
  });

  it("writes the error rate with one decimal and the spend with four", () => {
    const usage = readMarluxUsage({ errorRate: 2.345, spendToday: 0.5, averageLatencyMs: 812.6 });
    expect(marluxLatencyAndErrorRate(usage)).toBe("813 ms / 2.3%");
    expect(marluxSpendToday(usage)).toBe("$0.5000");
  });

  it.each([
    [[1, 2], 2],
    [{ modelCount: 7 }, 7],
    [{ models: [], modelCount: 7 }, 0],
    [{ models: [{}, {}, {}] }, 3],
    ["x", 0],
  ])("counts the models of %j as %i", (answer, count) => {
    expect(countMarluxModels(answer)).toBe(count);
  });

  it("reads sessions in order with defaults for what is missing", () => {
    const now = () => new Date("2026-12-16T10:00:00Z");
    const sessions = readMarluxSessions(
      { usage: { sessions: [{ status: "failed", provider: "openai" }, 7, { requestId: "r-2", model: "gpt" }] } },
      now,
    );
    expect(sessions).toHaveLength(2);
    expect(sessions[0]).toMatchObject({
      status: "error",
      provider: "openai",
      requestedAt: "2026-12-16T10:00:00.000Z",
      message: "Marlux Engine request failed.",
    });
    expect(sessions[0]!.id).toMatch(/^marlux-session-[0-9a-f-]{36}$/);
    expect(sessions[1]).toMatchObject({
      id: "r-2",
      status: "success",
      model: "gpt",
      message: "Marlux Engine routed a metadata-only request.",
    });
  });
});

describe("Zevra readers", () => {
  const strict = {
    subject: "ann@example.com",
    usage: { searchCredits: 150, reminderEmails: 5, tolvanMinutes: 1, marluxRequests: 2 },
    limits: { searchCredits: 200, reminderEmails: 20, tolvanMinutes: 300, marluxRequests: 500 },
  };

  it("reads the strict snapshot", () => {
    const usage = readZevraUsage(strict);
    expect(usage).toMatchObject({
      searchCreditsUsed: 50,
      searchCreditsRemaining: 150,
      emailSendsUsed: 15,
      usageWindowLabel: "Billing period",
    });
    expect(zevraSearchCreditsFact(usage)).toBe("150 left");
    expect(readZevraStatus(strict)).toEqual({
      status: "active",
      serviceEnabled: true,
      message: "Zevra is available for this account.",
    });
  });

  it("reads loose shapes", () => {
    const usage = readZevraUsage({
      usage: { zevra: { searchCreditsUsed: "4", emailSendsLimit: 0, emailSendsUsed: 3 }, planRenewsOn: "1 Jan" },
    });
    expect(usage).toMatchObject({
      searchCreditsLimit: null,
      searchCreditsUsed: 4,
      searchCreditsRemaining: null,
      emailSendsRemaining: 0,
      renewsAtLabel: "1 Jan",
    });
    expect(zevraSearchCreditsFact(usage)).toBe("4 used");
    expect(zevraCreditBar(usage.emailSendsLimit, usage.emailSendsRemaining, usage.emailSendsUsed)).toEqual({
      fill: 0.35,
      text: "0 of 0 remaining",
    });
    expect(zevraCreditBar(null, null, 0)).toEqual({ fill: 0, text: "0 used" });
    expect(readZevraStatus({ zevra: { status: "disabled" } })).toMatchObject({
      status: "inactive",
      message: "Zevra is not active for this account.",
    });
  });

  it("reads session kinds, messages and order", () => {
    const sessions = readZevraSessions({
      sessions: [
        { id: "a", type: "send", status: "failed", requestedAt: "2026-05-02T09:00:00Z" },
        { id: "b", kind: "webSearch", status: "pending", requestedAt: "2026-05-10T09:00:00Z" },
        { id: "c", requestedAt: "2026-05-05T09:00:00Z" },
      ],
    });
    expect(sessions.map((s) => [s.id, s.kind, s.message])).toEqual([
      ["b", "web_search", "Web search pending"],
      ["c", "unknown", "Zevra session"],
      ["a", "email", "Email error"],
    ]);
    expect(filterZevraSessions(sessions, "web_search").map((s) => s.id)).toEqual(["b"]);
    expect(filterZevraSessions(sessions, "emails").map((s) => s.id)).toEqual(["a"]);
    expect(filterZevraSessions(sessions, "all")).toHaveLength(3);
  });
});

describe("Tolvan readers", () => {
  it.each([
    [{ serviceEnabled: true }, { status: "active", message: "Tolvan is available for this account." }],
    [{ status: "disabled" }, { status: "inactive", message: "Tolvan is not active for this account." }],
  ])("status of %j", (answer, expected) => {
    expect(readTolvanStatus(answer)).toMatchObject(expected);
  });

  it("counts numeric strings and reads tier figures", () => {
    expect(readTolvanUsage({ creditsLimit: "120", creditsUsed: "30" }, tiers)).toMatchObject({
      creditsLimit: 120,
      creditsUsed: 30,
      creditsRemaining: 90,
    });
    const usage = readTolvanUsage(
      {
        tiers: [
          { name: "ADVANCED", credits: 7 },
          { id: "lite", costPerMin: 0.5 },
        ],
      },
      tiers,
    );
    expect(usage.tierUsage.map((t) => [t.tier, t.creditsPerMin, t.creditsUsed])).toEqual([
      ["lite", 0.5, 0],
      ["standard", 2, 0],
      ["advanced", 3, 7],
    ]);
    expect(
      readTolvanUsage({ liteCredits: 2, tierCredits: { standard: 5 } }, tiers).tierUsage.map((t) => t.creditsUsed),
    ).toEqual([2, 5, 0]);
  });

  it("reads the strict form with credits by tier", () => {
    const strict = {
      creditsUsedThisBillingPeriod: 41,
      creditsRemaining: 259,
      creditsLimitPerMonth: 300,
      successfulJobs: 7,
      failedJobs: 1,
      lastUsedAt: "2026-12-01T10:00:00Z",
      creditPeriodStart: null,
      creditPeriodEnd: "2027-01-01",
      creditPeriodSource: "subscription",
      nextExpectedChargeAt: null,
      creditsByTier: { lite: 20, advanced: 21 },
    };
    expect(readTolvanUsage(strict, tiers)).toMatchObject({
      creditsUsed: 41,
      creditsLimit: 300,
      usageWindowLabel: "Not applicable",
      renewsAtLabel: "2027-01-01",
      sessionsSucceeded: 7,
      lastActivityLabel: "2026-12-01T10:00:00Z",
    });
    expect(readTolvanUsage(strict, tiers).tierUsage.map((t) => t.creditsUsed)).toEqual([20, 0, 21]);
    expect(readTolvanStatus(strict).status).toBe("active");
  });

  it("reads sessions and counts models", () => {
    const [first, second] = readTolvanSessions({
      events: [
        { model: "large-lite", durationSeconds: 125 },
        { id: "t-2", tier: "Pro", status: "running" },
      ],
    });
    expect(first).toMatchObject({
      tier: "lite",
      model: "large-lite",
      durationSeconds: 125,
      message: "Tolvan transcription completed (metadata only).",
    });
    expect(first!.id).toMatch(/^tolvan-session-/);
    expect(second).toMatchObject({ id: "t-2", tier: null, model: "Pro", status: "pending" });
    expect(countTolvanModels({ models: [] })).toBe(3);
    expect(countTolvanModels([])).toBe(0);
    expect(countTolvanModels([{ id: "lite" }, { id: "pro" }])).toBe(2);
  });
});
