// The one progression service through which every feature records actions
// and every momentum view reads its data.
//
// Every write (recording an action, redeeming, recovering a streak, prestige,
// refreshing reports and the one-time bootstrap) runs through one queue in
// call order, so awards that overlap never overwrite each other and a reward
// is paid for exactly once. Reads bypass the queue, except a read that has to
// create a missing profile, which queues that creation.
import {
  ProjectRepository,
  SettingsRepository,
  TaskRepository,
  createId,
  streakActiveWeekdays,
  type ActionRequest,
  type Project,
} from "../../data";
import { type RandomSource, dispatchCelebrations as dispatchToWindow } from "../../components";
import { ProgressionRepository } from "../api/progression-repository";
import { actionRule } from "../rules/action-table";
import { dayKey, timeOf } from "../rules/calendar";
import { capXpOf, levelStateForXp } from "../rules/levels";
import { dailyMissionsFor, missionsCompletedBy, type DailyMission } from "../rules/missions";
import { buildProgressionCard, type ProgressionCard } from "../rules/progression-card";
import { generateReport, reportPeriodKey } from "../rules/reports";
import {
  applyRewardEffect,
  rewardById,
  rewardCatalogue,
  rewardCelebrationBody,
  rewardMessages,
  rewardStatusHint,
  type RewardDefinition,
} from "../rules/rewards";
import {
  type ActiveBoosts,
  type ProgressionCelebration,
  type ProgressionEvent,
  type ReportDelivery,
  type ProgressionProfile,
  type ProgressionScope,
  type RewardInventoryItem,
  type RewardRedemption,
  userScopeId,
} from "../types";
import { OperationQueue } from "./operation-queue";
import { newProfile } from "./profile-award";
import {
  getOrCreateProfile,
  processScope,
  recentEventLimit,
  type ScopeContext,
  type ScopeResult,
} from "./scope-processing";

export const bootstrapSettingKey = "gamification-bootstrap-v1";
export const progressionMessages = {
  unknownAction: (action: string) => `Unknown progression action: ${action}`,
  noRecoverableStreak: "No recoverable streak is available right now.",
  noStreakRecoveryBanked: "Redeem or bank a Streak Recovery before restoring your streak.",
  notReadyToPrestige: "This profile is not ready to prestige yet.",
} as const;

export interface RecordActionResult {
  celebrations: ProgressionCelebration[];
  reportsGenerated: number;
  scopeResults: Array<Omit<ScopeResult, "celebrations" | "leveledUp">>;
}

export interface ProjectMomentumView {
  dailyMissions: DailyMission[];
  experienceMode: Project["experienceMode"];
  latestReports: ReportDelivery[];
  prestigeAvailable: boolean;
  profile: ProgressionCard;
}

export interface RewardVaultItem {
  definition: RewardDefinition;
  inventoryItem: RewardInventoryItem | null;
  affordable: boolean;
  lockedReason: string | null;
  statusHint: string | null;
}

export interface RewardVaultView {
  activeBoosts: ActiveBoosts;
  items: RewardVaultItem[];
  points: number;
  recentRedemptions: RewardRedemption[];
}

export interface ProgressionServiceDependencies {
  repository?: ProgressionRepository;
  projects?: ProjectRepository;
  tasks?: TaskRepository;
  settings?: SettingsRepository;
  now?: () => Date;
  random?: RandomSource;
  dispatchCelebrations?: (items: ProgressionCelebration[]) => void;
}

const celebration = (title: string, body: string, tone: ProgressionCelebration["tone"]): ProgressionCelebration => ({
  id: createId("celebration"),
  title,
  body,
  tone,
});
const plural = (count: number, one: string, many: string) => (count === 1 ? one : many);
const scopeOfId = (scopeId: string): ProgressionScope => (scopeId === userScopeId ? "user" : "project");

export class ProgressionService {
  private readonly queue = new OperationQueue();
  private readonly repository: ProgressionRepository;
  private readonly projects: ProjectRepository;
  private readonly tasks: TaskRepository;
  private readonly settings: SettingsRepository;
  private readonly now: () => Date;
  private readonly random: RandomSource;
  private readonly dispatch: (items: ProgressionCelebration[]) => void;
  private bootstrapped = false;

  constructor(dependencies: ProgressionServiceDependencies = {}) {
    this.repository = dependencies.repository ?? new ProgressionRepository();
    this.projects = dependencies.projects ?? new ProjectRepository();
    this.tasks = dependencies.tasks ?? new TaskRepository();
    this.settings = dependencies.settings ?? new SettingsRepository();
    this.now = dependencies.now ?? (() => new Date());
    this.random = dependencies.random ?? Math.random;
    this.dispatch = dependencies.dispatchCelebrations ?? dispatchToWindow;
  }

