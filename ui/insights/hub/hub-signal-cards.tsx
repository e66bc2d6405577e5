// The hub's cards that look outward: Opportunities from the projects' stored
// AI suggestions and Signals from their retained articles. Pins and
// dismissals of signals last while the page is open.
import { useState } from "react";
import { Button } from "../../components";
import { newsArticleRouteId, openNewsArticle, openProjectOverview, useShellNavigate } from "../../routing";
import { HubCardFrame } from "./hub-card-frame";
import { relativeTime, type Opportunity } from "./hub-model";
import type { HubArticle } from "./use-hub-data";

export function OpportunitiesCard({ items }: { items: readonly Opportunity[] }) {
  const navigate = useShellNavigate();
  return (
    <HubCardFrame
      eyebrow="Opportunities"
      title="Smart suggestions for your work"
      subtitle="Ways to move faster"
      empty={
        items.length
          ? null
          : {
              title: "No suggestions yet",
              description: "Generate AI recommendations inside a project to see ideas surface here.",
            }
      }
    >
      <ul className="flex flex-col gap-2">
        {items.map((item) => (
          <li
            key={`${item.projectId}:${item.title}`}
            aria-label={item.title}
            className="flex flex-col gap-1 rounded-lg border border-line p-3"
          >
            <span className="font-medium">{item.title}</span>
            <span className="text-xs text-fg-subtle">
              {item.category} · {item.projectName}
            </span>
            <span className="text-sm text-fg-muted">Why it matters: {item.detail}</span>
            <span className="text-xs text-fg-subtle">Expected outcome: reduce delivery friction this cycle.</span>
            <div className="flex gap-1">
              <Button variant="secondary" onClick={() => openProjectOverview(navigate, item.projectId)}>
                Apply now
              </Button>
              <Button variant="ghost" onClick={() => openProjectOverview(navigate, item.projectId)}>
                Open project
              </Button>
            </div>
          </li>
        ))}
      </ul>
    </HubCardFrame>
  );
}

const signalCount = 4;
const publishedTime = (article: HubArticle) => (article.publishedAt ? new Date(article.publishedAt).getTime() || 0 : 0);
const signalKey = (article: HubArticle) => `${article.projectId}:${article.feedUrl}:${article.id}`;

export function SignalsCard({ articles, now }: { articles: readonly HubArticle[]; now: Date }) {
  const navigate = useShellNavigate();
  const [pinned, setPinned] = useState<ReadonlySet<string>>(new Set());
  const [dismissed, setDismissed] = useState<ReadonlySet<string>>(new Set());
  const shown = articles
    .filter((article) => !dismissed.has(signalKey(article)))
    .sort((a, b) => publishedTime(b) - publishedTime(a))
    .slice(0, signalCount);
  return (
    <HubCardFrame
      eyebrow="Signals"
      title="External movement to know about"
      subtitle="What changed around you"
      empty={
        shown.length
          ? null
          : {
              title: "No signals captured yet",
              description: "Add news sources to your projects, then refresh to start tracking outside movement.",
            }
      }
    >
      <ul className="flex flex-col gap-2">
        {shown.map((article) => {
          const key = signalKey(article);
          return (
            <li key={key} aria-label={article.title} className="flex flex-col gap-1 rounded-lg border border-line p-3">
              <button
                type="button"
                className="text-left font-medium text-accent hover:underline"
                onClick={() =>
                  openNewsArticle(navigate, article.projectId, {
                    articleId: newsArticleRouteId(article),
                    url: article.link,
                    title: article.title,
                    ...(article.feedTitle ? { feedTitle: article.feedTitle } : {}),
                    ...(article.publishedAt ? { publishedAt: article.publishedAt } : {}),
                  })
                }
              >
                {article.title}
              </button>
              <span className="text-xs text-fg-subtle">
                {[article.feedTitle, article.projectName, relativeTime(article.publishedAt, now)]
                  .filter(Boolean)
                  .join(" · ")}
              </span>
              <span className="text-sm text-fg-muted">
                Why it matters: external signal that may shift project assumptions.
              </span>
              <span className="text-xs text-fg-subtle">
                Expected outcome: faster triage of relevant market movement.
              </span>
              <div className="flex gap-1">
                <Button
                  variant="secondary"
                  disabled={pinned.has(key)}
                  onClick={() => setPinned((keys) => new Set(keys).add(key))}
                >
                  {pinned.has(key) ? "Pinned" : "Pin signal"}
                </Button>
                <Button variant="ghost" onClick={() => setDismissed((keys) => new Set(keys).add(key))}>
                  Dismiss
                </Button>
              </div>
            </li>
          );
        })}
      </ul>
    </HubCardFrame>
  );
}
