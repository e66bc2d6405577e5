// The News Feed panel of a project's insights: its feeds refreshed into one
// stream of retained articles with source, search, keyword and time filters,
// its bookmarks, and the list of feeds itself. Feed fields are shown as text
// only; an article opens in the reader.
import { memo, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { BookOpen, Bookmark, BookmarkCheck, Link2, Pause, Pin, PinOff, Play, RefreshCw } from "lucide-react";
import { Button, Card, Modal, TextInput, cx, useMediaQuery } from "../../components";
import {
  nowIso,
  queryKeys,
  reportAction,
  toggleWaypointPin,
  useInsightsSettings,
  useNavigationPaneSettings,
  useUpdateNavigationPaneSettings,
  waypointLimits,
  type NewsArticle,
  type NewsBookmark,
  type Project,
  type WaypointPin,
} from "../../data";
import { newsArticleRouteId, openNewsArticle, useShellNavigate } from "../../routing";
import {
  addFeed,
  addFeeds,
  collapseKeyword,
  createNewsFeedSource,
  normalizeFeedUrl,
  readFeeds,
  sameFeedUrl,
  writeFeeds,
  writePreferences,
  type NewsFeedPreferences,
  type NewsFeedSource,
} from "../../workspace/insights/news-feed-metadata";
import {
  fetchProjectNewsFeed,
  newsFeedQueryKey,
  subtractTimeframe,
  type NewsFeedRefreshResult,
} from "../../workspace/insights/news-feed-service";
import { isNewsFeedDue, markNewsFeedVisited, revisitWindowText } from "../../workspace/insights/review-states";
import { FeedWizard } from "../wizards/feed-wizard";
import { KeywordWizard } from "../wizards/keyword-wizard";
import { useArticleActions } from "./article-actions";
import { useNewsFeedState } from "./use-news-feed-state";
import { feedKey, visibleArticles } from "./visible-articles";

export type NewsFeedView = "feed" | "bookmarks" | "links";

const presets = [
  ["1:days", "Last 24 hours"],
  ["3:days", "Last 3 days"],
  ["1:weeks", "Last week"],
  ["2:weeks", "Last 2 weeks"],
  ["1:months", "Last month"],
  ["3:months", "Last 3 months"],
  ["6:months", "Last 6 months"],
  ["1:years", "Last year"],
] as const;

const plural = (count: number, one: string, many = `${one}s`) => `${count} ${count === 1 ? one : many}`;
const shortDate = (iso: string | null | undefined) => {
  const time = iso ? Date.parse(iso) : Number.NaN;
  return Number.isNaN(time)
    ? null
    : new Date(time).toLocaleDateString("en-US", { month: "short", day: "numeric", year: "numeric" });
};
const localDate = (date: Date) =>
  `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, "0")}-${String(date.getDate()).padStart(2, "0")}`;

function isUrl(text: string): boolean {
  try {
    new URL(text);
    return true;
  } catch {
    return false;
  }
}

function useProjectWrites(project: Project) {
  const queryClient = useQueryClient();
  const landed = useCallback(
    (updated: Project) => queryClient.setQueryData(queryKeys.project(updated.id), updated),
    [queryClient],
  );
  const saveFeeds = useCallback(
    (feeds: NewsFeedSource[]) => writeFeeds(project.id, feeds).then(landed),
    [project.id, landed],
  );
  const saveNewFeed = useCallback(
    (source: NewsFeedSource) => addFeed(project.id, source).then(landed),
    [project.id, landed],
  );
  const savePreferences = useCallback(
    (preferences: NewsFeedPreferences) =>
      void writePreferences(project.id, preferences)
        .then(landed)
        .catch(() => undefined),
    [project.id, landed],
  );
  const saveWizardFeeds = useCallback(
    async (feeds: Array<{ title: string; url: string }>) => {
      const { project: updated, added } = await addFeeds(project.id, feeds);
      landed(updated);
      for (const source of added) {
        const address = source.url.toLowerCase();
        reportAction({
          action: "news_feed_source_added",
          entityId: `news-feed-source:${address}`,
          projectId: project.id,
          occurredAt: nowIso(),
          metadata: { normalizedContent: address, title: source.title ?? source.url },
        });
      }
    },
    [project.id, landed],
  );
  return { saveFeeds, saveNewFeed, savePreferences, saveWizardFeeds };
}

// Once per opening of a project's panel: whether a look was due, told before
// the visit is marked, so the reminder shows for this opening only.
function useReviewReminder(projectId: string): string | null {
  const settings = useInsightsSettings();
  const reviewed = useRef<string | null>(null);
  const [dueWindow, setDueWindow] = useState<string | null>(null);
  useEffect(() => {
    if (!settings.data || reviewed.current === projectId) return;
    reviewed.current = projectId;
    const due = isNewsFeedDue(projectId, settings.data);
    setDueWindow(
      due ? revisitWindowText(settings.data.newsFeedRefreshAmount, settings.data.newsFeedRefreshUnit) : null,
    );
    markNewsFeedVisited(projectId);
    reportAction({
      action: "news_feed_reviewed",
      entityId: `news-feed:${projectId}`,
      projectId,
      occurredAt: nowIso(),
      metadata: { normalizedContent: `news-feed|${projectId}`, title: "News Feed reviewed" },
    });
  }, [projectId, settings.data]);
  return dueWindow;
}

export function NewsFeedPanel({ project, view }: { project: Project; view: NewsFeedView }) {
  const sources = useMemo(() => readFeeds(project), [project]);
  const dueWindow = useReviewReminder(project.id);
  const { saveFeeds, saveNewFeed, savePreferences, saveWizardFeeds } = useProjectWrites(project);
  const [state, setState] = useNewsFeedState(project, savePreferences);
  const feed = useQuery({
    queryKey: newsFeedQueryKey(project.id, sources),
    queryFn: () => fetchProjectNewsFeed(project.id, sources),
    enabled: sources.length > 0,
    staleTime: 5 * 60_000,
  });
  const change = (patch: Partial<NewsFeedPreferences>) => setState((current) => ({ ...current, ...patch }));

  return (
    <div className="flex flex-col gap-4">
      {dueWindow && (
        <p role="status" className="rounded-lg border border-line bg-surface-muted px-3 py-2 text-sm">
          {`You haven't checked News Feed in more than ${dueWindow}. Review recent sources and refresh if you want the latest external signal for this project.`}
        </p>
      )}
      <PanelHeader
        state={state}
        change={change}
        sources={sources}
        feed={feed.data}
        fetching={feed.isFetching}
        refresh={() => void feed.refetch()}
      />
      {view === "feed" && (
        <FeedView
          project={project}
          sources={sources}
          state={state}
          change={change}
          feed={feed.data}
          loading={feed.isPending && feed.fetchStatus !== "idle"}
        />
      )}
      {view === "bookmarks" && <BookmarksView projectId={project.id} />}
      {view === "links" && (
        <LinksView
          project={project}
          sources={sources}
          feed={feed.data}
          fetching={feed.isFetching}
          saveFeeds={saveFeeds}
          saveNewFeed={saveNewFeed}
          saveWizardFeeds={saveWizardFeeds}
        />
      )}
    </div>
  );
}

interface HeaderProps {
  state: NewsFeedPreferences;
  change: (patch: Partial<NewsFeedPreferences>) => void;
  sources: readonly NewsFeedSource[];
  feed: NewsFeedRefreshResult | undefined;
  fetching: boolean;
  refresh: () => void;
}

function PanelHeader({ state, change, sources, feed, fetching, refresh }: HeaderProps) {
  const current = `${state.timeframeAmount}:${state.timeframeUnit}`;
  const value = state.timeframeMode === "custom" ? "custom" : current;
  const isPreset = presets.some(([preset]) => preset === current);
  const unitLabel = state.timeframeAmount === 1 ? state.timeframeUnit.replace(/s$/, "") : state.timeframeUnit;
  const choose = (choice: string) => {
    if (choice !== "custom") {
      const [amount, unit] = choice.split(":");
      change({
        timeframeMode: "relative",
        timeframeAmount: Number(amount),
        timeframeUnit: unit as NewsFeedPreferences["timeframeUnit"],
      });
      return;
    }
    const fill = !state.customStartDate && !state.customEndDate;
    change({
      timeframeMode: "custom",
      ...(fill
        ? {
            customStartDate: localDate(subtractTimeframe(new Date(), state.timeframeAmount, state.timeframeUnit)),
            customEndDate: localDate(new Date()),
          }
        : {}),
    });
  };
  return (
    <Card className="flex flex-col gap-3">
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div>
          <p className="text-xs font-semibold uppercase tracking-wide text-fg-subtle">RSS Monitor</p>
          <h2 className="text-lg font-semibold">Track external updates for this project</h2>
          <p className="text-sm text-fg-muted">
            Save RSS or Atom feeds, then refresh this panel to pull the latest articles into one project-specific
            stream.
          </p>
        </div>
        <div className="flex items-center gap-3">
          <Button onClick={refresh} disabled={sources.length === 0 || fetching}>
            <RefreshCw className={cx("size-4", fetching && "animate-spin")} aria-hidden /> Refresh
          </Button>
          <label className="flex items-center gap-2 text-sm">
            <input
              type="checkbox"
              role="switch"
              aria-label="Toggle auto-refresh"
              checked={state.autoRefresh}
              onChange={(event) => change({ autoRefresh: event.target.checked })}
            />
            Auto-refresh
          </label>
        </div>
      </div>
      <div className="flex flex-wrap items-end gap-3 text-sm">
        <label className="flex flex-col gap-1">
          <span className="text-xs text-fg-subtle">Timeframe</span>
          <select
            className="rounded border border-line bg-surface px-2 py-1"
            value={value}
            onChange={(event) => choose(event.target.value)}
          >
            {presets.map(([preset, label]) => (
              <option key={preset} value={preset}>
                {label}
              </option>
            ))}
            {!isPreset && <option value={current}>{`Last ${state.timeframeAmount} ${unitLabel}`}</option>}
            <option value="custom">Custom range</option>
          </select>
        </label>
        {state.timeframeMode === "custom" && (
          <>
            <label className="flex flex-col gap-1">
              <span className="text-xs text-fg-subtle">Start date</span>
              <input
                type="date"
                className="rounded border border-line bg-surface px-2 py-1"
                value={state.customStartDate ?? ""}
                onChange={(event) => change({ customStartDate: event.target.value || null })}
              />
            </label>
            <label className="flex flex-col gap-1">
              <span className="text-xs text-fg-subtle">End date</span>
              <input
                type="date"
                className="rounded border border-line bg-surface px-2 py-1"
                value={state.customEndDate ?? ""}
                onChange={(event) => change({ customEndDate: event.target.value || null })}
              />
            </label>
          </>
        )}
        <p className="ml-auto text-fg-muted">
          {`${plural(sources.length, "feed")} · ${plural(feed?.articles.length ?? 0, "article")}`}
        </p>
      </div>
    </Card>
  );
}

interface CardArticle {
  routeId: string;
  title: string;
  link: string;
  feedTitle?: string;
  publishedAt?: string | null;
  author?: string | null;
  summary?: string;
}

type ArticleActions = ReturnType<typeof useArticleActions>;
type CardToggles = Pick<ArticleActions, "togglePin" | "toggleBookmark">;

// The toggles the cards call, the same functions across renders, each calling
// the latest actions: a card then renders again only when what it shows changes.
function useCardToggles(actions: ArticleActions): CardToggles {
  const latest = useRef(actions);
  latest.current = actions;
  return useMemo(
    () => ({
      togglePin: (pin, on) => latest.current.togglePin(pin, on),
      toggleBookmark: (bookmark) => latest.current.toggleBookmark(bookmark),
    }),
    [],
  );
}

interface ArticleCardProps {
  article: CardArticle;
  projectId: string;
  bookmarked: boolean;
  pinned: boolean;
  toggles: CardToggles;
  onOpened?: () => void;
}

const sameCard = (a: CardArticle, b: CardArticle) =>
  a.routeId === b.routeId &&
  a.title === b.title &&
  a.link === b.link &&
  a.feedTitle === b.feedTitle &&
  a.publishedAt === b.publishedAt &&
  a.author === b.author &&
  a.summary === b.summary;

// A refresh answers every retained article afresh; a card whose article reads
// the same is not rendered again.
const ArticleCard = memo(
  function ArticleCard({ article, projectId, bookmarked, pinned, toggles, onOpened }: ArticleCardProps) {
    const [copied, setCopied] = useState(false);
    const summary =
      article.summary && article.summary.length > 240 ? `${article.summary.slice(0, 240)}…` : article.summary;
    const date = shortDate(article.publishedAt);
    const pin: WaypointPin = {
      kind: "news-article",
      projectId,
      articleId: article.routeId,
      url: article.link,
      title: article.title,
      ...(article.feedTitle ? { feedTitle: article.feedTitle } : {}),
      ...(article.publishedAt ? { publishedAt: article.publishedAt } : {}),
    };
    const bookmark: NewsBookmark = {
      projectId,
      articleId: article.routeId,
      url: article.link,
      title: article.title,
      label: article.title,
      ...(article.feedTitle ? { feedTitle: article.feedTitle } : {}),
      ...(article.publishedAt ? { publishedAt: article.publishedAt } : {}),
    };
    const copy = async () => {
      await navigator.clipboard.writeText(article.link);
      setCopied(true);
      setTimeout(() => setCopied(false), 1400);
    };
    const navigate = useShellNavigate();
    const open = () => {
      onOpened?.();
      openNewsArticle(navigate, projectId, {
        articleId: article.routeId,
        url: article.link,
        title: article.title,
        ...(article.feedTitle ? { feedTitle: article.feedTitle } : {}),
        ...(article.publishedAt ? { publishedAt: article.publishedAt } : {}),
      });
    };
    // A card out of view is neither laid out nor painted until it scrolls near,
    // so a long list costs a refresh little more than the cards on screen.
    return (
      <article
        className="flex flex-col gap-2 rounded-lg border border-line bg-surface p-3 [content-visibility:auto] [contain-intrinsic-size:auto_11rem]"
        aria-label={article.title}
      >
        <p className="text-xs text-fg-subtle">
          {[article.feedTitle, date, article.author ? `By ${article.author}` : null].filter(Boolean).join(" · ")}
        </p>
        <h3 className="font-semibold">{article.title}</h3>
        {summary && <p className="text-sm text-fg-muted">{summary}</p>}
        <div className="flex flex-wrap gap-1">
          <Button
            variant="ghost"
            aria-label={pinned ? "Remove article from Waypoints" : "Add article to Waypoints"}
            title={pinned ? "Remove article from Waypoints" : "Add article to Waypoints"}
            onClick={() => toggles.togglePin(pin, !pinned)}
          >
            {pinned ? <PinOff className="size-4" aria-hidden /> : <Pin className="size-4" aria-hidden />}
          </Button>
          <Button
            variant="ghost"
            aria-label={bookmarked ? "Remove bookmark" : "Save bookmark"}
            title={bookmarked ? "Remove bookmark" : "Save bookmark"}
            onClick={() => toggles.toggleBookmark(bookmark)}
          >
            {bookmarked ? (
              <BookmarkCheck className="size-4" aria-hidden />
            ) : (
              <Bookmark className="size-4" aria-hidden />
            )}
          </Button>
          <Button variant="ghost" onClick={open}>
            <BookOpen className="size-4" aria-hidden /> Open article
          </Button>
          <Button variant="ghost" onClick={() => void copy()}>
            <Link2 className="size-4" aria-hidden /> {copied ? "Link copied" : "Copy website link"}
          </Button>
        </div>
      </article>
    );
  },
  (a, b) =>
    sameCard(a.article, b.article) &&
    a.projectId === b.projectId &&
    a.bookmarked === b.bookmarked &&
    a.pinned === b.pinned &&
    a.toggles === b.toggles &&
    a.onOpened === b.onOpened,
);

const cardOf = (article: NewsArticle): CardArticle => ({
  routeId: newsArticleRouteId(article),
  title: article.title,
  link: article.link,
  feedTitle: article.feedTitle,
  publishedAt: article.publishedAt,
  author: article.author,
  summary: article.summary,
});

type SourceOrder = "az" | "za" | "visible" | "total";

interface FeedViewProps {
  project: Project;
  sources: readonly NewsFeedSource[];
  state: NewsFeedPreferences;
  change: (patch: Partial<NewsFeedPreferences>) => void;
  feed: NewsFeedRefreshResult | undefined;
  loading: boolean;
}

function FeedView({ project, sources, state, change, feed, loading }: FeedViewProps) {
  const actions = useArticleActions(project.id);
  const queryClient = useQueryClient();
  // With auto-refresh on, reading an article makes the feed fetch again when the panel is next shown.
  const markStale = useCallback(
    () => void queryClient.invalidateQueries({ queryKey: queryKeys.newsFeed(project.id), refetchType: "none" }),
    [queryClient, project.id],
  );
  const [search, setSearch] = useState("");
  const [order, setOrder] = useState<SourceOrder>("az");
  const [keywordOpen, setKeywordOpen] = useState(false);
  const [generateOpen, setGenerateOpen] = useState(false);
  if (sources.length === 0) {
    return (
      <Card>
        <h3 className="font-semibold">No feeds saved yet</h3>
        <p className="text-sm text-fg-muted">Switch to Links to add RSS or Atom sources for this project.</p>
        <p className="text-sm text-fg-muted">Use the Links toggle above to manage RSS sources.</p>
      </Card>
    );
  }
  const all = feed?.articles ?? [];
  const visible = visibleArticles(all, {
    sources,
    selectedSourceIds: state.selectedSourceIds,
    search,
    keywordFilters: state.selectedKeywordFilters,
    timeframe: state,
  });
  const countOf = (list: readonly NewsArticle[], source: NewsFeedSource) =>
    list.filter((article) => feedKey(article.feedUrl) === feedKey(source.url)).length;
  const titleOf = (source: NewsFeedSource) =>
    feed?.feeds.find((result) => result.sourceId === source.id)?.sourceTitle ?? source.title ?? source.url;
  const byTitle = (a: NewsFeedSource, b: NewsFeedSource) => titleOf(a).localeCompare(titleOf(b));
  const ordered = [...sources].sort((a, b) => {
    if (order === "za") return byTitle(b, a);
    if (order === "visible") return countOf(visible, b) - countOf(visible, a) || byTitle(a, b);
    if (order === "total") return countOf(all, b) - countOf(all, a) || byTitle(a, b);
    return byTitle(a, b);
  });
  const selectedCount = state.selectedSourceIds.length;
  const toggleSource = (id: string, on: boolean) =>
    change({
      selectedSourceIds: on
        ? [...state.selectedSourceIds, id]
        : state.selectedSourceIds.filter((selected) => selected !== id),
    });
  const toggleKeyword = (keyword: string) => {
    const on = state.selectedKeywordFilters.some((entry) => entry.toLowerCase() === keyword.toLowerCase());
    change({
      selectedKeywordFilters: on
        ? state.selectedKeywordFilters.filter((entry) => entry.toLowerCase() !== keyword.toLowerCase())
        : [...state.selectedKeywordFilters, keyword],
    });
  };
  const removeKeyword = (keyword: string) => {
    const other = (entry: string) => entry.toLowerCase() !== keyword.toLowerCase();
    change({
      savedKeywords: state.savedKeywords.filter(other),
      selectedKeywordFilters: state.selectedKeywordFilters.filter(other),
    });
  };
  const chips = [...state.savedKeywords].sort((a, b) => a.toLowerCase().localeCompare(b.toLowerCase()));

  return (
    <div className="grid gap-4 lg:grid-cols-[18rem_1fr]">
      <Card className="flex flex-col gap-2 self-start" aria-label="Sources">
        <div className="flex items-center justify-between">
          <h3 className="font-semibold">Sources</h3>
          <span className="rounded bg-surface-muted px-2 text-xs">
            {selectedCount === sources.length ? "All" : selectedCount === 0 ? "None" : `${selectedCount} selected`}
          </span>
        </div>
        <div className="flex gap-2">
          <Button variant="secondary" onClick={() => change({ selectedSourceIds: sources.map((source) => source.id) })}>
            All
          </Button>
          <Button variant="secondary" onClick={() => change({ selectedSourceIds: [] })}>
            Clear
          </Button>
        </div>
        <select
          aria-label="Source order"
          className="rounded border border-line bg-surface px-2 py-1 text-sm"
          value={order}
          onChange={(event) => setOrder(event.target.value as SourceOrder)}
        >
          <option value="az">Sort: A to Z</option>
          <option value="za">Sort: Z to A</option>
          <option value="visible">Sort: Most visible articles</option>
          <option value="total">Sort: Most total articles</option>
        </select>
        {ordered.map((source) => {
          const failed = feed?.feeds.find((result) => result.sourceId === source.id)?.error;
          return (
            <label key={source.id} className="flex items-center gap-2 text-sm">
              <input
                type="checkbox"
                checked={state.selectedSourceIds.includes(source.id)}
                onChange={(event) => toggleSource(source.id, event.target.checked)}
              />
              <span className="min-w-0 flex-1 truncate">{titleOf(source)}</span>
              <span className="rounded bg-surface-muted px-1.5 text-xs">
                {countOf(visible, source)}/{countOf(all, source)}
              </span>
              {failed && <span className="text-xs text-red-600">Needs attention</span>}
            </label>
          );
        })}
      </Card>
      <div className="flex flex-col gap-3">
        <Card className="flex flex-col gap-2">
          <div className="flex flex-wrap items-center justify-between gap-2">
            <h3 className="font-semibold">Articles</h3>
            <p className="text-xs text-fg-subtle">
              {feed ? `Last refreshed ${new Date(feed.fetchedAt).toLocaleString()}` : "Waiting for first refresh"}
            </p>
          </div>
          <TextInput
            aria-label="Search articles"
            placeholder="Search titles, summaries, authors, or sources"
            value={search}
            onChange={(event) => setSearch(event.target.value)}
          />
          <div className="flex flex-wrap items-center gap-2">
            <KeywordActions onAdd={() => setKeywordOpen(true)} onGenerate={() => setGenerateOpen(true)} />
            {chips.length === 0 && <p className="text-sm text-fg-muted">No saved keywords yet.</p>}
          </div>
          {chips.length > 0 && (
            <KeywordMarquee
              chips={chips}
              filters={state.selectedKeywordFilters}
              onToggle={toggleKeyword}
              onRemove={removeKeyword}
            />
          )}
          <p className="text-sm text-fg-muted">{`Showing ${visible.length} of ${all.length} saved articles across your selected sources.`}</p>
        </Card>
        <ArticleList
          loading={loading}
          all={all}
          visible={visible}
          noneSelected={selectedCount === 0}
          projectId={project.id}
          actions={actions}
          onOpened={state.autoRefresh ? markStale : undefined}
        />
      </div>
      <KeywordDialog
        open={keywordOpen}
        saved={state.savedKeywords}
        onClose={() => setKeywordOpen(false)}
        onSave={(keyword) =>
          change({
            savedKeywords: [keyword, ...state.savedKeywords],
            selectedKeywordFilters: [keyword, ...state.selectedKeywordFilters],
          })
        }
      />
      <KeywordWizard
        open={generateOpen}
        project={project}
        onClose={() => setGenerateOpen(false)}
        onKeywords={(keywords) => change(mergeGeneratedKeywords(state, keywords))}
      />
    </div>
  );
}

// "Add Keyword" and "Generate Keywords" behind one toggle, closed again by a
// click outside or Escape.
function KeywordActions({ onAdd, onGenerate }: { onAdd: () => void; onGenerate: () => void }) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const outside = (event: PointerEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) setOpen(false);
    };
    const escape = (event: KeyboardEvent) => {
      if (event.key === "Escape") setOpen(false);
    };
    document.addEventListener("pointerdown", outside);
    document.addEventListener("keydown", escape);
    return () => {
      document.removeEventListener("pointerdown", outside);
      document.removeEventListener("keydown", escape);
    };
  }, [open]);
  const run = (action: () => void) => () => {
    setOpen(false);
    action();
  };
  return (
    <div ref={box} className="relative flex items-center gap-2">
      <Button
        variant="secondary"
        aria-expanded={open}
        aria-label={open ? "Hide keyword actions" : "Show keyword actions"}
        onClick={() => setOpen(!open)}
      >
        Keywords
      </Button>
      {open && (
        <div className="flex gap-2">
          <Button variant="secondary" onClick={run(onAdd)}>
            Add Keyword
          </Button>
          <Button variant="secondary" onClick={run(onGenerate)}>
            Generate Keywords
          </Button>
        </div>
      )}
    </div>
  );
}