  private get context(): ScopeContext {
    return { repository: this.repository, now: this.now };
  }

  // ---- reads ----

  async getUserProfile(): Promise<ProgressionProfile> {
    return this.readProfile("user", userScopeId, null);
  }

  async getProjectProfile(projectId: string): Promise<ProgressionProfile> {
    return this.readProfile("project", projectId, projectId);
  }

  async getUserProgressionCard(): Promise<ProgressionCard> {
    return buildProgressionCard(await this.getUserProfile());
  }

  async getProjectMomentumView(projectId: string): Promise<ProjectMomentumView | null> {
    await this.waitForBootstrap();
    const project = await this.projects.getById(projectId);
    if (!project) return null;
    const profile = await this.getProjectProfile(projectId);
    const [latestReports, events] = await Promise.all([
      this.repository.listReportDeliveries(userScopeId, { projectId, limit: 6 }),
      this.repository.listEvents("project", projectId, recentEventLimit),
    ]);
    return {
      dailyMissions: dailyMissionsFor(projectId, events, this.now()),
      experienceMode: project.experienceMode,
      latestReports,
      prestigeAvailable: profile.currentXp >= capXpOf("project"),
      profile: buildProgressionCard(profile),
    };
  }

  listProgressionEvents(scope: ProgressionScope, scopeId: string, limit = 500): Promise<ProgressionEvent[]> {
    return this.repository.listEvents(scope, scopeId, limit);
  }

  async getRewardVault(scopeId = userScopeId): Promise<RewardVaultView> {
    await this.waitForBootstrap();
    const profile = await this.readProfile(scopeOfId(scopeId), scopeId, scopeId === userScopeId ? null : scopeId);
    const [inventory, recentRedemptions] = await Promise.all([
      this.repository.listInventory(scopeId),
      this.repository.listRedemptions(scopeId, 20),
    ]);
    const now = this.now();
    return {
      activeBoosts: profile.activeBoosts,
      points: profile.momentumPoints,
      recentRedemptions,
      items: rewardCatalogue.map((definition) => {
        const affordable = profile.momentumPoints >= definition.costPoints;
        return {
          definition,
          inventoryItem: inventory.find((item) => item.rewardId === definition.id) ?? null,
          affordable,
          lockedReason: affordable ? null : "Not enough Momentum Points",
          statusHint: rewardStatusHint(definition.id, profile.activeBoosts, now),
        };
      }),
    };
  }

  async listReportDeliveries(scopeId = userScopeId, projectId?: string | null): Promise<ReportDelivery[]> {
    await this.waitForBootstrap();
    return this.repository.listReportDeliveries(scopeId, { projectId, limit: 50 });
  }

  markReportRead(id: string): Promise<void> {
    return this.repository.markReportRead(id, this.now().toISOString());
  }

  // ---- writes, one at a time ----

  recordAction(request: ActionRequest): Promise<RecordActionResult> {
    return this.queue.run(async () => {
      await this.bootstrapNow();
      const result = await this.recordActionNow(this.normalizedRequest(request));
      this.dispatchAll(result.celebrations);
      return result;
    });
  }

  redeemReward(rewardId: string): Promise<RewardVaultView> {
    return this.queue
      .run(async () => {
        await this.bootstrapNow();
        const celebrations = await this.redeemNow(rewardId);
        this.dispatchAll(celebrations);
      })
      .then(() => this.getRewardVault());
  }

  applyStreakRecovery(scopeId = userScopeId): Promise<ProgressionProfile> {
    return this.queue.run(async () => {
      await this.bootstrapNow();
      const scope = scopeOfId(scopeId);
      const profile = await getOrCreateProfile(this.context, scope, scopeId, scope === "user" ? null : scopeId);
      const now = this.now();
      const pending = profile.activeBoosts.pendingStreakRecovery;
      if (!pending || timeOf(pending.expiresAt) < now.getTime())
        throw new Error(progressionMessages.noRecoverableStreak);
      const banked = profile.activeBoosts.streakRecoveryCount ?? 0;
      if (banked <= 0) throw new Error(progressionMessages.noStreakRecoveryBanked);
      const streakDays = pending.previousStreakDays + 1;
      const remaining = banked - 1;
      const stored = await this.repository.upsertProfile({
        ...profile,
        streakDays,
        activeBoosts: { ...profile.activeBoosts, pendingStreakRecovery: null, streakRecoveryCount: remaining },
        updatedAt: now.toISOString(),
      });
      const row = (await this.repository.listInventory(scopeId)).find((item) => item.rewardId === "streak_recovery");
      if (row) {
        await this.repository.upsertInventory({
          ...row,
          quantity: remaining,
          status: remaining > 0 ? "inventory" : "expired",
          updatedAt: now.toISOString(),
        });
      }
      this.dispatchAll([celebration("Streak recovered", `Your streak is back at ${streakDays} days.`, "success")]);
      return stored;
    });
  }

