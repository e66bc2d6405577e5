// The anti-farming gate: a recorded action earns XP only when none of the
// rules below refuses it, checked in this order against the scope's newest
// awarded events. Refused and allowed requests both carry the fingerprint.
import type { ActionRequest, ProgressionEvent } from "../types";
import { actionRule } from "./action-table";
import { dayMs, hourMs, localMidnight, timeOf } from "./calendar";

export type BlockedReason =
  "duplicate_event" | "daily_cap" | "cooldown" | "instant_complete" | "reopen_exploit" | "tiny_edit" | "ai_spam_cap";

export interface GateResult {
  allowed: boolean;
  fingerprint: string;
  blockedReason?: BlockedReason;
}

export const gateConstants = {
  instantCompletionMs: 300_000,
  duplicateWindowMs: 7 * dayMs,
  aiAwardsPerDay: 12,
  minimumNoteLength: 24,
  minimumStrategyLength: 40,
  effectiveDifficultyWindowMs: 2 * hourMs,
} as const;

const strategyActions = new Set(["planning_review", "planning_narrative_updated", "planning_section_reviewed"]);
const noteActions = new Set(["note_created", "note_updated", "meeting_logged"]);

export function actionFingerprint(request: ActionRequest): string {
  const metadata = request.metadata ?? {};
  const content =
    typeof metadata.normalizedContent === "string"
      ? metadata.normalizedContent.slice(0, 140)
      : typeof metadata.title === "string"
        ? metadata.title.trim().toLowerCase()
        : "";
  const period = metadata.periodKey === undefined || metadata.periodKey === null ? "" : String(metadata.periodKey);
  return [request.action, request.projectId || "global", request.entityId || "none", content, period].join("|");
}

export function gateProgressionAction(events: readonly ProgressionEvent[], request: ActionRequest): GateResult {
  const fingerprint = actionFingerprint(request);
  const refuse = (blockedReason: BlockedReason): GateResult => ({ allowed: false, fingerprint, blockedReason });
  const awarded = events.filter((event) => event.status === "awarded");
  const at = timeOf(request.occurredAt);
  const metadata = request.metadata ?? {};
  const rule = actionRule(request.action);
  const dayStart = localMidnight(new Date(at)).toISOString();

  if (
    awarded.some(
      (event) =>
        event.fingerprint === fingerprint && Math.abs(timeOf(event.occurredAt) - at) <= gateConstants.duplicateWindowMs,
    )
  ) {
    return refuse("duplicate_event");
  }
  const sameAction = awarded.filter((event) => event.action === request.action);
  if (rule && sameAction.filter((event) => event.occurredAt >= dayStart).length >= rule.dailyCap)
    return refuse("daily_cap");
  const entityId = request.entityId ?? null;
  const cooldownMs = (rule?.cooldownMinutes ?? 0) * 60_000;
  if (sameAction.some((event) => (event.entityId ?? null) === entityId && at - timeOf(event.occurredAt) < cooldownMs)) {
    return refuse("cooldown");
  }
  const taskAgeMs = typeof metadata.taskAgeMs === "number" ? metadata.taskAgeMs : Number.POSITIVE_INFINITY;
  if (request.action === "task_completed" && taskAgeMs < gateConstants.instantCompletionMs)
    return refuse("instant_complete");
  if (metadata.recentlyReopened === true) return refuse("reopen_exploit");
  const contentLength = typeof metadata.contentLength === "number" ? metadata.contentLength : 0;
  if (strategyActions.has(request.action) && contentLength < gateConstants.minimumStrategyLength)
    return refuse("tiny_edit");
  if (noteActions.has(request.action) && contentLength < gateConstants.minimumNoteLength) return refuse("tiny_edit");
  if (metadata.aiGenerated === true) {
    const aiToday = awarded.filter((event) => event.occurredAt >= dayStart && event.metadata.aiGenerated === true);
    if (aiToday.length >= gateConstants.aiAwardsPerDay) return refuse("ai_spam_cap");
  }
  return { allowed: true, fingerprint };
}

export type TaskDifficulty = "easy" | "medium" | "hard";

const isDifficulty = (value: unknown): value is TaskDifficulty =>
  value === "easy" || value === "medium" || value === "hard";

// A difficulty raised just before completion does not count: within two hours
// of the change (or of the task's creation) the task counts as easy.
export function effectiveTaskDifficulty(
  difficulty: unknown,
  createdAt: unknown,
  difficultyUpdatedAt: unknown,
  completedAt: string,
): TaskDifficulty {
  const chosen = isDifficulty(difficulty) ? difficulty : "easy";
  const reference = typeof difficultyUpdatedAt === "string" && difficultyUpdatedAt ? difficultyUpdatedAt : createdAt;
  const since = timeOf(completedAt) - timeOf(typeof reference === "string" ? reference : null);
  return since < gateConstants.effectiveDifficultyWindowMs ? "easy" : chosen;
}

// Adds `effectiveDifficulty` and `overdueRecovered` to a task completion. A
// date-only due date sorts before every time of its own day, so a task
// completed on its due day counts as recovered.
export function enrichTaskCompletion(request: ActionRequest): ActionRequest {
  if (request.action !== "task_completed") return request;
  const metadata = request.metadata ?? {};
  const effectiveDifficulty = effectiveTaskDifficulty(
    metadata.difficulty,
    metadata.createdAt,
    metadata.difficultyUpdatedAt,
    request.occurredAt,
  );
  const overdueRecovered = typeof metadata.dueDate === "string" && metadata.dueDate < request.occurredAt;
  return { ...request, metadata: { ...metadata, effectiveDifficulty, overdueRecovered } };
}
