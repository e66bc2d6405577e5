// Where the Gantt chart view plugs into the actions pages. Until a chart view
// is registered here, the "Add artifact" dialog does not offer Gantt charts and
// a stored Gantt artifact shows its tasks as a list.
import type { ComponentType } from "react";
import type { ActionItem } from "../../services/artifacts";

export interface GanttViewProps {
  actionItem: ActionItem;
  projectId: string;
  hideHeader?: boolean;
  zoomLevel?: number;
}

export const GanttArtifactView: ComponentType<GanttViewProps> | null = null;