  prestigeProfile(scope: ProgressionScope, scopeId: string): Promise<ProgressionProfile> {
    return this.queue.run(async () => {
      await this.bootstrapNow();
      const profile = await getOrCreateProfile(this.context, scope, scopeId, scope === "user" ? null : scopeId);
      if (profile.currentXp < capXpOf(scope)) throw new Error(progressionMessages.notReadyToPrestige);
      const now = this.now().toISOString();
      const start = levelStateForXp(scope, 0);
      const prestige = profile.prestige + 1;
      const stored = await this.repository.upsertProfile({
        ...profile,
        currentXp: 0,
        level: start.level,
        subRank: start.subRank,
        title: start.title,
        prestige,
        updatedAt: now,
      });
      if (scope === "project") {
        await this.repository.createProjectCycle({
          projectId: scopeId,
          profileScopeId: profile.scopeId,
          eventType: "prestige",
          prestige,
          level: profile.level,
          lifetimeXp: profile.lifetimeXp,
          momentumPoints: profile.momentumPoints,
          snapshot: { currentXp: profile.currentXp, streakDays: profile.streakDays, title: profile.title },
          completedAt: now,
        });
        const user = await getOrCreateProfile(this.context, "user", userScopeId, null);
        await this.repository.upsertProfile({ ...user, momentumPoints: user.momentumPoints + 500, updatedAt: now });
      }
      const title = scope === "project" ? "Project prestige achieved" : "Prestige achieved";
      this.dispatchAll([celebration(title, `${profile.title} enters prestige ${prestige}.`, "reward")]);
      return stored;
    });
  }

  refreshDueReports(options: { projectId?: string | null; scopeId?: string } = {}): Promise<number> {
    return this.queue.run(async () => {
      await this.bootstrapNow();
      return this.refreshDueReportsNow(options);
    });
  }

  // ---- inside the queue ----

  private normalizedRequest(request: ActionRequest): ActionRequest {
    const time = timeOf(request.occurredAt);
    const occurredAt = Number.isFinite(time) ? new Date(time).toISOString() : this.now().toISOString();
    return { ...request, occurredAt, metadata: request.metadata ?? {} };
  }

  private async recordActionNow(request: ActionRequest): Promise<RecordActionResult> {
    if (!actionRule(request.action)) throw new Error(progressionMessages.unknownAction(request.action));
    const project = request.projectId ? await this.projects.getById(request.projectId) : null;
    const momentum = project?.experienceMode === "momentum";
    const eventProjectId = project?.id ?? null;
    let projectResult: ScopeResult | null = null;
    if (project && momentum) {
      projectResult = await processScope(
        this.context,
        {
          scope: "project",
          scopeId: project.id,
          profileProjectId: project.id,
          eventProjectId,
          allowPoints: false,
          extraPoints: 0,
          activeWeekdays: streakActiveWeekdays(project.metadata),
        },
        request,
      );
    }
    const extraPoints = projectResult
      ? (projectResult.leveledUp ? 100 : 0) +
        (request.action === "project_completed" && projectResult.status === "awarded" ? 300 : 0)
      : 0;
    const userResult = await processScope(
      this.context,
      {
        scope: "user",
        scopeId: userScopeId,
        profileProjectId: null,
        eventProjectId,
        allowPoints: true,
        extraPoints,
      },
      request,
    );

    const missionCelebrations =
      project && momentum && request.action !== "mission_completed"
        ? await this.awardCompletedMissions(project, request)
        : [];
    let reportsGenerated = 0;
    const reportCelebrations: ProgressionCelebration[] = [];
    if (request.projectId || request.action === "project_completed") {
      reportsGenerated = await this.refreshDueReportsNow({ projectId: request.projectId ?? null });
      if (reportsGenerated > 0) {
        reportCelebrations.push(
          celebration(
            "New report ready",
            `${reportsGenerated} new insight ${plural(reportsGenerated, "report", "reports")} added to your inbox.`,
            "info",
          ),
        );
      }
    }
    const strip = ({ celebrations: _c, leveledUp: _l, ...rest }: ScopeResult) => rest;
    return {
      celebrations: [
        ...(projectResult?.celebrations ?? []),
        ...userResult.celebrations,
        ...missionCelebrations,
        ...reportCelebrations,
      ],
      reportsGenerated,
      scopeResults: projectResult ? [strip(userResult), strip(projectResult)] : [strip(userResult)],
    };
  }