interface KeywordMarqueeProps {
  chips: string[];
  filters: string[];
  onToggle: (keyword: string) => void;
  onRemove: (keyword: string) => void;
}

// The chips scroll as a loop when they are wider than their row, unless the
// user prefers reduced motion; hovering, focusing or the pause button holds them.
function KeywordMarquee({ chips, filters, onToggle, onRemove }: KeywordMarqueeProps) {
  const row = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const [overflowing, setOverflowing] = useState(false);
  const [paused, setPaused] = useState(false);
  const reducedMotion = useMediaQuery("(prefers-reduced-motion: reduce)");
  useEffect(() => {
    const measure = () => setOverflowing((list.current?.scrollWidth ?? 0) > (row.current?.clientWidth ?? 0) + 1);
    measure();
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    if (row.current) observer?.observe(row.current);
    return () => observer?.disconnect();
  }, [chips]);
  const moving = overflowing && !reducedMotion;
  const chip = (keyword: string, copy: boolean) => {
    const on = filters.some((entry) => entry.toLowerCase() === keyword.toLowerCase());
    return (
      <span
        key={`${copy ? "copy:" : ""}${keyword}`}
        className={cx(
          "flex shrink-0 items-center gap-1 rounded-full border px-2 text-sm",
          on ? "border-accent bg-accent/10" : "border-line",
        )}
      >
        <button type="button" tabIndex={copy ? -1 : undefined} aria-pressed={on} onClick={() => onToggle(keyword)}>
          {keyword}
        </button>
        <button
          type="button"
          tabIndex={copy ? -1 : undefined}
          aria-label={`Remove keyword ${keyword}`}
          onClick={() => onRemove(keyword)}
        >
          ×
        </button>
      </span>
    );
  };
  return (
    <div className="flex items-center gap-2">
      <div ref={row} className="min-w-0 flex-1 overflow-hidden" aria-label="Saved keywords">
        <div
          className={cx("flex w-max gap-2", moving && "keyword-marquee")}
          data-paused={paused}
          style={{ ["--marquee-duration" as string]: `${Math.max(20, chips.length * 4)}s` }}
        >
          <div ref={list} className="flex gap-2 pr-2">
            {chips.map((keyword) => chip(keyword, false))}
          </div>
          {moving && (
            <div className="flex gap-2 pr-2" aria-hidden inert>
              {chips.map((keyword) => chip(keyword, true))}
            </div>
          )}
        </div>
      </div>
      {moving && (
        <Button
          variant="ghost"
          aria-label={paused ? "Play keyword marquee" : "Pause keyword marquee"}
          onClick={() => setPaused(!paused)}
        >
          {paused ? <Play className="size-4" aria-hidden /> : <Pause className="size-4" aria-hidden />}
        </Button>
      )}
    </div>
  );
}

