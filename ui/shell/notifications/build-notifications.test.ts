import { describe, expect, it } from "vitest";
import { buildNotifications, dayMs, defaultInsightPanelOrder, tipsThatCanShow } from "./build-notifications";
import {
  countNotificationsByCategory,
  notificationSignature,
  truncateWithEllipsis,
  buildNotificationCard,
} from "./notification-card";
import { isAttentionKind } from "./notification-kinds";
import type { NotificationKind, OpportunityCandidate, ProjectNotificationSummary } from "./notification-types";
import { narrativeDigest } from "./narrative-digest";

const now = new Date().toISOString();
const daysAgo = (days: number) => new Date(Date.now() - days * dayMs - 60_000).toISOString();

// A project with nothing to report: every setup gap filled, insights fresh.
function summary(overrides: Partial<ProjectNotificationSummary> = {}): ProjectNotificationSummary {
  return {
    projectId: "p1",
    projectName: "Atlas",
    overdueTaskCount: 0,
    blockedTaskCount: 0,
    dueSoonTaskCount: 0,
    earliestOverdueDueDate: null,
    progressUnreadCount: 0,
    trendsUnreadCount: 0,
    recommendationUnreadCount: 0,
    newsFeedNeedsAttention: false,
    newsFeedLastVisitedAt: null,
    newsFeedDaysSinceReview: null,
    knowledgeItemCount: 3,
    planningNarrativeCount: 1,
    actionItemCount: 1,
    hasProjectDescription: true,
    stalePlanningNarratives: [],
    progressGenerationLastAt: daysAgo(1),
    analysisGenerationLastAt: daysAgo(1),
    isProjectStale: false,
    projectStaleDays: null,
    projectUpdatedAt: daysAgo(1),
    opportunityCandidates: [],
    ...overrides,
  };
}

const build = (summaries: ProjectNotificationSummary[], includeProjectBadge = true) =>
  buildNotifications({
    includeProjectBadge,
    insightPanelOrder: defaultInsightPanelOrder,
    notificationSummaries: summaries,
    now,
  });
const kinds = (cards: { kind: NotificationKind }[]) => cards.map((card) => card.kind);
const setupGaps = {
  knowledgeItemCount: 0,
  planningNarrativeCount: 0,
  actionItemCount: 0,
  hasProjectDescription: false,
};

describe("the caught-up card", () => {
  it("stands alone, for the workspace, when nothing was given", () => {
    const [card, ...rest] = buildNotifications({
      includeProjectBadge: true,
      insightPanelOrder: defaultInsightPanelOrder,
      notificationSummaries: [],
    });
    expect(rest).toEqual([]);
    expect(card).toMatchObject({
      id: "caught-up",
      kind: "caught_up",
      dismissKey: "caught-up:0",
      projectId: null,
      scope: "global",
      headline: "You're all caught up",
      navigationTarget: { kind: "insights", panel: "recommendations" },
      tone: "info",
      unread: false,
    });
  });

  it("carries the one project that has nothing to report", () => {
    expect(build([summary()])).toEqual([
      expect.objectContaining({
        id: "caught-up",
        dismissKey: "caught-up:p1",
        projectId: "p1",
        projectName: "Atlas",
        scope: "project",
      }),
    ]);
    expect(build([summary(), summary({ projectId: "p2" })])[0]).toMatchObject({
      dismissKey: "caught-up:2",
      projectId: null,
      scope: "global",
    });
  });
});