  private async awardCompletedMissions(project: Project, request: ActionRequest): Promise<ProgressionCelebration[]> {
    const events = await this.repository.listEvents("project", project.id, recentEventLimit);
    const time = new Date(request.occurredAt);
    const day = dayKey(time);
    const celebrations: ProgressionCelebration[] = [];
    for (const mission of missionsCompletedBy(request.action, project.id, events, time)) {
      const bonusXp = dailyMissionsFor(project.id, [], time).find((entry) => entry.id === mission.id)!.bonusXp;
      const missionRequest: ActionRequest = {
        action: "mission_completed",
        entityId: mission.id,
        occurredAt: request.occurredAt,
        projectId: project.id,
        metadata: {
          missionDifficulty: mission.difficulty,
          missionId: mission.id,
          missionTitle: mission.title,
          missionXp: bonusXp,
          normalizedContent: `${mission.id}|${day}`,
          periodKey: day,
          title: mission.title,
        },
      };
      const projectResult = await processScope(
        this.context,
        {
          scope: "project",
          scopeId: project.id,
          profileProjectId: project.id,
          eventProjectId: project.id,
          allowPoints: false,
          extraPoints: 0,
          activeWeekdays: streakActiveWeekdays(project.metadata),
        },
        missionRequest,
      );
      const userResult = await processScope(
        this.context,
        {
          scope: "user",
          scopeId: userScopeId,
          profileProjectId: null,
          eventProjectId: project.id,
          allowPoints: true,
          extraPoints: 0,
        },
        missionRequest,
      );
      celebrations.push(...projectResult.celebrations, ...userResult.celebrations);
      if (projectResult.status === "awarded" || userResult.status === "awarded") {
        celebrations.push({
          ...celebration("Mission complete", `+${bonusXp.toLocaleString()} XP awarded.`, "mission"),
          presentation: "mission_modal",
          awardedXp: bonusXp,
          missionTitle: mission.title,
          missionDifficulty: mission.difficulty,
        });
      }
    }
    return celebrations;
  }

  private async redeemNow(rewardId: string): Promise<ProgressionCelebration[]> {
    const definition = rewardById(rewardId);
    if (!definition) throw new Error(rewardMessages.unknown(rewardId));
    // Read inside the queue: a second click waits for the first redemption
    // and sees the points it spent.
    const profile = await getOrCreateProfile(this.context, "user", userScopeId, null);
    if (profile.momentumPoints < definition.costPoints) throw new Error(rewardMessages.notEnoughPoints);
    const now = this.now();
    const nowIso = now.toISOString();
    const effect = applyRewardEffect(profile, rewardId, now, this.random);
    // The reward is stored before the points are taken, so a failed write can
    // leave a reward unpaid but never points spent on nothing.
    await this.repository.upsertInventory({
      id: `reward-inventory:${userScopeId}:${rewardId}`,
      scopeId: userScopeId,
      rewardId,
      quantity: effect.quantity,
      status: effect.status,
      unlockedAt: nowIso,
      expiresAt: effect.expiresAt,
      metadata: effect.metadata,
      updatedAt: nowIso,
    });
    await this.repository.createRedemption({
      scopeId: userScopeId,
      rewardId,
      costPoints: definition.costPoints,
      redeemedAt: nowIso,
      metadata: { kind: definition.kind, redeemedAt: nowIso, rewardId, scopeId: userScopeId },
    });
    await this.repository.upsertProfile({
      ...profile,
      momentumPoints: profile.momentumPoints - definition.costPoints,
      activeBoosts: effect.activeBoosts,
      updatedAt: nowIso,
    });
    const reports = await this.refreshDueReportsNow({});
    const celebrations = [celebration(definition.name, rewardCelebrationBody(effect), "reward")];
    if (reports > 0) {
      celebrations.push(
        celebration("New insight reports", `${reports} new ${plural(reports, "report", "reports")} generated.`, "info"),
      );
    }
    return celebrations;
  }

