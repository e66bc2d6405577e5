// The home cards fed from outside the task lists: recent chats, the news
// spotlight and recent activity. Feed-supplied titles, summaries and authors
// are shown as text, never as markup.
import { useEffect, useMemo, useState } from "react";
import { ChevronLeft, ChevronRight, Pause, Play } from "lucide-react";
import { formatShortDate } from "../../data";
import { ActivityList } from "../../components";
import { openNewsArticle } from "../../routing/project-navigation";
import { newsArticleRouteId } from "../../routing";
import { Badge, CardHead, EmptyText, ProjectBadge, RowLink } from "./home-card-parts";
import type { HomeCardProps } from "./home-card-types";
import { toChatPreviewText } from "./chat-preview";
import { pickNewsSpotlightArticle } from "./news-spotlight";

const roleNames: Record<string, string> = { assistant: "Assistant", user: "You" };
const spotlightStepMs = 5000;

export function RecentChatsCard(props: HomeCardProps) {
  const { threads, projectMap } = props.data;
  const recent = [...threads]
    .sort((left, right) => (Date.parse(right.updatedAt) || 0) - (Date.parse(left.updatedAt) || 0))
    .slice(0, 3);
  return (
    <div className="space-y-3">
      <CardHead title={props.title} description={props.description} />
      {recent.length === 0 ? (
        <EmptyText>Start a chat and your three most recent conversations will show up here.</EmptyText>
      ) : (
        <ul className="space-y-1">
          {recent.map((thread) => {
            const projectId = thread.projectContextProjectId ?? thread.initialProjectContextProjectId;
            const project = projectId ? projectMap.get(projectId) : undefined;
            const newest = [...thread.messages].reverse();
            const preview = newest.find((message) => message.role === "assistant") ?? newest[0];
            return (
              <li key={thread.id}>
                <RowLink href={`/assistant/${thread.id}`} onOpen={() => props.navigate(`/assistant/${thread.id}`)}>
                  <span className="min-w-0 flex-1 space-y-0.5">
                    <span className="flex items-center gap-2">
                      <span className="truncate text-sm font-medium text-fg">{thread.title || "Untitled chat"}</span>
                      {project && <Badge>{project.name}</Badge>}
                      <span className="ml-auto shrink-0 text-[11px] text-fg-subtle">
                        {formatShortDate(thread.updatedAt)}
                      </span>
                    </span>
                    <span className="block truncate text-xs text-fg-muted">
                      {`${preview ? (roleNames[preview.role] ?? "Chat") : "Chat"}: ${toChatPreviewText(preview?.content ?? "")}`}
                    </span>
                    <span className="block text-[11px] text-fg-subtle">
                      {[`${thread.messages.length} messages`, projectId ? "Project context" : ""]
                        .filter(Boolean)
                        .join(" · ")}
                    </span>
                  </span>
                </RowLink>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}

export function NewsSpotlightCard(props: HomeCardProps) {
  const { newsCandidates: candidates, newsLoading, hasNewsFeeds, settings } = props.data;
  const percent = settings.newsSpotlightNonKeywordPercent;
  const [step, setStep] = useState(0);
  const [paused, setPaused] = useState(false);
  const identity = useMemo(
    () => `${candidates.map((candidate) => `${candidate.project.id}/${candidate.article.id}`).join(",")}|${percent}`,
    [candidates, percent],
  );
  useEffect(() => {
    setStep(0);
    setPaused(false);
  }, [identity]);
  useEffect(() => {
    if (candidates.length < 2 || paused) return;
    const timer = setInterval(() => setStep((current) => current + 1), spotlightStepMs);
    return () => clearInterval(timer);
  }, [candidates.length, paused, identity]);
  const chosen = pickNewsSpotlightArticle(candidates, step, percent);
  const description =
    "A recent article pulled from your saved RSS feeds, preferring keyword matches without excluding broader project-relevant news.";
  if (!chosen) {
    const text =
      newsLoading && hasNewsFeeds
        ? "Loading RSS articles from your saved project feeds..."
        : hasNewsFeeds
          ? "Saved feeds are configured, but no spotlight-ready articles are available yet. Refresh the project feeds or wait for new items to arrive."
          : "Save one or more RSS feeds to any project and Home will automatically pull them into News spotlight.";
    return (
      <div className="space-y-3">
        <CardHead title={props.title} description={props.description} />
        <EmptyText>{text}</EmptyText>
      </div>
    );
  }
  const { article, project, keyword } = chosen;
  const place = candidates.indexOf(chosen) + 1;
  const open = () =>
    openNewsArticle(props.navigate, project.id, {
      articleId: newsArticleRouteId(article),
      url: article.link,
      title: article.title,
      feedTitle: article.feedTitle,
      publishedAt: article.publishedAt ?? undefined,
    });
  const control = "rounded-md p-1 text-fg-subtle hover:bg-surface-muted hover:text-fg";
  return (
    <div className="space-y-3">
      <CardHead title={props.title} description={description} />
      <div className="flex items-center gap-2">
        <ProjectBadge project={project} />
        <span className="text-xs text-fg-muted">{project.name}</span>
        {keyword && <Badge tone="good">{keyword}</Badge>}
      </div>
      <RowLink href={`/projects/${project.id}/news/article`} onOpen={open} className="block px-0">
        <span className="block text-sm font-semibold text-fg">{article.title}</span>
        <span className="block text-xs text-fg-muted">
          {article.summary || "Open this article to read more from the news feed."}
        </span>
      </RowLink>
      <p className="text-[11px] text-fg-subtle">
        {[
          article.feedTitle,
          article.publishedAt ? formatShortDate(article.publishedAt) : "",
          article.author ? `By ${article.author}` : "",
        ]
          .filter(Boolean)
          .join(" · ")}
      </p>
      {candidates.length > 1 && (
        <div className="flex items-center gap-1">
          <span className="flex-1 text-[11px] text-fg-subtle">{`${place} of ${candidates.length} · rotates every 5 seconds`}</span>
          <button
            type="button"
            aria-label="Previous article"
            className={control}
            onClick={() => setStep(step === 0 ? candidates.length - 1 : step - 1)}
          >
            <ChevronLeft className="size-3.5" aria-hidden />
          </button>
          <button
            type="button"
            aria-label={paused ? "Resume spotlight" : "Pause spotlight"}
            className={control}
            onClick={() => setPaused(!paused)}
          >
            {paused ? <Play className="size-3.5" aria-hidden /> : <Pause className="size-3.5" aria-hidden />}
          </button>
          <button type="button" aria-label="Next article" className={control} onClick={() => setStep(step + 1)}>
            <ChevronRight className="size-3.5" aria-hidden />
          </button>
        </div>
      )}
    </div>
  );
}

export function RecentActivityCard(props: HomeCardProps) {
  const entries = props.data.history.slice(0, 8);
  const openHistory = () => props.navigate("/history");
  return (
    <div className="space-y-3">
      <CardHead title={props.title} description={props.description} />
      {!props.loaded ? (
        <EmptyText>Loading activity…</EmptyText>
      ) : entries.length === 0 ? (
        <EmptyText>Move between projects, notes, and tasks to build a timeline here.</EmptyText>
      ) : (
        <ActivityList entries={entries} />
      )}
      <a
        href="/history"
        className="inline-block text-xs font-medium text-accent hover:underline"
        onClick={(event) => {
          event.preventDefault();
          openHistory();
        }}
      >
        Full history
      </a>
    </div>
  );
}