describe("tier caps", () => {
  it("keeps all ten task cards across projects and drops every setup card", () => {
    const summaries = [1, 2, 3, 4, 5].map((n) =>
      summary({
        projectId: `p${n}`,
        projectName: `Project ${n}`,
        overdueTaskCount: n,
        blockedTaskCount: 1,
        ...setupGaps,
      }),
    );
    const cards = build(summaries);
    expect(cards).toHaveLength(10);
    expect(cards.every((card) => card.tier === 1)).toBe(true);
  });

  it("fills up to eight with the first setup card after seven urgent ones", () => {
    const urgent = [1, 2, 3].map((n) =>
      summary({ projectId: `p${n}`, projectName: `P${n}`, overdueTaskCount: 1, blockedTaskCount: 1 }),
    );
    urgent.push(summary({ projectId: "p4", projectName: "P4", progressUnreadCount: 1, ...setupGaps }));
    const cards = build(urgent);
    expect(cards).toHaveLength(8);
    expect(cards.filter((card) => card.tier <= 2)).toHaveLength(7);
    // Ordered by the panel order: artifacts (progress panel) come before the recommendations-panel gaps.
    expect(cards[7]).toMatchObject({ kind: "artifacts_missing", id: "p4:artifacts-missing" });
  });

  it("orders by tier, then panel order, then project name", () => {
    const cards = build([
      summary({ projectId: "b", projectName: "Beta", trendsUnreadCount: 1, blockedTaskCount: 1 }),
      summary({
        projectId: "a",
        projectName: "Alpha",
        trendsUnreadCount: 1,
        progressUnreadCount: 2,
        overdueTaskCount: 2,
      }),
    ]);
    expect(cards.map((card) => card.id)).toEqual([
      "a:tasks-due",
      "b:tasks-blocked",
      "a:progress",
      "a:trends",
      "b:trends",
    ]);
    const reordered = buildNotifications({
      includeProjectBadge: true,
      insightPanelOrder: ["trends", "progress"],
      now,
      notificationSummaries: [summary({ trendsUnreadCount: 1, progressUnreadCount: 1 })],
    });
    expect(kinds(reordered)).toEqual(["trends_ready", "progress_due"]);
  });
});

describe("card texts and tones", () => {
  it.each([
    ["tasks_due", { overdueTaskCount: 1 }, "1 task needs attention", "1 task is overdue"],
    ["tasks_due", { overdueTaskCount: 2 }, "2 tasks need attention", "2 tasks are overdue"],
    ["tasks_blocked", { blockedTaskCount: 1 }, "1 blocked task", "1 task is blocked"],
    ["tasks_blocked", { blockedTaskCount: 3 }, "3 blocked tasks", "3 tasks are blocked"],
    ["trends_ready", { trendsUnreadCount: 1 }, "1 trend update ready", "1 trend update ready"],
    ["progress_due", { progressUnreadCount: 2 }, "Progress review recommended", "2 progress updates to review"],
    ["recommendations_ready", { recommendationUnreadCount: 1 }, "1 recommendation ready", "1 recommendation ready"],
    [
      "news_due",
      { newsFeedNeedsAttention: true, newsFeedDaysSinceReview: 1 },
      "News feed check-in due",
      "News scan due · 1 day",
    ],
    ["news_due", { newsFeedNeedsAttention: true }, "News feed check-in due", "News scan due"],
    ["project_stale", { isProjectStale: true, projectStaleDays: 9 }, "Project inactive", "Inactive for 9 days"],
    ["tasks_due_soon", { dueSoonTaskCount: 2 }, "2 tasks due soon", "2 due soon"],
  ] as const)("writes %s from %o", (kind, overrides, title, headline) => {
    const card = build([summary(overrides)]).find((entry) => entry.kind === kind);
    expect(card).toMatchObject({ title, headline });
  });

  it.each([
    [3, "warning"],
    [2, "info"],
  ] as const)("gives %i unseen items a %s tone on every insight panel", (count, tone) => {
    const cards = build([
      summary({ progressUnreadCount: count, trendsUnreadCount: count, recommendationUnreadCount: count }),
    ]);
    expect(cards.map((card) => card.tone)).toEqual([tone, tone, tone]);
  });

  it.each([
    [13, null],
    [
      14,
      {
        headline: "Refresh Progress notes",
        tone: "neutral",
        body: "Last run was 14 days ago. Refreshing helps catch drift.",
      },
    ],
    [28, { headline: "Refresh Progress notes", tone: "warning" }],
    [null, { headline: "Run Progress notes", tone: "neutral", dismissKey: "insights-progress:never" }],
  ] as const)("treats progress notes last run %s days ago", (days, expected) => {
    const cards = build([summary({ progressGenerationLastAt: days === null ? null : daysAgo(days) })]);
    const card = cards.find((entry) => entry.id === "p1:insights-progress-stale");
    if (expected === null) expect(card).toBeUndefined();
    else expect(card).toMatchObject(expected);
  });

  it.each([
    [27, "neutral"],
    [28, "warning"],
  ] as const)("tones a stale narrative %i days old %s", (daysOld, tone) => {
    const [card] = build([
      summary({
        stalePlanningNarratives: [
          { narrativeId: "n1", frameworkId: "f1", title: "Go to market", updatedAt: daysAgo(daysOld), daysOld },
        ],
      }),
    ]);
    expect(card).toMatchObject({
      kind: "planning_stale",
      tone,
      headline: "Review “Go to market”",
      dismissKey: `planning-stale:n1:${daysOld}`,
      body: `Last updated ${daysOld} days ago. Review assumptions and next steps.`,
      navigationTarget: { kind: "planning", frameworkId: "f1" },
    });
  });

  it("writes the workspace signals, with or without a version", () => {
    const signals = {
      syncError: true,
      syncCheckedAt: now,
      updateAvailable: true,
      updateVersion: null,
      updateCheckedAt: now,
    };
    const cards = buildNotifications({
      globalSignals: signals,
      includeProjectBadge: true,
      insightPanelOrder: defaultInsightPanelOrder,
      notificationSummaries: [],
    });
    expect(cards.map((card) => [card.id, card.headline, card.dismissKey, card.scope])).toEqual([
      ["global:sync-error", "Sync needs attention", `sync-error:${now}`, "global"],
      ["global:update-available", "Update available", "update:unknown", "global"],
    ]);
    const versioned = buildNotifications({
      globalSignals: { ...signals, syncError: false, updateVersion: "0.9.5" },
      includeProjectBadge: true,
      insightPanelOrder: defaultInsightPanelOrder,
      notificationSummaries: [],
    });
    expect(versioned[0]).toMatchObject({ headline: "Tavorin 0.9.5 ready", dismissKey: "update:0.9.5", unread: false });
  });
});

