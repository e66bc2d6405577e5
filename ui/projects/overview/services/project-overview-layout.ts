// A project's overview dashboard: the ten card templates, the default layout,
// the three presets and the per-project storage under
// "tavorin-project-overview-dashboard-layout:" + the project id. A stored empty
// list is an empty dashboard (a project created in the sidebar starts so); no
// value, unreadable text or a list of which no stack survives gives the default.
import {
  createDashboardCardId,
  createDashboardStackId,
  normalizeDashboardLayout,
  readDashboardLayout,
  writeDashboardLayout,
  type DashboardLayoutConfig,
  type DashboardSizeLimits,
  type DashboardStack,
  type DashboardTemplate,
} from "../../../components/dashboard";
import { removeStored, storageKeys } from "../../../data";

export const projectOverviewLayoutKeyPrefix = storageKeys.projectOverviewLayoutPrefix;
export const projectOverviewLayoutKey = storageKeys.projectOverviewLayout;

export const projectOverviewSizeLimits: DashboardSizeLimits = {
  defaultColumnSpan: 6,
  defaultRowSpan: 11,
  minColumnSpan: 4,
  maxColumnSpan: 12,
  minRowSpan: 8,
  maxRowSpan: 24,
};

export const projectCardTemplates = [
  {
    templateId: "project_setup",
    title: "Project setup",
    description: "Check off the basics so this workspace stays easy to navigate.",
  },
  {
    templateId: "recent_activity",
    title: "Recent activity",
    description: "Latest opens and edits recorded for this project in this browser.",
  },
  {
    templateId: "stats",
    title: "Stats",
    description: "A quick snapshot of how much strategy, knowledge, and artifact structure this project has.",
  },
  {
    templateId: "planning",
    title: "Strategy",
    description: "Cycle through the strategy and framing frameworks guiding this project.",
  },
  {
    templateId: "knowledge",
    title: "Knowledge Base",
    description: "Collect documents, notes, and meeting context that the project can reuse.",
  },
  {
    templateId: "actions",
    title: "Artifacts",
    description: "Track boards, registers, and delivery artifacts that turn plans into visible work.",
  },
  {
    templateId: "work_items",
    title: "Work Items",
    description: "Browse tasks and risks, then sort them by precedence, status, or alphabetically.",
  },
  { templateId: "trends", title: "Trends", description: "Shows the most recent trend graph fetched in Insights." },
  {
    templateId: "analysis",
    title: "Analysis",
    description: "A random summary pulled from a knowledge document, artifact, or project chat query.",
  },
  {
    templateId: "insights",
    title: "Insights",
    description: "Use Insights recommendations to connect strategy, knowledge, artifacts, and outside signals.",
  },
] as const satisfies readonly DashboardTemplate[];

export type ProjectCardTemplateId = (typeof projectCardTemplates)[number]["templateId"];

const templateIds = new Set<string>(projectCardTemplates.map((template) => template.templateId));
export const isProjectCardTemplate = (templateId: string): templateId is ProjectCardTemplateId =>
  templateIds.has(templateId);

export const projectCardTemplate = (templateId: string): DashboardTemplate =>
  projectCardTemplates.find((template) => template.templateId === templateId) ?? {
    templateId,
    title: templateId,
    description: "",
  };

const idConfig = {
  stackIdPrefix: "project-overview-stack",
  cardIdPrefix: "project-overview-card",
  cardIdSeparator: "_",
};

export const newProjectCard = (templateId: ProjectCardTemplateId) => ({
  id: createDashboardCardId(idConfig, templateId),
  templateId,
});

export function newProjectStack(
  templateIds: readonly ProjectCardTemplateId[],
  columnSpan = projectOverviewSizeLimits.defaultColumnSpan,
  rowSpan = projectOverviewSizeLimits.defaultRowSpan,
  id = createDashboardStackId(idConfig),
): DashboardStack {
  return { id, columnSpan, rowSpan, cards: templateIds.map(newProjectCard) };
}

const defaultStacks: [ProjectCardTemplateId, number, number, string][] = [
  ["project_setup", 7, 12, "setup"],
  ["recent_activity", 5, 12, "recent-activity"],
  ["planning", 6, 11, "planning"],
  ["knowledge", 6, 11, "knowledge"],
  ["actions", 6, 11, "actions"],
  ["work_items", 6, 11, "work-items"],
  ["trends", 6, 13, "trends"],
  ["analysis", 6, 11, "analysis"],
  ["insights", 6, 11, "insights"],
];

export const defaultProjectOverviewLayout = (): DashboardStack[] =>
  defaultStacks.map(([templateId, columns, rows, name]) =>
    newProjectStack([templateId], columns, rows, `project-overview-stack-${name}`),
  );

export const projectOverviewPresets = [
  {
    id: "starter",
    title: "Starter",
    description: "Add one Project setup card with guided next steps, then build outward at your own pace.",
  },
  {
    id: "compact",
    title: "Compact",
    description:
      "Create a focused overview with rotating strategy, knowledge, artifact, and Insights content beside activity and stats.",
  },
  {
    id: "blanket",
    title: "Blanket",
    description:
      "Add every project dashboard card now so the whole strategy, knowledge, artifact, and Insights surface is visible.",
  },
] as const;

export type ProjectOverviewPreset = (typeof projectOverviewPresets)[number]["id"];

export function projectOverviewPreset(preset: ProjectOverviewPreset): DashboardStack[] {
  if (preset === "starter") return [newProjectStack(["project_setup"], 12, 12, "project-overview-stack-setup")];
  if (preset === "compact") {
    return [
      newProjectStack(
        ["planning", "knowledge", "actions", "insights", "work_items"],
        7,
        12,
        "project-overview-stack-compact-main",
      ),
      newProjectStack(["recent_activity", "stats"], 5, 12, "project-overview-stack-compact-side"),
    ];
  }
  return projectCardTemplates.map(({ templateId }) =>
    newProjectStack([templateId], templateId === "recent_activity" ? 5 : 6, templateId === "trends" ? 13 : 11),
  );
}

const logPrefix = "[project overview dashboard]";

export function projectOverviewConfig(projectId: string): DashboardLayoutConfig {
  return {
    ...idConfig,
    storageKey: projectOverviewLayoutKey(projectId),
    sizeLimits: projectOverviewSizeLimits,
    keepsEmptyLayout: true,
    isValidTemplate: isProjectCardTemplate,
    defaultLayout: defaultProjectOverviewLayout,
    onStorageError: (error) => console.warn(logPrefix, error),
  };
}

export const normalizeProjectOverviewLayout = (projectId: string, value: unknown) =>
  normalizeDashboardLayout(value, projectOverviewConfig(projectId));

export function readProjectOverviewLayout(projectId: string): DashboardStack[] {
  return readDashboardLayout(projectOverviewConfig(projectId));
}

export function writeProjectOverviewLayout(projectId: string, layout: readonly DashboardStack[]): void {
  writeDashboardLayout(projectOverviewConfig(projectId), layout);
}

export function removeProjectOverviewLayout(projectId: string): void {
  if (!removeStored(projectOverviewLayoutKey(projectId))) console.warn(logPrefix, "could not remove the stored layout");
}
