// The Insights section without a panel: one highlight card per built panel,
// rotating every six seconds until the user picks one, with dots, previous,
// next and pause controls. Each card opens its full panel.
import { useEffect, useMemo, useState, type ComponentType } from "react";
import { useQuery } from "@tanstack/react-query";
import { ChevronLeft, ChevronRight, Newspaper, Pause, Play, TrendingUp } from "lucide-react";
import { Button, Card, TrendsLineChart, cx } from "../../components";
import {
  listSnapshots,
  readKeywordBank,
  trendSeries,
  useNavigationPaneSettings,
  type Project,
  type TrendsSnapshot,
} from "../../data";
import {
  builtInsightPanels,
  insightPanelLabels,
  newsArticleRouteId,
  openInsightPanel,
  openNewsArticle,
  useShellNavigate,
  type InsightPanel,
} from "../../routing";
import { useAppStore } from "../../stores";
import { readFeeds, readPreferences } from "../../workspace/insights/news-feed-metadata";
import { fetchProjectNewsFeed } from "../../workspace/insights/news-feed-service";

const rotationMs = 6000;

// Fisher–Yates with the platform's random source.
export function shuffled<T>(items: readonly T[], random: () => number = Math.random): T[] {
  const list = [...items];
  for (let index = list.length - 1; index > 0; index -= 1) {
    const other = Math.floor(random() * (index + 1));
    [list[index], list[other]] = [list[other] as T, list[index] as T];
  }
  return list;
}

export interface CarouselState {
  index: number;
  paused: boolean;
}

export const wrapIndex = (index: number, count: number) => (count <= 0 ? 0 : ((index % count) + count) % count);

// The rotation: one step per tick while there is more than one panel and the user has not paused it.
export function useCarousel(count: number, resetKey: string) {
  const [state, setState] = useState<CarouselState>({ index: 0, paused: false });
  useEffect(() => setState({ index: 0, paused: false }), [resetKey]);
  useEffect(() => {
    if (count <= 1 || state.paused) return;
    const timer = setInterval(
      () => setState((current) => ({ ...current, index: wrapIndex(current.index + 1, count) })),
      rotationMs,
    );
    return () => clearInterval(timer);
  }, [count, state.paused]);
  const index = Math.min(state.index, Math.max(0, count - 1));
  return {
    index,
    paused: state.paused,
    goTo: (next: number) => setState({ index: wrapIndex(next, count), paused: true }),
    togglePause: () => setState((current) => ({ ...current, paused: !current.paused })),
  };
}

const panelIcons: Partial<Record<InsightPanel, ComponentType<{ className?: string }>>> = {
  "news-feed": Newspaper,
  trends: TrendingUp,
};
const overviewCards: Partial<Record<InsightPanel, ComponentType<{ project: Project }>>> = {
  "news-feed": NewsSpotlightCard,
  trends: TrendsHighlightCard,
};

