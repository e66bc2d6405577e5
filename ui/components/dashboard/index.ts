// The dashboard of card stacks shared by the home page and a project's overview.
export * from "./dashboard-layout";
export * from "./use-dashboard-layout";
export { DashboardGrid, type DashboardGridProps } from "./dashboard-grid";
export { CardCarousel, type CardCarouselProps } from "./card-carousel";
export * from "./dashboard-dialogs";
export { dashboardRowHeight, resizedSpans, type ResizeHandle } from "./use-stack-resize";
export { StackDashboard, type StackDashboardProps } from "./stack-dashboard";
export {
  dashboardReporter,
  type DashboardEntity,
  type DashboardReporter,
  type DashboardScope,
} from "./dashboard-reports";
