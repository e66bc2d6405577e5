import { describe, expect, it } from "vitest";
import {
  DocumentRepository,
  FrameworkRepository,
  NoteRepository,
  ProjectRepository,
  SettingsRepository,
  TaskRepository,
} from "../../data";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { ProgressionRepository } from "../api/progression-repository";
import { dailyMissionDefinitions } from "../rules/missions";
import { rewardMessages } from "../rules/rewards";
import type { ProgressionCelebration } from "../types";
import { bootstrapSettingKey, ProgressionService } from "./progression-service";

const note = (entityId: string, extra: Record<string, unknown> = {}) => ({
  action: "note_created",
  entityId,
  occurredAt: new Date().toISOString(),
  metadata: { contentLength: 120, normalizedContent: `note ${entityId}`, ...extra },
});

function serviceWithCelebrations(now?: () => Date) {
  const celebrations: ProgressionCelebration[][] = [];
  const service = new ProgressionService({
    dispatchCelebrations: (items) => celebrations.push(items),
    now,
    random: () => 0,
  });
  return { service, celebrations };
}

describe("ProgressionService over the real workspace database", () => {
  useNativeWorkspace();
  const repository = new ProgressionRepository();
  const projects = new ProjectRepository();

  it("credits existing work once at bootstrap", async () => {
    const first = await projects.create({ name: "One" });
    const second = await projects.create({ name: "Two" });
    const tasks = new TaskRepository();
    for (let index = 0; index < 10; index += 1) {
      await tasks.create({
        projectId: index < 6 ? first.id : second.id,
        title: `T${index}`,
        status: index < 4 ? "done" : "todo",
      });
    }
    const notes = new NoteRepository();
    await notes.create({ title: "a", projectId: first.id });
    await notes.create({ title: "b", projectId: second.id });
    await notes.create({ title: "loose" });
    await new DocumentRepository().create({
      projectId: first.id,
      name: "Brief.pdf",
      kind: "pdf",
      mimeType: "application/pdf",
      filePath: "",
      extractedText: "",
    });
    const frameworks = new FrameworkRepository();
    const [template] = await frameworks.listTemplates();
    await frameworks.createInstance({ templateId: template!.id, projectId: second.id, title: "SWOT" });

    const { service } = serviceWithCelebrations();
    const user = await service.getUserProfile();
    expect(user).toMatchObject({ currentXp: 620, lifetimeXp: 620, level: 1, title: "Explorer" });
    expect(user.legacyStats).toEqual({ documents: 1, frameworks: 1, notes: 3, projects: 2, tasks: 10 });
    // 4 tasks of the first project are done: 6 × 15 + 4 × 45 + 35 + 45
    expect((await service.getProjectProfile(first.id)).currentXp).toBe(350);
    expect(await new SettingsRepository().get(bootstrapSettingKey)).toBe("done");

    await tasks.create({ projectId: first.id, title: "late" });
    const again = new ProgressionService({ dispatchCelebrations: () => undefined });
    expect((await again.getUserProfile()).currentXp).toBe(620);
  });

  it("sums ten overlapping awards exactly", async () => {
    const { service } = serviceWithCelebrations();
    const results = await Promise.all(
      Array.from({ length: 10 }, (_, index) => service.recordAction(note(`note-${index}`))),
    );
    expect(results.every((result) => result.scopeResults[0]!.status === "awarded")).toBe(true);
    const user = await service.getUserProfile();
    // ten notes of 35 XP and one daily touch of 10 XP; 3 points each and 1 for the touch
    expect(user).toMatchObject({ currentXp: 360, momentumPoints: 31, streakDays: 1 });
    expect(await repository.listEvents("user", "workspace-user")).toHaveLength(11);
  });

  it("records a standard project's action for the user alone and stores refusals as blocked", async () => {
    const project = await projects.create({ name: "Plain" });
    const { service } = serviceWithCelebrations();
    const awarded = await service.recordAction({ ...note("n1"), projectId: project.id });
    expect(awarded.scopeResults.map((result) => result.scope)).toEqual(["user"]);
    const blocked = await service.recordAction({ ...note("n2", { contentLength: 5 }), projectId: project.id });
    expect(blocked.scopeResults[0]).toMatchObject({ status: "blocked", blockedReason: "tiny_edit", awardedXp: 0 });
    const [latest] = await repository.listEvents("user", "workspace-user", 1);
    expect(latest).toMatchObject({
      status: "blocked",
      blockedReason: "tiny_edit",
      awardedXp: 0,
      baseXp: 35,
      projectId: project.id,
    });
    // 30 for the project credited at bootstrap, 35 for the note, 10 for the daily touch
    expect((await service.getUserProfile()).currentXp).toBe(30 + 35 + 10);
  });

  it("gives the user 400 extra points when completing a momentum project levels it up", async () => {
    const project = await projects.create({ name: "Rocket", experienceMode: "momentum" });
    const { service, celebrations } = serviceWithCelebrations();
    const profile = await service.getProjectProfile(project.id);
    await repository.upsertProfile({ ...profile, currentXp: 990, lifetimeXp: 990 });
    const result = await service.recordAction({
      action: "project_completed",
      entityId: project.id,
      projectId: project.id,
      occurredAt: new Date().toISOString(),
      metadata: { normalizedContent: "rocket" },
    });
    const [user, projectScope] = result.scopeResults;
    expect(projectScope).toMatchObject({ scope: "project", status: "awarded", awardedXp: 250 });
    expect(projectScope!.profile).toMatchObject({ level: 2, title: "Defined" });
    // 25 points for 250 XP, 100 for the level, 300 for completion and 1 for the daily touch
    expect(user).toMatchObject({ awardedPoints: 426 });
    expect(celebrations.flat().map((item) => item.title)).toContain("Level 2: Defined");
  });

  it("stops a project at its cap while lifetime XP keeps counting", async () => {
    const project = await projects.create({ name: "Capped", experienceMode: "momentum" });
    const { service } = serviceWithCelebrations();
    const profile = await service.getProjectProfile(project.id);
    await repository.upsertProfile({ ...profile, currentXp: 49_990, lifetimeXp: 60_000 });
    // An action that completes no mission, so only its own 30 XP counts.
    await service.recordAction({
      action: "project_created",
      entityId: project.id,
      projectId: project.id,
      occurredAt: new Date().toISOString(),
      metadata: { normalizedContent: "capped" },
    });
    const after = await service.getProjectProfile(project.id);
    expect(after).toMatchObject({ currentXp: 50_000, lifetimeXp: 60_030, level: 10, title: "Leading" });
    expect((await service.getProjectMomentumView(project.id))?.prestigeAvailable).toBe(true);
    const prestiged = await service.prestigeProfile("project", project.id);
    expect(prestiged).toMatchObject({ currentXp: 0, level: 1, prestige: 1, lifetimeXp: 60_030 });
    expect(await repository.listProjectCycles(project.id)).toHaveLength(1);
    await expect(service.prestigeProfile("project", project.id)).rejects.toThrow(
      "This profile is not ready to prestige yet.",
    );
  });

  it("completes today's mission of a momentum project with its dialog", async () => {
    // Every weekday counts, so today's first mission starts the streak whatever the day.
    const project = await projects.create({
      name: "Missions",
      experienceMode: "momentum",
      metadata: { momentumStreakActiveWeekdays: [0, 1, 2, 3, 4, 5, 6] },
    });
    const { service, celebrations } = serviceWithCelebrations();
    const medium = dailyMissionDefinitions(project.id, new Date())[1]!;
    const action = medium.actions[0]!;
    const metadata = {
      contentLength: 200,
      normalizedContent: "mission work",
      taskAgeMs: 86_400_000,
      aiGenerated: false,
    };
    await service.recordAction({
      action,
      entityId: "thing-1",
      projectId: project.id,
      occurredAt: new Date().toISOString(),
      metadata,
    });
    const dialog = celebrations.flat().find((item) => item.presentation === "mission_modal");
    expect(dialog).toMatchObject({
      title: "Mission complete",
      body: "+175 XP awarded.",
      missionTitle: medium.title,
      missionDifficulty: "medium",
      awardedXp: 175,
    });
    const view = await service.getProjectMomentumView(project.id);
    expect(view?.dailyMissions.find((mission) => mission.id === medium.id)?.completed).toBe(true);
    expect(view?.profile.streakDays).toBe(1);
    expect((await service.getUserProfile()).streakDays).toBe(1);

    const before = celebrations.length;
    await service.recordAction({
      action,
      entityId: "thing-2",
      projectId: project.id,
      occurredAt: new Date().toISOString(),
      metadata: { ...metadata, normalizedContent: "more" },
    });
    expect(
      celebrations
        .slice(before)
        .flat()
        .some((item) => item.presentation === "mission_modal"),
    ).toBe(false);
  });

  it("spends 600 points once when two redemptions overlap", async () => {
    const { service, celebrations } = serviceWithCelebrations();
    const user = await service.getUserProfile();
    await repository.upsertProfile({ ...user, momentumPoints: 600 });
    const outcomes = await Promise.allSettled([
      service.redeemReward("quick_double"),
      service.redeemReward("quick_double"),
    ]);
    expect(outcomes.map((outcome) => outcome.status).sort()).toEqual(["fulfilled", "rejected"]);
    const refused = outcomes.find((outcome) => outcome.status === "rejected") as PromiseRejectedResult;
    expect((refused.reason as Error).message).toBe(rewardMessages.notEnoughPoints);
    const vault = await service.getRewardVault();
    expect(vault.points).toBe(0);
    expect(vault.recentRedemptions).toHaveLength(1);
    expect(vault.items.find((item) => item.definition.id === "quick_double")?.inventoryItem).toMatchObject({
      status: "active",
      quantity: 1,
    });
    expect(celebrations.flat().map((item) => item.title)).toEqual(["Quick Double"]);
  });

  it("restores a streak lost by one missed day with a banked recovery", async () => {
    const { service } = serviceWithCelebrations();
    const user = await service.getUserProfile();
    const expiresAt = new Date(Date.now() + 3_600_000).toISOString();
    await expect(service.applyStreakRecovery()).rejects.toThrow("No recoverable streak is available right now.");
    await repository.upsertProfile({
      ...user,
      streakDays: 1,
      activeBoosts: { pendingStreakRecovery: { previousStreakDays: 6, expiresAt } },
    });
    await expect(service.applyStreakRecovery()).rejects.toThrow(
      "Redeem or bank a Streak Recovery before restoring your streak.",
    );
    await repository.upsertProfile({
      ...user,
      momentumPoints: 2_200,
      streakDays: 1,
      activeBoosts: { pendingStreakRecovery: { previousStreakDays: 6, expiresAt } },
    });
    await service.redeemReward("streak_recovery");
    const restored = await service.applyStreakRecovery();
    expect(restored).toMatchObject({
      streakDays: 7,
      activeBoosts: { streakRecoveryCount: 0, pendingStreakRecovery: null },
    });
    const row = (await repository.listInventory("workspace-user")).find((item) => item.rewardId === "streak_recovery");
    expect(row).toMatchObject({ quantity: 0, status: "expired" });
  });

  it("writes one report per kind and UTC period, only for momentum projects it may serve", async () => {
    const momentum = await projects.create({ name: "Fast", experienceMode: "momentum" });
    const other = await projects.create({ name: "Other", experienceMode: "momentum" });
    await projects.create({ name: "Standard" });
    let now = new Date("2026-03-10T12:00:00.000Z");
    const service = new ProgressionService({ now: () => now, dispatchCelebrations: () => undefined });
    expect(await service.refreshDueReports({})).toBe(0);
    const grant = {
      scopeId: "workspace-user",
      rewardId: "r",
      grantedAt: now.toISOString(),
      expiresAt: "2026-12-31T00:00:00.000Z",
      metadata: {},
    };
    await repository.upsertEntitlement({
      ...grant,
      id: "ent-weekly",
      reportKind: "weekly_summary",
      projectId: momentum.id,
    });
    await repository.upsertEntitlement({
      ...grant,
      id: "ent-old",
      reportKind: "milestone_forecast",
      projectId: null,
      expiresAt: "2026-01-01T00:00:00.000Z",
    });
    expect(await service.refreshDueReports({})).toBe(1);
    expect(await service.refreshDueReports({})).toBe(0);
    now = new Date("2026-03-11T12:00:00.000Z");
    expect(await service.refreshDueReports({ projectId: other.id })).toBe(0);
    expect(await service.refreshDueReports({})).toBe(1);
    const inbox = await service.listReportDeliveries();
    expect(inbox.map((delivery) => delivery.id)).toEqual([
      `report:workspace-user:${momentum.id}:weekly_summary:weekly_summary:2026-03-04`,
      `report:workspace-user:${momentum.id}:weekly_summary:weekly_summary:2026-03-03`,
    ]);
    expect(inbox[0]).toMatchObject({
      title: "Fast Weekly Summary",
      summary: "0 tasks completed, 0 XP gained, 0 risks resolved.",
      readAt: null,
    });
    await service.markReportRead(inbox[0]!.id);
    expect((await service.listReportDeliveries())[0]!.readAt).not.toBeNull();
    await projects.delete(momentum.id);
    expect(await service.getProjectMomentumView(momentum.id)).toBeNull();
    expect(await service.listReportDeliveries()).toEqual([]);
  });
});