describe("dismissal identity", () => {
  it("changes the signature when a third task becomes overdue", () => {
    const [two] = build([summary({ overdueTaskCount: 2 })]);
    const [three] = build([summary({ overdueTaskCount: 3 })]);
    expect(three?.dismissKey).toBe("tasks-overdue:3");
    expect(notificationSignature(two!)).toBe("p1:tasks-due|p1|tasks-overdue:2");
    expect(notificationSignature(three!)).not.toBe(notificationSignature(two!));
  });

  it("prefixes project card ids only while the list covers all projects", () => {
    expect(build([summary({ overdueTaskCount: 1 })], true)[0]?.id).toBe("p1:tasks-due");
    expect(build([summary({ overdueTaskCount: 1 })], false)[0]?.id).toBe("tasks-due");
  });
});

describe("opportunity cards", () => {
  const candidate = (id: string, severity = "warning", body = "Body"): OpportunityCandidate => ({
    id,
    title: `Tip ${id}`,
    body,
    severity,
  });

  it("takes at most two, from the first project by severity, and none from the others", () => {
    const cards = build([
      summary({
        projectId: "p1",
        projectName: "Atlas",
        opportunityCandidates: [candidate("a"), candidate("b"), candidate("c")],
      }),
      summary({ projectId: "p2", projectName: "Borealis", opportunityCandidates: [candidate("d", "notice")] }),
    ]);
    expect(cards.map((card) => card.id)).toEqual(["p1:opportunity:a", "p1:opportunity:b"]);
    expect(cards[0]).toMatchObject({
      kind: "opportunity",
      tone: "warning",
      category: "tip",
      dismissKey: "opportunity:a",
      opportunityId: "a",
    });
  });

  it("skips a tip that repeats a card already shown for any project", () => {
    const cards = build([
      summary({ projectId: "p1", projectName: "Atlas", planningNarrativeCount: 0 }),
      summary({
        projectId: "p2",
        projectName: "Borealis",
        opportunityCandidates: [candidate("planning-missing"), candidate("knowledge-empty", "info")],
      }),
    ]);
    expect(cards.map((card) => card.id)).toEqual(["p1:planning-missing", "p2:opportunity:knowledge-empty"]);
    expect(cards[1]).toMatchObject({
      tone: "neutral",
      navigationTarget: { kind: "section", section: "planning" },
      insightPanel: "recommendations",
    });
  });

  it("cuts the body to 160 characters and takes the panel of an insights link", () => {
    const [card] = build([
      summary({
        opportunityCandidates: [
          {
            ...candidate("insights-news-review", "notice", "x".repeat(200)),
            link: { kind: "insights", panel: "news-feed" },
          },
        ],
      }),
    ]);
    expect(card?.body).toHaveLength(160);
    expect(card).toMatchObject({
      insightPanel: "news-feed",
      navigationTarget: { kind: "insights", panel: "news-feed" },
    });
  });
});

