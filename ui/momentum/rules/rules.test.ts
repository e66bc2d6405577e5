import { describe, expect, it } from "vitest";
import type { Project, Task } from "../../data";
import {
  vaultProjectColors,
  appearanceUnlocks,
  pickVaultColors,
  appearanceUnlockText,
  projectColors,
  projectIcons,
} from "../../components";
import { newProfile } from "../services/profile-award";
import type { ActionRequest, ProgressionEvent, ProgressionProfile } from "../types";
import { computeAwardedXp, xpToPoints } from "./award";
import { actionFingerprint, enrichTaskCompletion, gateProgressionAction } from "./gate";
import { levelStateForXp, projectLevelTable, userLevelTable } from "./levels";
import { dailyMissionsFor, missionHash } from "./missions";
import { buildProgressionCard, subRankProgress } from "./progression-card";
import { generateReport, reportPeriodKey } from "./reports";
import { applyRewardEffect, rewardMessages, rewardStatusHint } from "./rewards";
import { applyStreakGap, dayGap } from "./streaks";

const hour = 3_600_000;
const day = 24 * hour;
const at = (ms: number) => new Date(ms).toISOString();
const base = Date.parse("2026-03-10T12:00:00.000Z");

function profile(patch: Partial<ProgressionProfile> = {}): ProgressionProfile {
  return { ...newProfile("user", "workspace-user", null, 0, at(base)), lastActivityAt: at(base - hour), ...patch };
}

function event(patch: Partial<ProgressionEvent>): ProgressionEvent {
  return {
    id: "e",
    scope: "user",
    scopeId: "workspace-user",
    projectId: null,
    action: "note_created",
    entityId: null,
    fingerprint: "x",
    status: "awarded",
    blockedReason: null,
    baseXp: 0,
    awardedXp: 0,
    awardedPoints: 0,
    modifiers: [],
    metadata: {},
    occurredAt: at(base),
    createdAt: at(base),
    ...patch,
  };
}

describe("levels", () => {
  it.each([
    ["user", 4_999, 1, "Explorer", 3],
    ["user", 5_000, 2, "Builder", 1],
    ["user", 8_334, 2, "Builder", 2],
    ["user", 1_000_000, 10, "Visionary", 1],
    ["user", 2_000_000, 10, "Visionary", 1],
    ["user", -5, 1, "Explorer", 1],
    ["project", 50_000, 10, "Leading", 1],
    ["project", 999, 1, "Initiated", 3],
  ] as const)("%s with %d XP is level %d %s, sub-rank %d", (scope, xp, level, title, subRank) => {
    expect(levelStateForXp(scope, xp)).toMatchObject({ level, title, subRank });
  });

  it("caps the card at the last level with no next title", () => {
    const state = levelStateForXp("user", 1_500_000);
    const card = buildProgressionCard(profile({ ...state }));
    expect(card).toMatchObject({
      currentXp: 1_000_000,
      levelProgressPercent: 0,
      nextLevelTitle: null,
      subRank: "I",
      capXp: 1_000_000,
    });
  });

  it("splits a level into sub-rank spans for the workspace bar", () => {
    const card = buildProgressionCard(profile({ ...levelStateForXp("user", 2_000) }));
    expect(subRankProgress(card, userLevelTable)).toEqual({
      currentIntoSubRank: 333,
      progressPercent: (333 / 1_667) * 100,
      subRankLabel: "II",
      subRankSpan: 1_667,
    });
    expect(subRankProgress(null, projectLevelTable)).toEqual({
      currentIntoSubRank: 0,
      progressPercent: 0,
      subRankLabel: "",
      subRankSpan: 1,
    });
  });

  it.each([
    [9, 0],
    [10, 1],
    [45, 4],
    [123, 12],
  ])("%d XP gives %d points", (xp, points) => {
    expect(xpToPoints(xp)).toBe(points);
  });
});