// Each new keyword goes to the front in turn; the filters become the generated
// keywords followed by the earlier filters not among them.
export function mergeGeneratedKeywords(
  state: Pick<NewsFeedPreferences, "savedKeywords" | "selectedKeywordFilters">,
  generated: readonly string[],
): Pick<NewsFeedPreferences, "savedKeywords" | "selectedKeywordFilters"> {
  const same = (a: string) => (b: string) => a.toLowerCase() === b.toLowerCase();
  let saved = [...state.savedKeywords];
  const keywords: string[] = [];
  for (const entry of generated) {
    const keyword = collapseKeyword(entry);
    if (!keyword || keywords.some(same(keyword))) continue;
    keywords.push(keyword);
    if (!saved.some(same(keyword))) saved = [keyword, ...saved];
  }
  const filters = keywords.map((keyword) => saved.find(same(keyword)) ?? keyword);
  return {
    savedKeywords: saved,
    selectedKeywordFilters: [...filters, ...state.selectedKeywordFilters.filter((entry) => !filters.some(same(entry)))],
  };
}

interface ArticleListProps {
  loading: boolean;
  all: NewsArticle[];
  visible: NewsArticle[];
  noneSelected: boolean;
  projectId: string;
  actions: ReturnType<typeof useArticleActions>;
  onOpened?: () => void;
}