  private async refreshDueReportsNow(options: { projectId?: string | null; scopeId?: string }): Promise<number> {
    const scopeId = options.scopeId ?? userScopeId;
    const now = this.now();
    const entitlements = (await this.repository.listEntitlements(scopeId)).filter(
      (entitlement) => timeOf(entitlement.expiresAt) >= now.getTime(),
    );
    if (entitlements.length === 0) return 0;
    const projects = (await this.projects.list()).filter(
      (project) => project.experienceMode === "momentum" && (!options.projectId || project.id === options.projectId),
    );
    let created = 0;
    for (const project of projects) {
      const profile = await getOrCreateProfile(this.context, "project", project.id, project.id);
      const [tasks, events, deliveries] = await Promise.all([
        this.tasks.listByProject(project.id),
        this.repository.listEvents("project", project.id, 160),
        this.repository.listReportDeliveries(scopeId, { projectId: project.id, limit: 80 }),
      ]);
      for (const entitlement of entitlements) {
        if (entitlement.projectId && entitlement.projectId !== project.id) continue;
        const periodKey = reportPeriodKey(entitlement.reportKind, now);
        if (deliveries.some((entry) => entry.reportKind === entitlement.reportKind && entry.periodKey === periodKey))
          continue;
        const report = generateReport(entitlement.reportKind, project, profile, tasks, events, now);
        const stored = await this.repository.upsertReportDelivery({
          id: ["report", scopeId, project.id, entitlement.reportKind, periodKey].join(":"),
          scopeId,
          entitlementId: entitlement.id,
          reportKind: entitlement.reportKind,
          projectId: project.id,
          periodKey,
          title: report.title,
          summary: report.summary,
          payload: report.payload,
          generatedAt: now.toISOString(),
          readAt: null,
          metadata: { rewardId: entitlement.rewardId },
        });
        deliveries.push(stored);
        created += 1;
      }
    }
    return created;
  }

  // ---- bootstrap and profiles ----

  private async readProfile(
    scope: ProgressionScope,
    scopeId: string,
    projectId: string | null,
  ): Promise<ProgressionProfile> {
    await this.waitForBootstrap();
    const stored = await this.repository.getProfile(scope, scopeId);
    if (stored) return stored;
    return this.queue.run(() => getOrCreateProfile(this.context, scope, scopeId, projectId));
  }

  private async waitForBootstrap(): Promise<void> {
    if (this.bootstrapped) return;
    await this.queue.run(() => this.bootstrapNow());
  }

  // Credits the work done before momentum existed, once per workspace. A
  // failed run leaves the key unset, so the next operation tries again.
  private async bootstrapNow(): Promise<void> {
    if (this.bootstrapped) return;
    if ((await this.settings.get(bootstrapSettingKey)) === "done") {
      this.bootstrapped = true;
      return;
    }
    const { perProject, notesOutsideProjects } = await this.repository.countWorkspaceContent();
    const now = this.now().toISOString();
    const total = { tasks: 0, doneTasks: 0, notes: notesOutsideProjects, documents: 0, frameworks: 0 };
    for (const counts of perProject) {
      const xp =
        15 * counts.tasks + 45 * counts.doneTasks + 35 * counts.notes + 45 * counts.documents + 80 * counts.frameworks;
      const legacyStats = {
        documents: counts.documents,
        frameworks: counts.frameworks,
        notes: counts.notes,
        tasks: counts.tasks,
      };
      await this.repository.upsertProfile(
        newProfile("project", counts.projectId, counts.projectId, Math.min(xp, capXpOf("project")), now, legacyStats),
      );
      total.tasks += counts.tasks;
      total.doneTasks += counts.doneTasks;
      total.notes += counts.notes;
      total.documents += counts.documents;
      total.frameworks += counts.frameworks;
    }
    const userXp =
      30 * perProject.length +
      15 * total.tasks +
      45 * total.doneTasks +
      35 * total.notes +
      45 * total.documents +
      80 * total.frameworks;
    await this.repository.upsertProfile(
      newProfile("user", userScopeId, null, Math.min(userXp, capXpOf("user")), now, {
        documents: total.documents,
        frameworks: total.frameworks,
        notes: total.notes,
        projects: perProject.length,
        tasks: total.tasks,
      }),
    );
    await this.settings.set(bootstrapSettingKey, "done");
    this.bootstrapped = true;
  }

  private dispatchAll(items: ProgressionCelebration[]): void {
    if (items.length > 0) this.dispatch(items);
  }
}

export const progressionService = new ProgressionService();