describe("awarded XP", () => {
  const completion = (ageMs: number, extra: Record<string, unknown> = {}): ActionRequest =>
    enrichTaskCompletion({
      action: "task_completed",
      entityId: "task-1",
      projectId: "p",
      occurredAt: at(base),
      metadata: { difficulty: "hard", priority: "high", createdAt: at(base - ageMs), taskAgeMs: ageMs, ...extra },
    });

  it.each([
    ["a hard, high-priority task after 3 hours with a 10-day streak", 3 * hour, 10, {}, 123],
    ["the same task after 1 hour counts as easy", 1 * hour, 10, {}, 94],
    ["a task completed on its date-only due day is recovered", 3 * hour, 0, { dueDate: "2026-03-10" }, 72 + 40 + 35],
    [
      "a difficulty changed 1 hour before completion counts as easy",
      5 * hour,
      0,
      { difficultyUpdatedAt: at(base - hour) },
      85,
    ],
  ])("%s", (_name, ageMs, streakDays, extra, xp) => {
    expect(computeAwardedXp(profile({ streakDays }), completion(ageMs, extra)).awardedXp).toBe(xp);
  });

  it("applies comeback, double XP and XP Burst in order", () => {
    const away = profile({
      lastActivityAt: at(base - 8 * day),
      activeBoosts: { recoveryBoostCount: 1, quickDoubleXpUntil: at(base + hour), xpBurstCount: 1 },
    });
    const result = computeAwardedXp(away, { action: "note_created", occurredAt: at(base) });
    // 35 × 2.3 = 80.5 → 81, × 2 = 162, + 100
    expect(result.awardedXp).toBe(262);
    expect(result.modifiers.map((modifier) => modifier.id)).toEqual([
      "comeback_multiplier",
      "double_xp_boost",
      "xp_burst",
    ]);
  });

  it("pays a mission its own XP", () => {
    const result = computeAwardedXp(profile(), {
      action: "mission_completed",
      occurredAt: at(base),
      metadata: { missionXp: 175 },
    });
    expect(result).toMatchObject({ awardedXp: 175, baseXp: 175 });
  });
});

describe("gate", () => {
  const request = (patch: Partial<ActionRequest> = {}, metadata: Record<string, unknown> = {}): ActionRequest => ({
    action: "note_created",
    entityId: "note-1",
    projectId: "p",
    occurredAt: at(base),
    metadata: { contentLength: 100, normalizedContent: "hello", ...metadata },
    ...patch,
  });

  it("joins the fingerprint from action, project, entity, content and period", () => {
    expect(
      actionFingerprint({ action: "x", occurredAt: at(base), metadata: { title: "  Big Plan ", periodKey: 3 } }),
    ).toBe("x|global|none|big plan|3");
  });

  it.each([
    [
      "a 4-minute task completion",
      [],
      request({ action: "task_completed" }, { taskAgeMs: 240_000 }),
      "instant_complete",
    ],
    [
      "a reopened task",
      [],
      request({ action: "task_completed" }, { taskAgeMs: day, recentlyReopened: true }),
      "reopen_exploit",
    ],
    ["a 23-character note", [], request({}, { contentLength: 23 }), "tiny_edit"],
    ["a 24-character note", [], request({}, { contentLength: 24 }), undefined],
    [
      "a 39-character narrative",
      [],
      request({ action: "planning_narrative_updated" }, { contentLength: 39 }),
      "tiny_edit",
    ],
    [
      "the same fingerprint 6 days earlier",
      [event({ fingerprint: "note_created|p|note-1|hello|", occurredAt: at(base - 6 * day) })],
      request(),
      "duplicate_event",
    ],
    [
      "the same fingerprint 8 days earlier",
      [event({ fingerprint: "note_created|p|note-1|hello|", occurredAt: at(base - 8 * day) })],
      request(),
      undefined,
    ],
    [
      "a blocked duplicate does not count",
      [event({ fingerprint: "note_created|p|note-1|hello|", status: "blocked" })],
      request(),
      undefined,
    ],
    [
      "the same entity 2 minutes earlier",
      [event({ entityId: "note-1", occurredAt: at(base - 120_000) })],
      request({}, { normalizedContent: "other" }),
      "cooldown",
    ],
    [
      "another entity 2 minutes earlier",
      [event({ entityId: "note-2", occurredAt: at(base - 120_000) })],
      request({}, { normalizedContent: "other" }),
      undefined,
    ],
    [
      "the 21st project today",
      Array.from({ length: 20 }, (_, index) =>
        event({
          action: "project_created",
          entityId: `p${index}`,
          fingerprint: `f${index}`,
          occurredAt: at(base - index * 1000),
        }),
      ),
      request({ action: "project_created", entityId: "p99" }),
      "daily_cap",
    ],
  ])("%s", (_name, events, gated, reason) => {
    expect(gateProgressionAction(events, gated).blockedReason).toBe(reason);
  });

  it("refuses the 13th AI award of a local day and counts afresh after midnight", () => {
    const noon = new Date(2026, 2, 10, 12).getTime();
    const earlier = Array.from({ length: 12 }, (_, index) =>
      event({
        action: "analysis_generated",
        entityId: `a${index}`,
        fingerprint: `f${index}`,
        occurredAt: at(noon - (index + 1) * hour),
        metadata: { aiGenerated: true },
      }),
    );
    const ai = (time: number) => ({
      action: "tasks_generated",
      entityId: "t",
      occurredAt: at(time),
      metadata: { aiGenerated: true },
    });
    expect(gateProgressionAction(earlier.slice(0, 11), ai(noon)).allowed).toBe(true);
    expect(gateProgressionAction(earlier, ai(noon)).blockedReason).toBe("ai_spam_cap");
    const afterMidnight = new Date(2026, 2, 11, 0, 30).getTime();
    expect(gateProgressionAction(earlier, ai(afterMidnight)).allowed).toBe(true);
  });
});