function ArticleList({ loading, all, visible, noneSelected, projectId, actions, onOpened }: ArticleListProps) {
  const toggles = useCardToggles(actions);
  if (loading)
    return (
      <Card>
        <p className="text-sm text-fg-muted">Loading saved feeds...</p>
      </Card>
    );
  const empty = (title: string, body: string) => (
    <Card>
      <h3 className="font-semibold">{title}</h3>
      <p className="text-sm text-fg-muted">{body}</p>
    </Card>
  );
  if (all.length === 0) {
    return empty(
      "No articles available yet",
      "Refresh the feed list to fetch headlines. If nothing appears, one or more sources may be blocked or temporarily empty.",
    );
  }
  if (visible.length === 0) {
    return noneSelected
      ? empty("No sources selected", "Choose All or select one or more sources on the left to show articles again.")
      : empty(
          "No articles match the current filters",
          "Try selecting more sources, clearing your search, or turning off one or more keyword filters.",
        );
  }
  return (
    <div className="grid gap-3 xl:grid-cols-2">
      {visible
        .filter((article) => article.id && article.link)
        .map((article) => {
          const card = cardOf(article);
          return (
            <ArticleCard
              key={`${article.id}|${article.link}`}
              article={card}
              projectId={projectId}
              bookmarked={actions.isBookmarked(card.routeId)}
              pinned={actions.isPinned(card.routeId)}
              toggles={toggles}
              onOpened={onOpened}
            />
          );
        })}
    </div>
  );
}

