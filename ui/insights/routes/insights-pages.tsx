// The Insights section as the route tree shows it: entering a panel records
// the visit in the history.
import { useEffect, useState } from "react";
import { Button, EmptyStateCard, cx } from "../../components";
import { nowIso } from "../../data";
import { insightPanelLabels, useRouteProject } from "../../routing";
import { recordHistoryEvent } from "../../stores";
import { NewsFeedPanel, type NewsFeedView } from "../news-feed/news-feed-panel";
import { ProgressPanel } from "../progress/progress-panel";
import { RecommendationsPanel } from "../recommendations/recommendations-panel";
import { ArticleReader } from "../reader/article-reader";
import { InsightsOverview } from "../overview/insights-overview";
import { TrendsAnalysisPanel } from "../trends/trends-analysis-panel";

const views: Array<[NewsFeedView, string]> = [
  ["feed", "Feed"],
  ["bookmarks", "Bookmarks"],
  ["links", "Links"],
];

interface NewsArticlePageProps {
  projectId: string;
  articleId: string;
  url: string;
  title?: string;
  feedTitle?: string;
  publishedAt?: string;
}

export function NewsArticlePage({ projectId, articleId, ...article }: NewsArticlePageProps) {
  useRouteProject(projectId);
  useEffect(() => {
    recordHistoryEvent({
      action: "accessed",
      entityId: `${projectId}:insights:news-feed:article:${articleId}`,
      entityType: "section",
      projectId,
      timestamp: nowIso(),
      title: `${article.title || "News article"} · News article`,
    });
  }, [projectId, articleId, article.title]);
  if (!article.url) {
    return (
      <EmptyStateCard
        title="Article unavailable"
        description="This article tab is missing its source URL, so the page cannot be rendered."
      />
    );
  }
  return <ArticleReader projectId={projectId} articleId={articleId} {...article} />;
}

export function InsightsOverviewPage({ projectId }: { projectId: string }) {
  const project = useRouteProject(projectId);
  useEffect(() => {
    recordHistoryEvent({
      action: "accessed",
      entityId: `${projectId}:insights`,
      entityType: "section",
      projectId,
      timestamp: nowIso(),
      title: "Insights",
    });
  }, [projectId]);
  return <InsightsOverview project={project} />;
}

export function InsightsSectionPage({ projectId, panel }: { projectId: string; panel: string }) {
  const project = useRouteProject(projectId);
  const [view, setView] = useState<NewsFeedView>("feed");
  const label = insightPanelLabels[panel as keyof typeof insightPanelLabels] ?? panel;
  useEffect(() => {
    recordHistoryEvent({
      action: "accessed",
      entityId: `${projectId}:insights:${panel}`,
      entityType: "section",
      projectId,
      timestamp: nowIso(),
      title: label,
    });
  }, [projectId, panel, label]);

  if (panel === "trends") return <TrendsAnalysisPanel key={projectId} project={project} />;
  if (panel === "progress" || panel === "recommendations") {
    const Panel = panel === "progress" ? ProgressPanel : RecommendationsPanel;
    return (
      <div className="flex flex-col gap-4 p-4">
        <Panel project={project} />
      </div>
    );
  }
  return (
    <div className="flex flex-col gap-4 p-4">
      <header className="flex flex-wrap items-end justify-between gap-3">
        <div>
          <p className="text-xs font-semibold uppercase tracking-wide text-fg-subtle">Insights</p>
          <h1 className="text-2xl font-semibold">{label}</h1>
          <p className="text-sm text-fg-muted">
            This section contains the synthesized project intelligence for this panel.
          </p>
        </div>
        <div role="group" aria-label="News feed view" className="flex gap-1">
          {views.map(([id, name]) => (
            <Button
              key={id}
              variant={view === id ? "primary" : "secondary"}
              aria-pressed={view === id}
              className={cx(view === id && "font-semibold")}
              onClick={() => setView(id)}
            >
              {name}
            </Button>
          ))}
        </div>
      </header>
      <NewsFeedPanel project={project} view={view} />
    </div>
  );
}
