// Projects and planning: the framework model and templates, the framework and
// SCQA services with saved versions, the planning narratives and the strategy
// brief record; work items (tasks and risks), their artifacts and the task
// service.
export * from "./services/framework-names";
export * from "./services/framework-order";
export * from "./services/framework-service";
export * from "./services/framework-versions";
export * from "./services/legacy-opord-keys";
export * from "./services/planning-cleanup";
export * from "./services/planning-narratives";
export * from "./services/scqa-narrative";
export * from "./services/scqa-service";
export * from "./services/strategy-workspace";
export * from "./services/swot-quadrants";
export * from "./services/version-labels";
export * from "./services/artifacts";
export * from "./services/kanban-columns";
export * from "./services/progress-review-state";
export * from "./services/risk-likelihood";
export * from "./services/risk-model";
export * from "./services/sort-order";
export * from "./services/task-service";
export * from "./services/work-item-metadata";
export * from "./hooks/framework-queries";
export * from "./hooks/task-mutations";
export * from "./hooks/use-tasks";
export * from "./hooks/use-frameworks";
export type * from "./types/planning";
export * from "./services/gantt-calendar";
export * from "./services/gantt-range";
export * from "./services/gantt-axis";
export * from "./services/gantt-bands";
export * from "./services/gantt-rows";
export * from "./services/gantt-badges";
export * from "./services/work-item-generation-parser";
export * from "./services/work-item-generation-prompts";
export * from "./services/work-item-generation-items";
export * from "./services/artifact-export";
export * from "./services/work-item-generation";
export * from "./services/project-overview-cleanup";
