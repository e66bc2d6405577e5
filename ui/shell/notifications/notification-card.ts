// Building one notification card, its dismissal signature, and the small text
// and counting helpers the panel uses.
import type { InsightPanel } from "../../routing";
import { kindDefinition, usableCount } from "./notification-kinds";
import type {
  NotificationCard,
  NotificationCategory,
  NotificationKind,
  NotificationScope,
  NotificationTarget,
  NotificationTone,
} from "./notification-types";

export interface NotificationCardInput {
  kind: NotificationKind;
  id: string;
  dismissKey: string;
  insightPanel: InsightPanel;
  navigationTarget: NotificationTarget;
  projectId: string | null;
  projectName: string | null;
  tone: NotificationTone;
  triggeredAt: string;
  count?: number | null;
  days?: number | null;
  headline?: string;
  bodyOverride?: string;
  category?: NotificationCategory;
  opportunityId?: string;
  scope?: NotificationScope;
  unread?: boolean;
}

export function buildNotificationCard(input: NotificationCardInput): NotificationCard {
  const definition = kindDefinition(input.kind);
  const kindTexts = definition.texts({
    count: usableCount(input.count),
    days: usableCount(input.days),
    headline: input.headline,
    body: input.bodyOverride,
  });
  const card: NotificationCard = {
    id: input.id,
    kind: input.kind,
    tier: definition.tier,
    category: input.category ?? definition.category,
    tone: input.tone,
    title: kindTexts.title,
    headline: input.headline ?? kindTexts.headline,
    body: input.bodyOverride ?? kindTexts.body,
    cta: kindTexts.cta,
    countLabel: kindTexts.countLabel,
    dismissKey: input.dismissKey,
    insightPanel: input.insightPanel,
    navigationTarget: input.navigationTarget,
    projectId: input.projectId,
    projectName: input.projectName,
    scope: input.scope ?? (input.projectId ? "project" : "global"),
    triggeredAt: input.triggeredAt,
    unread: input.unread ?? definition.tier <= 2,
  };
  if (input.opportunityId !== undefined) card.opportunityId = input.opportunityId;
  return card;
}

// A dismissed card stays hidden while this stays the same, so it returns as
// soon as the condition behind it (its dismiss key) or its project changes.
export function notificationSignature(card: Pick<NotificationCard, "id" | "projectId" | "dismissKey">): string {
  return `${card.id}|${card.projectId ?? "none"}|${card.dismissKey}`;
}

export function truncateWithEllipsis(text: string, length: number): string {
  const trimmed = text.trim();
  if (trimmed.length <= length) return trimmed;
  return `${trimmed.slice(0, length).trimEnd()}...`;
}

export interface NotificationChipStats {
  insights: number;
  setup: number;
  tasks: number;
  tips: number;
}

export const caughtUpCardId = "caught-up";

export function countNotificationsByCategory(cards: readonly NotificationCard[]): NotificationChipStats {
  const stats: NotificationChipStats = { insights: 0, setup: 0, tasks: 0, tips: 0 };
  for (const card of cards) {
    if (card.id === caughtUpCardId) continue;
    if (card.category === "insights") stats.insights += 1;
    else if (card.category === "setup") stats.setup += 1;
    else if (card.category === "tasks") stats.tasks += 1;
    else if (card.category === "tip") stats.tips += 1;
  }
  return stats;
}
