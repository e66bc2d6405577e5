// What every home card is given: the page's data, navigation, the flagged
// projects with the window text, and the opener of the needs-attention dialog.
import type { ShellNavigate } from "../../routing";
import type { ProjectActivitySummary } from "./project-activity";
import type { HomeData } from "./use-home-data";

export interface HomeCardProps {
  title: string;
  description: string;
  data: HomeData;
  navigate: ShellNavigate;
  flagged: ProjectActivitySummary[];
  flaggedIds: ReadonlySet<string>;
  windowText: string;
  openAttention(summary: ProjectActivitySummary): void;
  loaded: boolean;
}