describe("the tips a large project hands the engine", () => {
  const staleNarrative = { narrativeId: "n1", frameworkId: "f1", title: "Plan", updatedAt: daysAgo(20), daysOld: 20 };
  // Thousands of rules, most of them tips a card can cover (a task past due,
  // a stale plan), the rest in every severity.
  const many: OpportunityCandidate[] = Array.from({ length: 7500 }, (_, index) => ({
    id: [`task-past-due-${index}`, `planning-stale-${index}`, `rule-${index}`, "knowledge-empty"][index % 4] ?? "",
    title: `Tip ${index}`,
    body: "Body",
    severity: ["info", "notice", "warning"][index % 3] ?? "info",
  }));

  it("keeps only the few that could be shown", () => {
    expect(tipsThatCanShow(many).length).toBeLessThanOrEqual(8);
  });

  it.each([
    ["nothing covered", {}],
    ["past-due tasks covered", { overdueTaskCount: 3, earliestOverdueDueDate: "2026-01-01" }],
    [
      "stale plans and an empty knowledge base covered",
      { stalePlanningNarratives: [staleNarrative], knowledgeItemCount: 0 },
    ],
    [
      "everything coverable covered",
      {
        overdueTaskCount: 3,
        earliestOverdueDueDate: "2026-01-01",
        stalePlanningNarratives: [staleNarrative],
        knowledgeItemCount: 0,
      },
    ],
  ])("makes the same cards as the whole list: %s", (_, state) => {
    const whole = build([summary({ ...state, opportunityCandidates: many })]);
    const kept = build([summary({ ...state, opportunityCandidates: tipsThatCanShow(many) })]);
    expect(kept).toEqual(whole);
    expect(kinds(whole)).toContain("opportunity");
  });
});

describe("engine helpers", () => {
  it("counts chips per category, leaving out the caught-up and system cards", () => {
    const signals = {
      syncError: true,
      syncCheckedAt: now,
      updateAvailable: false,
      updateVersion: null,
      updateCheckedAt: now,
    };
    const cards = buildNotifications({
      globalSignals: signals,
      includeProjectBadge: true,
      insightPanelOrder: defaultInsightPanelOrder,
      now,
      notificationSummaries: [
        summary({ overdueTaskCount: 2, blockedTaskCount: 1, trendsUnreadCount: 1, knowledgeItemCount: 0 }),
      ],
    });
    expect(countNotificationsByCategory(cards)).toEqual({ insights: 1, setup: 1, tasks: 2, tips: 0 });
    expect(countNotificationsByCategory(build([summary()]))).toEqual({ insights: 0, setup: 0, tasks: 0, tips: 0 });
  });

  it.each([
    ["tasks_due", true],
    ["news_due", true],
    ["kb_empty", false],
    ["update_available", false],
    ["caught_up", false],
  ] as const)("counts %s for attention: %s", (kind, expected) => {
    expect(isAttentionKind(kind)).toBe(expected);
  });

  it("raises an unknown kind as a programming error", () => {
    expect(() =>
      buildNotificationCard({
        kind: "mystery" as NotificationKind,
        id: "x",
        dismissKey: "x",
        insightPanel: "progress",
        navigationTarget: { kind: "about" },
        projectId: null,
        projectName: null,
        tone: "info",
        triggeredAt: now,
      }),
    ).toThrow("Unhandled notification kind: mystery");
  });

  it.each([
    ["  short  ", 10, "short"],
    ["a".repeat(237) + "   bbbb", 240, "a".repeat(237) + "..."],
    ["exactly ten", 11, "exactly ten"],
  ])("truncates %j to %i", (text, length, expected) => {
    expect(truncateWithEllipsis(text, length)).toBe(expected);
  });

  it("digests narratives into scope, risks and recommendations", () => {
    expect(narrativeDigest([])).toMatchObject({ hasNarratives: false, combinedNarrative: "", narrativeTitles: [] });
    const digest = narrativeDigest([
      {
        title: "SCQA",
        narrative:
          "# Situation\nThe **current state** is good. A big risk looms!\n\nSee [the plan](https://x.test/a-b) for the next step",
      },
      { title: "SWOT", narrative: "> Unknown demand is a threat? Yes." },
    ]);
    expect(digest.combinedNarrative).toBe(
      "Situation The current state is good. A big risk looms! See the plan for the next step Unknown demand is a threat? Yes.",
    );
    expect(digest.projectScope).toBe("Situation The current state is good.");
    expect(digest.keyRisks).toBe("A big risk looms! See the plan for the next step Unknown demand is a threat?");
    expect(digest.keyRecommendations).toBe("See the plan for the next step Unknown demand is a threat?");
    expect(digest.narrativeTitles).toEqual(["SCQA", "SWOT"]);
  });
});
