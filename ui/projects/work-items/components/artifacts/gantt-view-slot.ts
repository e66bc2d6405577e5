// Where the Gantt chart view plugs into the actions pages. Without a chart view
// registered here, the "Add artifact" dialog would not offer Gantt charts and a
// stored Gantt artifact would show its tasks as a list.
import type { ComponentType } from "react";
import type { ActionItem } from "../../../../workspace/work-items/artifacts";
import { GanttArtifactView as GanttChartArtifactView } from "../gantt/gantt-artifact-view";

export interface GanttViewProps {
  actionItem: ActionItem;
  projectId: string;
  hideHeader?: boolean;
  zoomLevel?: number;
  onZoomChange?: (zoom: number) => void;
}

export const GanttArtifactView: ComponentType<GanttViewProps> | null = GanttChartArtifactView;
