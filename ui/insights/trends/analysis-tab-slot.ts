// The Analysis tab of the Trends & Analysis panel. The panel shows its switch
// only when a tab is set here; `unreadCount` labels the switch "Analysis (n)".
import type { ComponentType } from "react";
import type { Project } from "../../data";

export interface AnalysisTab {
  component: ComponentType<{ project: Project }>;
  unreadCount?: (project: Project) => number;
}

export const analysisTab: AnalysisTab | null = null;