function KeywordDialog({
  open,
  saved,
  onClose,
  onSave,
}: {
  open: boolean;
  saved: string[];
  onClose: () => void;
  onSave: (keyword: string) => void;
}) {
  const [text, setText] = useState("");
  const [error, setError] = useState<string | null>(null);
  const close = () => {
    setText("");
    setError(null);
    onClose();
  };
  const save = () => {
    const keyword = collapseKeyword(text);
    if (!keyword) return setError("Enter a keyword before saving it.");
    if (saved.some((entry) => entry.toLowerCase() === keyword.toLowerCase()))
      return setError("That keyword is already saved.");
    onSave(keyword);
    close();
  };
  return (
    <Modal title="Add Keyword" open={open} onClose={close}>
      <form
        className="flex flex-col gap-3"
        onSubmit={(event) => {
          event.preventDefault();
          save();
        }}
      >
        <p className="text-xs font-semibold uppercase text-fg-subtle">Reusable filter</p>
        <p className="text-sm text-fg-muted">
          Add a keyword you can quickly reuse to filter this project&apos;s news feed.
        </p>
        <label className="flex flex-col gap-1 text-sm">
          Keyword
          <TextInput
            autoFocus
            placeholder="Example: procurement"
            value={text}
            onChange={(event) => setText(event.target.value)}
          />
        </label>
        {error && (
          <p role="alert" className="text-sm text-red-600">
            {error}
          </p>
        )}
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={close}>
            Cancel
          </Button>
          <Button type="submit">Save keyword</Button>
        </div>
      </form>
    </Modal>
  );
}