export function InsightsOverview({ project }: { project: Project }) {
  const settings = useNavigationPaneSettings();
  const navigate = useShellNavigate();
  const order = settings.data?.insightPanelOrder?.length ? settings.data.insightPanelOrder : builtInsightPanels;
  const panels = order.filter((panel) => builtInsightPanels.includes(panel) && overviewCards[panel]);
  const carousel = useCarousel(panels.length, project.id);
  const panel = panels[carousel.index];
  const Body = panel ? overviewCards[panel] : undefined;
  const Icon = panel ? panelIcons[panel] : undefined;
  return (
    <div className="flex flex-col gap-4 p-4">
      <header className="flex flex-wrap items-end justify-between gap-3">
        <div>
          <p className="text-xs font-semibold uppercase tracking-wide text-fg-subtle">Insights</p>
          <h1 className="text-2xl font-semibold">Overview</h1>
          <p className="text-sm text-fg-muted">
            Insights gives you a quick glance at progress, news feed, trends and analysis, and recommendations for this
            project.
          </p>
        </div>
        {panels.length > 1 && (
          <div className="flex items-center gap-1" role="group" aria-label="Carousel controls">
            <Button variant="ghost" aria-label="Previous insight" onClick={() => carousel.goTo(carousel.index - 1)}>
              <ChevronLeft className="size-4" aria-hidden />
            </Button>
            {panels.map((entry, position) => (
              <button
                key={entry}
                type="button"
                aria-label={`Show ${insightPanelLabels[entry]}`}
                aria-current={position === carousel.index}
                className={cx("size-2.5 rounded-full", position === carousel.index ? "bg-accent" : "bg-fg-subtle/40")}
                onClick={() => carousel.goTo(position)}
              />
            ))}
            <Button
              variant="ghost"
              aria-label={carousel.paused ? "Resume carousel" : "Pause carousel"}
              onClick={carousel.togglePause}
            >
              {carousel.paused ? <Play className="size-4" aria-hidden /> : <Pause className="size-4" aria-hidden />}
            </Button>
            <Button variant="ghost" aria-label="Next insight" onClick={() => carousel.goTo(carousel.index + 1)}>
              <ChevronRight className="size-4" aria-hidden />
            </Button>
          </div>
        )}
      </header>
      {panel && Body && (
        <Card className="flex flex-col gap-3" aria-label={`${insightPanelLabels[panel]} highlight`}>
          <div className="flex items-center justify-between gap-2">
            <h2 className="flex items-center gap-2 text-lg font-semibold">
              {Icon && <Icon className="size-5" />}
              {insightPanelLabels[panel]}
            </h2>
            <Button variant="secondary" onClick={() => openInsightPanel(navigate, project.id, panel)}>
              Open Panel
            </Button>
          </div>
          <Body project={project} />
        </Card>
      )}
    </div>
  );
}

const shortDate = (iso: string | null) =>
  iso && !Number.isNaN(Date.parse(iso))
    ? new Date(iso).toLocaleDateString("en-US", { month: "short", day: "numeric", year: "numeric" })
    : null;

function NewsSpotlightCard({ project }: { project: Project }) {
  const sources = useMemo(() => readFeeds(project), [project]);
  const keywords = useMemo(() => readPreferences(project).savedKeywords, [project]);
  const navigate = useShellNavigate();
  const feed = useQuery({
    queryKey: ["insights-overview-spotlight", project.id, sources.map((source) => source.url).join("|")],
    queryFn: () => fetchProjectNewsFeed(project.id, sources),
    enabled: sources.length > 0,
    staleTime: 5 * 60_000,
  });
  const articles = feed.data?.articles;
  const article = useMemo(() => (articles ? shuffled(articles)[0] : undefined), [articles]);
  if (sources.length === 0)
    return (
      <p className="text-sm text-fg-muted">
        Add RSS or Atom feeds in the full news feed panel to surface a project article here.
      </p>
    );
  if (feed.isPending)
    return <p className="text-sm text-fg-muted">Refreshing a random article from your saved feeds…</p>;
  if (!article)
    return (
      <p className="text-sm text-fg-muted">
        Saved feeds are configured, but no spotlight-ready articles are available yet.
      </p>
    );
  const haystack = [article.title, article.summary, article.feedTitle, article.author ?? ""].join(" ").toLowerCase();
  const keyword = keywords.find((entry) => haystack.includes(entry.toLowerCase()));
  const date = shortDate(article.publishedAt);
  const open = () =>
    openNewsArticle(navigate, project.id, {
      articleId: newsArticleRouteId(article),
      url: article.link,
      title: article.title,
      feedTitle: article.feedTitle,
      ...(article.publishedAt ? { publishedAt: article.publishedAt } : {}),
    });
  return (
    <button
      type="button"
      onClick={open}
      className="flex flex-col gap-1 rounded-lg border border-line p-3 text-left hover:bg-surface-muted"
    >
      <span className="flex flex-wrap gap-2 text-xs text-fg-subtle">
        {keyword && <span className="rounded-full bg-accent/10 px-2 text-accent">{keyword}</span>}
        <span>{article.feedTitle}</span>
      </span>
      <span className="text-base font-semibold">{article.title}</span>
      <span className="text-sm text-fg-muted">
        {article.summary || "Open this article to read more from the news feed."}
      </span>
      <span className="text-xs text-fg-subtle">
        {[date, article.author ? `By ${article.author}` : null].filter(Boolean).join(" · ")}
      </span>
    </button>
  );
}

