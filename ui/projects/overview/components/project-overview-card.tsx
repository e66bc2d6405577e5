// Draws one card of an overview stack by its template id.
import type { ReactNode } from "react";
import { projectCardTemplate, type ProjectCardTemplateId } from "../services/project-overview-layout";
import { ArtifactsCard, KnowledgeCard, StrategyCard } from "./content-cards";
import type { ProjectCardProps } from "./project-card-types";
import { ProjectSetupCard, RecentActivityCard, StatsCard } from "./summary-cards";
import { AnalysisCard, InsightsCard, TrendsCard, WorkItemsCard } from "./work-signal-cards";

const cards: Record<ProjectCardTemplateId, (props: ProjectCardProps) => ReactNode> = {
  project_setup: ProjectSetupCard,
  recent_activity: RecentActivityCard,
  stats: StatsCard,
  planning: StrategyCard,
  knowledge: KnowledgeCard,
  actions: ArtifactsCard,
  work_items: WorkItemsCard,
  trends: TrendsCard,
  analysis: AnalysisCard,
  insights: InsightsCard,
};

export function ProjectOverviewCard({
  templateId,
  ...props
}: Omit<ProjectCardProps, "title" | "description"> & { templateId: string }) {
  const template = projectCardTemplate(templateId);
  const Card = cards[templateId as ProjectCardTemplateId];
  return (
    <article aria-label={template.title} className="flex min-h-0 flex-1 flex-col overflow-y-auto p-4">
      {Card && <Card {...props} title={template.title} description={template.description} />}
    </article>
  );
}
