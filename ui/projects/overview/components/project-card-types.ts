// What every overview card is given: its catalogue title and description, the
// project's data, navigation and the opener of the edit dialog.
import type { ShellNavigate } from "../../../routing";
import type { ProjectOverviewData } from "../hooks/use-project-overview-data";

export interface ProjectCardProps {
  title: string;
  description: string;
  data: ProjectOverviewData;
  navigate: ShellNavigate;
  mounted: boolean;
  onEditProject(): void;
}