function BookmarksView({ projectId }: { projectId: string }) {
  const actions = useArticleActions(projectId);
  const toggles = useCardToggles(actions);
  const time = (bookmark: NewsBookmark) => (bookmark.savedAt ? Date.parse(bookmark.savedAt) || 0 : 0);
  const bookmarks = [...actions.bookmarks]
    .sort((a, b) => time(b) - time(a))
    .filter((bookmark) => bookmark.articleId && bookmark.url);
  return (
    <div className="flex flex-col gap-3">
      <Card>
        <h3 className="font-semibold">
          Bookmarks <span className="text-sm font-normal text-fg-muted">{`${bookmarks.length} saved`}</span>
        </h3>
        <p className="text-sm text-fg-muted">
          Saved articles stay here under the project&apos;s News Feed dropdown without being added to Waypoints.
        </p>
      </Card>
      {bookmarks.length === 0 ? (
        <Card>
          <h3 className="font-semibold">No bookmarked articles yet</h3>
          <p className="text-sm text-fg-muted">
            Use the save icon in Feed or on an open article to keep it under this project&apos;s News Feed list.
          </p>
        </Card>
      ) : (
        <div className="grid gap-3 xl:grid-cols-2">
          {bookmarks.map((bookmark) => (
            <ArticleCard
              key={bookmark.articleId}
              projectId={projectId}
              toggles={toggles}
              bookmarked={actions.isBookmarked(bookmark.articleId)}
              pinned={actions.isPinned(bookmark.articleId)}
              article={{
                routeId: bookmark.articleId,
                title: bookmark.title || bookmark.label || "News Article",
                link: bookmark.url,
                feedTitle: bookmark.feedTitle,
                publishedAt: bookmark.publishedAt,
              }}
            />
          ))}
        </div>
      )}
    </div>
  );
}

