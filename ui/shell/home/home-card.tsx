// Draws one card of a home stack by its template id. A card whose content is
// not available for the workspace yet says so under its catalogue title.
import type { ReactNode } from "react";
import { CardHead } from "./home-card-parts";
import type { HomeCardProps } from "./home-card-types";
import { homeTemplate } from "./home-dashboard-layout";
import { NewsSpotlightCard, RecentActivityCard, RecentChatsCard } from "./home-feed-cards";
import { MomentumCard, ProjectActivityCard, ProjectsOverviewCard, RecentProjectsCard } from "./home-project-cards";
import {
  AttentionQueueCard,
  CompletedCard,
  OpenTasksCard,
  PriorityTasksCard,
  ProgressSnapshotCard,
} from "./home-task-cards";

type CardProps = Omit<HomeCardProps, "title" | "description">;

const cards: Record<string, (props: HomeCardProps) => ReactNode> = {
  recent_activity: RecentActivityCard,
  "highlight:progress-snapshot": ProgressSnapshotCard,
  "highlight:attention-queue": AttentionQueueCard,
  "highlight:momentum": MomentumCard,
  "highlight:recent-projects": RecentProjectsCard,
  "highlight:project-activity": ProjectActivityCard,
  "highlight:priority-tasks": PriorityTasksCard,
  "highlight:projects-overview": ProjectsOverviewCard,
  "highlight:open-tasks-overview": OpenTasksCard,
  "highlight:completed-overview": CompletedCard,
  "highlight:recent-chats": RecentChatsCard,
  "highlight:news-spotlight": NewsSpotlightCard,
};

function available(templateId: string, props: CardProps): boolean {
  if (templateId === "highlight:project-activity") return props.data.projects.length >= 2;
  if (templateId === "highlight:priority-tasks") return props.data.tasks.length > 0;
  return true;
}

export function HomeCard({ templateId, ...props }: CardProps & { templateId: string }) {
  const template = homeTemplate(templateId);
  const Card = cards[templateId];
  return (
    <article aria-label={template.title} className="flex min-h-0 flex-1 flex-col overflow-y-auto p-4">
      {Card && available(templateId, props) ? (
        <Card {...props} title={template.title} description={template.description} />
      ) : (
        <div className="space-y-2">
          <CardHead title={template.title} description={template.description} />
          <p className="text-sm text-fg-muted">This card is not available for the current workspace state yet.</p>
        </div>
      )}
    </article>
  );
}