// The keyword shown: the first without snapshots; else the previous choice
// while it is banked, else a random keyword that has a snapshot, else the first.
export function chooseTrendKeyword(
  bank: readonly string[],
  withSnapshots: readonly string[],
  previous: string | null,
  random = Math.random,
): string | null {
  if (bank.length === 0) return null;
  if (withSnapshots.length === 0) return bank[0] ?? null;
  const banked = (keyword: string | null) =>
    keyword !== null && bank.some((entry) => entry.toLowerCase() === keyword.toLowerCase());
  if (banked(previous)) return previous;
  const candidates = bank.filter((entry) =>
    withSnapshots.some((keyword) => keyword.toLowerCase() === entry.toLowerCase()),
  );
  return candidates.length > 0 ? (shuffled(candidates, random)[0] ?? null) : (bank[0] ?? null);
}

interface BankedKeyword {
  keyword: string;
}

function TrendsHighlightCard({ project }: { project: Project }) {
  const mirroredBank = useAppStore((state) => state.latestTrendsKeywordBankByProjectId[project.id]);
  const bank = useMemo(
    () =>
      (Array.isArray(mirroredBank) ? (mirroredBank as BankedKeyword[]) : readKeywordBank(project.id)).map(
        (entry) => entry.keyword,
      ),
    [mirroredBank, project.id],
  );
  const snapshots = useMemo<TrendsSnapshot[]>(() => listSnapshots(project.id), [project.id]);
  const [chosen, setChosen] = useState<string | null>(null);
  const keyword = chooseTrendKeyword(
    bank,
    snapshots.map((entry) => entry.keyword),
    chosen,
  );
  useEffect(() => {
    if (keyword !== chosen) setChosen(keyword);
  }, [keyword, chosen]);
  if (!keyword) {
    return (
      <div>
        <h3 className="font-semibold">Overview</h3>
        <p className="text-sm text-fg-muted">
          Fetch a trend in Trends &amp; Analysis to pin the most recent graph here.
        </p>
      </div>
    );
  }
  const snapshot = snapshots.find((entry) => entry.keyword.toLowerCase() === keyword.toLowerCase());
  const series = snapshot ? trendSeries(snapshot) : null;
  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap items-center gap-2" aria-label="Saved keywords">
        <span className="text-xs font-semibold uppercase text-fg-subtle">Saved keywords</span>
        {bank.map((entry) => (
          <button
            key={entry}
            type="button"
            aria-pressed={entry === keyword}
            onClick={() => setChosen(entry)}
            className={cx(
              "rounded-full border px-2 text-sm",
              entry === keyword ? "border-accent bg-accent/10" : "border-line",
            )}
          >
            {entry}
          </button>
        ))}
      </div>
      {snapshot && series ? (
        <div className="flex flex-col gap-2">
          <p className="text-xs font-semibold uppercase text-fg-subtle">Last trend</p>
          <h3 className="text-lg font-semibold">{`${series.key} interest`}</h3>
          <p className="text-sm text-fg-muted">{`Last query sent ${new Date(snapshot.requestedAt).toLocaleString()}`}</p>
          <p className="text-sm text-fg-muted">Patterns and directional signals will show here.</p>
          <p className="text-sm">{series.timeframeSummary ?? "Custom timeframe"}</p>
          {series.peakInfo && (
            <p className="text-sm font-semibold">{`Peak ${series.peakInfo.value} on ${series.peakInfo.date}`}</p>
          )}
          <TrendsLineChart dates={series.dates} values={series.values} />
        </div>
      ) : (
        <div>
          <h3 className="font-semibold">No graph yet</h3>
          <p className="text-sm text-fg-muted">
            This keyword is saved in the bank, but no trend chart has been generated for it yet. Open Trends &amp;
            Analysis and fetch trends to pin a graph here.
          </p>
        </div>
      )}
    </div>
  );
}
