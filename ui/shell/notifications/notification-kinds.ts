// The closed set of notification kinds: each kind's tier (lower is more
// urgent), category, count label and texts. A kind outside the set is a
// programming error and throws.
import type { NotificationCategory, NotificationKind } from "./notification-types";

// A count or day value counts only when it is a finite number; it is then
// rounded and raised to at least 1.
export function usableCount(value: number | null | undefined): number | null {
  if (typeof value !== "number" || !Number.isFinite(value)) return null;
  return Math.max(1, Math.round(value));
}

export const dayLabel = (days: number) => (days === 1 ? `${days} day` : `${days} days`);

const plural = (n: number, one: string, many: string) => (n === 1 ? one : many);

export interface KindTextInput {
  count: number | null;
  days: number | null;
  headline?: string;
  body?: string;
}

export interface KindTexts {
  title: string;
  headline: string;
  body: string;
  cta: string;
  countLabel: string;
}

interface KindDefinition {
  tier: number;
  category: NotificationCategory;
  texts(input: KindTextInput): KindTexts;
}

const texts = (title: string, headline: string, body: string, cta: string, countLabel: string): KindTexts => ({
  title,
  headline,
  body,
  cta,
  countLabel,
});

const definitions: Record<NotificationKind, KindDefinition> = {
  sync_error: {
    tier: 1,
    category: "system",
    texts: () =>
      texts(
        "Sync needs attention",
        "Sync needs attention",
        "Something failed — check sync settings.",
        "Open Account",
        "Issue",
      ),
  },
  tasks_due: {
    tier: 1,
    category: "tasks",
    texts: ({ count }) => {
      const n = count ?? 1;
      return texts(
        plural(n, "1 task needs attention", `${n} tasks need attention`),
        plural(n, "1 task is overdue", `${n} tasks are overdue`),
        "Overdue work may affect upcoming milestones.",
        "View Tasks",
        "Due now",
      );
    },
  },
  tasks_blocked: {
    tier: 1,
    category: "tasks",
    texts: ({ count }) => {
      const n = count ?? 1;
      return texts(
        plural(n, `${n} blocked task`, `${n} blocked tasks`),
        plural(n, `${n} task is blocked`, `${n} tasks are blocked`),
        "Clearing blockers often unlocks downstream work.",
        "View Tasks",
        "Blocked",
      );
    },
  },
  progress_due: {
    tier: 2,
    category: "insights",
    texts: ({ count }) =>
      texts(
        "Progress review recommended",
        count === null
          ? "Progress needs a review"
          : plural(count, `${count} progress update to review`, `${count} progress updates to review`),
        "Recent delivery changes may affect status or blockers.",
        "Review Progress",
        "Needs review",
      ),
  },
  news_due: {
    tier: 2,
    category: "insights",
    texts: ({ days }) =>
      texts(
        "News feed check-in due",
        days === null ? "News scan due" : `News scan due · ${dayLabel(days)}`,
        "Fresh external signals may affect this project.",
        "Open News Feed",
        days === null ? "Due now" : dayLabel(days),
      ),
  },
  trends_ready: {
    tier: 2,
    category: "insights",
    texts: ({ count }) => {
      const n = count ?? 1;
      const title = plural(n, `${n} trend update ready`, `${n} trend updates ready`);
      return texts(title, title, "Fresh analysis may shift priorities or timing.", "Open Trends", "Ready");
    },
  },
  recommendations_ready: {
    tier: 2,
    category: "insights",
    texts: ({ count }) => {
      const n = count ?? 1;
      const title = plural(n, `${n} recommendation ready`, `${n} recommendations ready`);
      return texts(title, title, "Fresh guidance across strategy, tasks, and docs.", "Open Recommendations", "Ready");
    },
  },
  kb_empty: {
    tier: 3,
    category: "setup",
    texts: () =>
      texts(
        "Improve project guidance",
        "No docs yet",
        "Add documents or notes to improve recommendations.",
        "Add Documents",
        "Needs docs",
      ),
  },
  planning_missing: {
    tier: 3,
    category: "setup",
    texts: () =>
      texts(
        "Create a strategy narrative",
        "Strategy not set up",
        "Add a framework like SCQA or OPORD to capture intent.",
        "Open Planning",
        "Setup",
      ),
  },
  artifacts_missing: {
    tier: 3,
    category: "setup",
    texts: () =>
      texts(
        "Add an execution artifact",
        "No execution artifacts",
        "Add a Kanban board or Gantt so progress is visible.",
        "Open Actions",
        "Setup",
      ),
  },
  project_setup: {
    tier: 3,
    category: "setup",
    texts: () =>
      texts(
        "Add a project description",
        "Project description missing",
        "A short description keeps AI context and search aligned.",
        "Open Planning",
        "Setup",
      ),
  },
  planning_stale: {
    tier: 4,
    category: "setup",
    texts: ({ headline }) =>
      texts(
        "Review strategy narrative",
        headline ?? "Strategy may be stale",
        "Review assumptions, risks, and next steps so execution stays credible.",
        "Open Strategy",
        "Review",
      ),
  },
  insights_stale: {
    tier: 4,
    category: "insights",
    texts: ({ headline }) =>
      texts(
        headline ?? "Refresh insights",
        headline ?? "Insights may be stale",
        "Refreshing helps catch drift between strategy and execution.",
        "Open Insights",
        "Review",
      ),
  },
  project_stale: {
    tier: 4,
    category: "setup",
    texts: ({ days }) =>
      texts(
        "Project inactive",
        days === null ? "Project inactive" : `Inactive for ${dayLabel(days)}`,
        "Drop a quick update or close out next steps.",
        "Open Project",
        "Review",
      ),
  },
  tasks_due_soon: {
    tier: 4,
    category: "tasks",
    texts: ({ count }) => {
      const n = count ?? 1;
      return texts(
        plural(n, `${n} task due soon`, `${n} tasks due soon`),
        `${n} due soon`,
        "Plan reviews and check-ins before deadlines slip.",
        "View Tasks",
        "Due now",
      );
    },
  },
  update_available: {
    tier: 5,
    category: "system",
    texts: () =>
      texts(
        "Update available",
        "Update available",
        "A newer version of Tavorin is ready to install.",
        "Open About",
        "New",
      ),
  },
  opportunity: {
    tier: 5,
    category: "tip",
    texts: ({ headline }) => texts(headline ?? "Tip", headline ?? "Tip", "", "Open", "Tip"),
  },
  caught_up: {
    tier: 99,
    category: "insights",
    texts: () =>
      texts(
        "You are caught up",
        "You're all caught up",
        "Nothing needs attention right now.",
        "Ask What to Focus On",
        "All clear",
      ),
  },
};

export function kindDefinition(kind: NotificationKind): KindDefinition {
  const definition = Object.hasOwn(definitions, kind) ? definitions[kind] : undefined;
  if (!definition) throw new Error(`Unhandled notification kind: ${String(kind)}`);
  return definition;
}

export function kindTier(kind: NotificationKind): number {
  return kindDefinition(kind).tier;
}

// Tiers 1 and 2 call for the user's attention; the caught-up card never does.
export function isAttentionKind(kind: NotificationKind): boolean {
  return kind !== "caught_up" && kindTier(kind) <= 2;
}