interface LinksViewProps {
  project: Project;
  sources: readonly NewsFeedSource[];
  feed: NewsFeedRefreshResult | undefined;
  fetching: boolean;
  saveFeeds: (feeds: NewsFeedSource[]) => Promise<unknown>;
  saveNewFeed: (source: NewsFeedSource) => Promise<unknown>;
  saveWizardFeeds: (feeds: Array<{ title: string; url: string }>) => Promise<void>;
}

export function addFeedError(text: string, sources: readonly NewsFeedSource[]): string | null {
  const url = normalizeFeedUrl(text);
  if (!url) return "Enter an RSS or Atom feed URL.";
  if (!isUrl(url)) return "Enter a valid URL, including http:// or https://.";
  if (sources.some((source) => sameFeedUrl(source.url, url)))
    return "That feed has already been added to this project.";
  return null;
}

function LinksView({ project, sources, feed, fetching, saveFeeds, saveNewFeed, saveWizardFeeds }: LinksViewProps) {
  const [wizardOpen, setWizardOpen] = useState(false);
  const [text, setText] = useState("");
  const [error, setError] = useState<string | null>(null);
  const add = async () => {
    const problem = addFeedError(text, sources);
    if (problem) return setError(problem);
    const source = createNewsFeedSource(text);
    try {
      await saveNewFeed(source);
    } catch {
      return setError("The feed could not be saved.");
    }
    const address = source.url.toLowerCase();
    reportAction({
      action: "news_feed_source_added",
      entityId: `news-feed-source:${address}`,
      projectId: project.id,
      occurredAt: nowIso(),
      metadata: { normalizedContent: address, title: source.url },
    });
    setText("");
    setError(null);
  };
  const remove = (id: string) => void saveFeeds(sources.filter((source) => source.id !== id)).catch(() => undefined);
  return (
    <div className="flex flex-col gap-3">
      <Card>
        <form
          className="flex flex-col gap-2"
          onSubmit={(event) => {
            event.preventDefault();
            void add();
          }}
        >
          <h3 className="font-semibold">Add feed</h3>
          <div className="flex gap-2">
            <TextInput
              aria-label="Feed URL"
              placeholder="https://example.com/feed.xml"
              value={text}
              onChange={(event) => setText(event.target.value)}
            />
            <Button type="submit">Save feed</Button>
          </div>
          {error && (
            <p role="alert" className="text-sm text-red-600">
              {error}
            </p>
          )}
        </form>
      </Card>
      <Card className="flex flex-wrap items-center justify-between gap-3" aria-label="Find sources">
        <div>
          <h3 className="font-semibold">Find sources</h3>
          <p className="text-sm text-fg-muted">
            Launch a guided search that uses project context to suggest RSS feeds worth adding, including Google News
            and other relevant publishers.
          </p>
        </div>
        <Button onClick={() => setWizardOpen(true)}>Find Sources</Button>
      </Card>
      <FeedWizard
        open={wizardOpen}
        project={project}
        sources={sources}
        onClose={() => setWizardOpen(false)}
        onAdd={saveWizardFeeds}
      />
      {sources.length === 0 ? (
        <Card>
          <h3 className="font-semibold">No feeds saved yet</h3>
          <p className="text-sm text-fg-muted">
            Add a source above to start pulling headlines and updates into this project.
          </p>
        </Card>
      ) : (
        sources.map((source) => {
          const result = feed?.feeds.find((entry) => entry.sourceId === source.id);
          const status = result?.error
            ? "Needs attention"
            : result
              ? `Updated ${new Date(result.fetchedAt).toLocaleString()}`
              : fetching
                ? "Loading"
                : "Waiting to refresh";
          return (
            <Card
              key={source.id}
              className="flex items-start justify-between gap-3"
              aria-label={result?.sourceTitle ?? source.title ?? source.url}
            >
              <div className="min-w-0">
                <h4 className="font-semibold">{result?.sourceTitle ?? source.title ?? source.url}</h4>
                <p className="truncate text-xs text-fg-subtle">{source.url}</p>
                <p className="text-sm text-fg-muted">{`${plural(result?.articleCount ?? 0, "article")} · ${status}`}</p>
                {result?.error && <p className="text-sm text-red-600">{result.error}</p>}
              </div>
              <Button variant="secondary" onClick={() => remove(source.id)}>
                Remove
              </Button>
            </Card>
          );
        })
      )}
    </div>
  );
}