describe("missions", () => {
  it("hashes over UTF-16 code units", () => {
    expect(missionHash("abc")).toBe(96354);
    expect(missionHash("project-1|2026-03-02|easy")).toBe(332879390);
    expect(missionHash("project-1|2026-03-02|medium")).toBe(2301782673);
    expect(missionHash("project-1|2026-03-02|hard")).toBe(332968711);
  });

  it("picks the day's easy, medium and hard missions and marks completed ones", () => {
    const time = new Date(2026, 2, 2, 9);
    expect(dailyMissionsFor("project-1", [], time).map((mission) => mission.id)).toEqual([
      "easy-dashboard-tune",
      "medium-export-planning",
      "hard-generate-insight",
    ]);
    const done = event({
      action: "mission_completed",
      entityId: "medium-export-planning",
      metadata: { periodKey: "2026-03-02" },
    });
    expect(dailyMissionsFor("project-1", [done], time).map((mission) => mission.completed)).toEqual([
      false,
      true,
      false,
    ]);
    expect(dailyMissionsFor("project-1", [done], new Date(2026, 2, 3, 9)).some((mission) => mission.completed)).toBe(
      false,
    );
  });
});

describe("streaks", () => {
  const local = (month: number, date: number, hours = 10) => new Date(2026, month, date, hours).toISOString();
  const weekdays = [1, 2, 3, 4, 5];

  it.each([
    ["Friday then Monday on weekdays", local(2, 6), local(2, 9), weekdays, 1],
    ["Friday then Tuesday on weekdays", local(2, 6), local(2, 10), weekdays, 2],
    ["Friday then Saturday on weekdays", local(2, 6), local(2, 7), weekdays, 0],
    ["no previous activity on a Sunday", null, local(2, 8), weekdays, 0],
    ["no previous activity", null, local(2, 8), undefined, 1],
    ["later the same day", local(2, 6, 9), local(2, 6, 23), undefined, 0],
    ["an action dated before the last activity", local(2, 6), local(2, 5), undefined, 0],
    ["three calendar days", local(2, 6), local(2, 9), undefined, 3],
    ["an invalid new time", local(2, 6), "nonsense", undefined, 0],
  ])("%s gives a gap of %#", (_name, previous, next, active, gap) => {
    expect(dayGap(previous, next, active)).toBe(gap);
  });

  it("uses a freeze on a two-day gap, else offers recovery for 48 hours", () => {
    const now = at(base);
    expect(applyStreakGap(5, { streakFreezeCount: 1 }, 2, now)).toEqual({
      streakDays: 6,
      activeBoosts: { streakFreezeCount: 0, pendingStreakRecovery: null },
    });
    expect(applyStreakGap(5, {}, 2, now)).toEqual({
      streakDays: 1,
      activeBoosts: { pendingStreakRecovery: { previousStreakDays: 5, expiresAt: at(base + 48 * hour) } },
    });
    expect(
      applyStreakGap(5, { pendingStreakRecovery: { previousStreakDays: 3, expiresAt: now } }, 4, now).streakDays,
    ).toBe(1);
  });
});

