// The dashboard of card stacks shared by the home page and a project's overview.
export * from "./dashboard-layout";
export * from "./use-dashboard-layout";
export { DashboardGrid, type DashboardGridProps } from "./dashboard-grid";
export { CardCarousel, type CardCarouselProps } from "./card-carousel";
export * from "./dashboard-dialogs";
export { dashboardRowHeight, resizedSpans, type ResizeHandle } from "./use-stack-resize";
