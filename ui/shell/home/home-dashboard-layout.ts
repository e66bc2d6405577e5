// The home page's dashboard: its card catalogue, the default layout, and the
// two older stored shapes it still reads (stack descriptors, and the previous
// default, which gives way to the current one). Stored in local storage under
// "tavorin-home-dashboard-layout".
import {
  clampColumnSpan,
  clampRowSpan,
  createDashboardCardId,
  normalizeDashboardLayout,
  readDashboardLayout,
  readSpan,
  writeDashboardLayout,
  type DashboardLayoutConfig,
  type DashboardStack,
  type DashboardTemplate,
} from "../../components/dashboard";
import { storageKeys } from "../../data";

export const homeDashboardStorageKey = storageKeys.homeDashboardLayout;
export const highlightsStackId = "home-dashboard-stack-highlights";
export const recentActivityStackId = "home-dashboard-stack-recent-activity";

export const highlightIds = [
  "progress-snapshot",
  "attention-queue",
  "momentum",
  "recent-projects",
  "project-activity",
  "priority-tasks",
  "projects-overview",
  "open-tasks-overview",
  "completed-overview",
  "recent-chats",
  "news-spotlight",
] as const;
export type HighlightId = (typeof highlightIds)[number];

export const homeCardCatalogue: readonly DashboardTemplate[] = [
  {
    templateId: "recent_activity",
    title: "Recent activity",
    description: "Latest opens and edits recorded in this browser.",
  },
  {
    templateId: "highlight:progress-snapshot",
    title: "Progress snapshot",
    description: "A quick read on active work, completion, blockers, and due dates.",
  },
  {
    templateId: "highlight:attention-queue",
    title: "Attention queue",
    description: "Overdue, due-soon, blocked, and stale work that needs a look.",
  },
  {
    templateId: "highlight:momentum",
    title: "Momentum",
    description: "Project movement by recent activity and completion progress.",
  },
  {
    templateId: "highlight:recent-projects",
    title: "Recent projects",
    description: "Sorted by last update. Open a workspace to keep working.",
  },
  {
    templateId: "highlight:project-activity",
    title: "Project activity",
    description: "See where you have been most active across projects.",
  },
  { templateId: "highlight:priority-tasks", title: "Priorities", description: "Open work sorted by priority." },
  {
    templateId: "highlight:projects-overview",
    title: "Projects",
    description: "Status mix across every workspace project.",
  },
  {
    templateId: "highlight:open-tasks-overview",
    title: "Open tasks",
    description: "What still needs attention across active work.",
  },
  {
    templateId: "highlight:completed-overview",
    title: "Completed",
    description: "Progress made across all tracked tasks.",
  },
  {
    templateId: "highlight:recent-chats",
    title: "Recent chats",
    description: "Jump back into your latest assistant conversations.",
  },
  {
    templateId: "highlight:news-spotlight",
    title: "News spotlight",
    description: "A recent article pulled from your saved RSS feeds.",
  },
];

const templateIds = new Set(homeCardCatalogue.map((template) => template.templateId));

export const homeTemplate = (templateId: string): DashboardTemplate =>
  homeCardCatalogue.find((template) => template.templateId === templateId) ?? {
    templateId,
    title: templateId,
    description: "",
  };

const defaultHighlights: HighlightId[] = [
  "progress-snapshot",
  "attention-queue",
  "momentum",
  "completed-overview",
  "open-tasks-overview",
  "project-activity",
  "recent-projects",
];
const retiredHighlights: HighlightId[] = [
  "recent-projects",
  "project-activity",
  "priority-tasks",
  "projects-overview",
  "open-tasks-overview",
  "completed-overview",
  "recent-chats",
  "news-spotlight",
];

const cardIdConfig = { cardIdPrefix: "home-dashboard-card" };
const highlightCards = (ids: readonly HighlightId[]) =>
  ids.map((id) => ({ id: createDashboardCardId(cardIdConfig, `highlight:${id}`), templateId: `highlight:${id}` }));

const highlightsStack = (id = highlightsStackId, columnSpan = 7, rowSpan = 12): DashboardStack => ({
  id,
  columnSpan,
  rowSpan,
  cards: highlightCards(defaultHighlights),
});
const recentActivityStack = (id = recentActivityStackId, columnSpan = 5, rowSpan = 12): DashboardStack => ({
  id,
  columnSpan,
  rowSpan,
  cards: [{ id: createDashboardCardId(cardIdConfig, "recent_activity"), templateId: "recent_activity" }],
});

// Built once per page load, so the default's card ids stay put until a reload.
let defaultLayout: DashboardStack[] | null = null;
const homeDefaultLayout = () => {
  defaultLayout ??= [highlightsStack(), recentActivityStack()];
  return defaultLayout.map((stack) => ({ ...stack, cards: [...stack.cards] }));
};

function readLegacy(descriptors: readonly Record<string, unknown>[]): DashboardStack[] {
  const idOr = (value: unknown, fallback: string) => (typeof value === "string" && value.trim() ? value : fallback);
  return descriptors.flatMap((descriptor) => {
    const span = (fallbackColumns: number) =>
      [
        readSpan(descriptor.columnSpan, fallbackColumns, clampColumnSpan),
        readSpan(descriptor.rowSpan, 12, clampRowSpan),
      ] as const;
    if (descriptor.type === "highlights") return [highlightsStack(idOr(descriptor.id, highlightsStackId), ...span(7))];
    if (descriptor.type === "recent_activity")
      return [recentActivityStack(idOr(descriptor.id, recentActivityStackId), ...span(5))];
    return [];
  });
}

function isRetiredDefault(layout: readonly DashboardStack[]): boolean {
  const [highlights, recent] = layout;
  return (
    layout.length === 2 &&
    highlights!.id === highlightsStackId &&
    highlights!.columnSpan === 7 &&
    highlights!.rowSpan === 12 &&
    highlights!.cards.map((card) => card.templateId).join() ===
      retiredHighlights.map((id) => `highlight:${id}`).join() &&
    recent!.id === recentActivityStackId &&
    recent!.columnSpan === 5 &&
    recent!.rowSpan === 12 &&
    recent!.cards.length === 1 &&
    recent!.cards[0]!.templateId === "recent_activity"
  );
}

export const homeDashboardConfig: DashboardLayoutConfig = {
  storageKey: homeDashboardStorageKey,
  stackIdPrefix: "home-dashboard-stack",
  cardIdPrefix: "home-dashboard-card",
  isValidTemplate: (templateId) => templateIds.has(templateId),
  defaultLayout: homeDefaultLayout,
  readLegacy,
  isRetiredDefault,
};

export const normalizeHomeDashboardLayout = (value: unknown) => normalizeDashboardLayout(value, homeDashboardConfig);
export const readHomeDashboardLayout = () => readDashboardLayout(homeDashboardConfig);
export const writeHomeDashboardLayout = (layout: readonly DashboardStack[]) =>
  writeDashboardLayout(homeDashboardConfig, layout);