describe("rewards", () => {
  it("adds a second Quick Double to the end of the first", () => {
    const now = new Date(base);
    const first = applyRewardEffect(profile(), "quick_double", now);
    const second = applyRewardEffect(
      profile({ activeBoosts: first.activeBoosts }),
      "quick_double",
      new Date(base + 60_000),
    );
    expect(second.activeBoosts.quickDoubleXpUntil).toBe(at(base + 8 * hour));
    expect(rewardStatusHint("quick_double", second.activeBoosts, now)).toMatch(/^Active until /);
  });

  it("banks counted rewards and names them in the status hint", () => {
    const effect = applyRewardEffect(profile({ activeBoosts: { xpBurstCount: 2 } }), "xp_burst", new Date(base));
    expect(effect).toMatchObject({ quantity: 3, status: "inventory", activeBoosts: { xpBurstCount: 3 } });
    expect(rewardStatusHint("xp_burst", effect.activeBoosts)).toBe("3 banked");
    expect(
      rewardStatusHint(
        "streak_recovery",
        { pendingStreakRecovery: { previousStreakDays: 4, expiresAt: at(base + hour) } },
        new Date(base),
      ),
    ).toBe("Streak recoverable");
  });

  it("draws vault colours and icons with the injected source", () => {
    const color = applyRewardEffect(profile(), "color_drop", new Date(base), () => 0);
    expect(color.activeBoosts.bonusColorIds).toEqual(["coral"]);
    const icons = applyRewardEffect(profile(), "icon_pack", new Date(base), () => 0.999);
    expect(icons.activeBoosts.bonusIconIds).toEqual(["zap", "waves"]);
    expect(appearanceUnlockText(color.unlockedColors, icons.unlockedIcons)).toBe("Unlocked Coral. Unlocked Zap, Waves");
  });

  it("refuses a colour drop when every vault colour is owned", () => {
    const all = vaultProjectColors.map((entry) => entry.id);
    expect(pickVaultColors(appearanceUnlocks({ level: 1, subRank: 1, bonusColorIds: all }), 1)).toEqual([]);
    expect(() =>
      applyRewardEffect(profile({ activeBoosts: { bonusColorIds: all } }), "color_drop", new Date(base)),
    ).toThrow(rewardMessages.allColorsUnlocked);
    expect(projectColors).toHaveLength(28);
    expect(projectIcons).toHaveLength(135);
  });
});

describe("reports", () => {
  const project: Project = {
    id: "p",
    name: "Apollo",
    description: "",
    status: "active",
    experienceMode: "momentum",
    createdAt: at(base),
    updatedAt: at(base),
    metadata: {},
  };
  const task = (patch: Partial<Task>): Task => ({
    id: "t",
    projectId: "p",
    title: "Task",
    description: "",
    status: "todo",
    priority: "medium",
    owner: "",
    parentId: null,
    startDate: null,
    dueDate: null,
    completedAt: null,
    impactScore: null,
    effortPoints: null,
    sortOrder: 0,
    groupField: "",
    createdAt: at(base - 2 * day),
    updatedAt: at(base),
    metadata: {},
    ...patch,
  });

  it("scores momentum without rounding", () => {
    const tasks = [
      task({ status: "done", completedAt: at(base - day) }),
      task({ status: "done", completedAt: at(base - day) }),
      task({ status: "done", completedAt: at(base - day), metadata: { workItemType: "risk" } }),
      task({ metadata: { workItemType: "risk" } }),
      task({ dueDate: "2026-03-01" }),
    ];
    const report = generateReport(
      "momentum_score_breakdown",
      project,
      profile({ streakDays: 5 }),
      tasks,
      [],
      new Date(base),
    );
    expect(report.payload.momentumScore).toBeCloseTo(24 + 10 - 14 / 3 - 8, 10);
    expect(report.title).toBe("Apollo Momentum Score Breakdown");
  });

  it.each([
    ["monthly_progress_report", "2026-03-31T23:00:00.000Z", "2026-3"],
    ["monthly_progress_report", "2026-04-01T00:30:00.000Z", "2026-4"],
    ["weekly_summary", "2026-03-10T12:00:00.000Z", "weekly_summary:2026-03-03"],
  ])("%s at %s has the period key %s", (kind, time, key) => {
    expect(reportPeriodKey(kind, new Date(time))).toBe(key);
  });

  it("estimates the completion ETA from the last 30 days", () => {
    const tasks = [task({ status: "done", completedAt: at(base - day) }), task({}), task({})];
    const report = generateReport("completion_eta_snapshot", project, profile(), tasks, [], new Date(base));
    expect(report.summary).toBe("At the current pace, open work trends toward completion in about 60 days.");
    expect(generateReport("anything_else", project, profile(), [task({})], [], new Date(base)).summary).toBe(
      "Not enough recent completions yet to estimate an ETA.",
    );
  });
});
