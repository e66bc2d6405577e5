// The Trends tab of a project's Trends & Analysis panel: a bank of keywords,
// one keyword's search interest at a time from the native Google Trends
// helper, drawn with its related queries and topics, and the last answer of
// every keyword kept so revisiting one needs no new request. Requests are
// rationed by the core's rolling limit, shown in a banner.
import { useEffect, useMemo, useRef, useState, type FormEvent } from "react";
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { X } from "lucide-react";
import { Button, Card, Modal, TextInput, TrendsLineChart, cx } from "../../components";
import {
  buildTrendsTimeframe,
  collapseTrendKeyword,
  normalizeTimeframeAmount,
  normalizeTrendsResult,
  nowIso,
  queryKeys,
  readDraftKeyword,
  readKeywordBank,
  readKeywordSnapshot,
  readLastQuery,
  readLatestSnapshot,
  reportAction,
  trendSeries,
  useInsightsSettings,
  writeDraftKeyword,
  writeKeywordBank,
  writeLastQuery,
  writeSnapshot,
  type Project,
  type TrendKeyword,
  type TrendsSnapshot,
  type TrendsTimeframeUnit,
} from "../../data";
import { recordHistoryEvent, useAppStore } from "../../stores";
import { updateNewsFeed } from "../../workspace/insights/news-feed-metadata";
import { isTrendsDue, markTrendsUnread, markTrendsVisited } from "../../workspace/insights/review-states";
import {
  fetchDependencyStatus,
  fetchRateLimitStatus,
  fetchSearchTrends,
  installDependencies,
  rateBannerText,
  trendsErrorText,
  type DependencyStatus,
} from "./trends-commands";

type BankOrder = "az" | "za" | "oldest" | "latest";

const localDay = (date = new Date()) =>
  `${date.getFullYear()}-${String(date.getMonth() + 1).padStart(2, "0")}-${String(date.getDate()).padStart(2, "0")}`;
const naturally = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

export function orderBank(bank: readonly TrendKeyword[], order: BankOrder): TrendKeyword[] {
  const time = (entry: TrendKeyword) => Date.parse(entry.addedAt);
  return [...bank].sort((a, b) => {
    if (order === "za") return naturally.compare(b.keyword, a.keyword);
    if (order === "oldest") return time(a) - time(b);
    if (order === "latest") return time(b) - time(a);
    return naturally.compare(a.keyword, b.keyword);
  });
}

// Adds the keyword first unless a collapsed, case-blind equal is there.
export function addToBank(bank: readonly TrendKeyword[], keyword: string, now = new Date()): TrendKeyword[] | null {
  const collapsed = collapseTrendKeyword(keyword);
  if (!collapsed || bank.some((entry) => entry.keyword.toLowerCase() === collapsed.toLowerCase())) return null;
  return [{ keyword: collapsed, addedAt: now.toISOString() }, ...bank];
}

const keywordsOf = (value: unknown) =>
  Array.isArray(value) ? value.filter((entry): entry is string => typeof entry === "string") : [];

// A bank keyword also becomes a saved news-feed keyword and filter.
function addToNewsFeedKeywords(projectId: string, keyword: string) {
  return updateNewsFeed(projectId, (newsFeed) => {
    const saved = keywordsOf(newsFeed.savedKeywords);
    if (saved.some((entry) => collapseTrendKeyword(entry).toLowerCase() === keyword.toLowerCase())) return newsFeed;
    return {
      ...newsFeed,
      savedKeywords: [keyword, ...saved],
      selectedKeywordFilters: [keyword, ...keywordsOf(newsFeed.selectedKeywordFilters)],
    };
  });
}

function useOpeningState(projectId: string) {
  return useMemo(() => {
    const mirrored = useAppStore.getState().latestTrendsKeywordBankByProjectId[projectId];
    const bank = Array.isArray(mirrored) ? (mirrored as TrendKeyword[]) : readKeywordBank(projectId);
    const query = readLastQuery(projectId);
    const latest = readLatestSnapshot(projectId);
    const from = query ?? latest;
    return {
      bank,
      latest,
      keyword: readDraftKeyword(projectId) ?? query?.keyword ?? latest?.keyword ?? "",
      amount: from?.timeframeAmount ?? 1,
      unit: from?.timeframeUnit ?? ("months" as TrendsTimeframeUnit),
      geo: from ? from.geo : "US",
      requestedAt: from?.requestedAt ?? null,
    };
  }, [projectId]);
}

export function TrendsTab({ project }: { project: Project }) {
  const projectId = project.id;
  const opening = useOpeningState(projectId);
  const settings = useInsightsSettings();
  const queryClient = useQueryClient();
  const [bank, setBank] = useState(opening.bank);
  const [keyword, setKeyword] = useState(opening.keyword);
  const [amount, setAmount] = useState(String(opening.amount));
  const [unit, setUnit] = useState<TrendsTimeframeUnit>(opening.unit);
  const [geo, setGeo] = useState(opening.geo);
  const [requestedAt, setRequestedAt] = useState(opening.requestedAt);
  const [snapshot, setSnapshot] = useState<TrendsSnapshot | null>(opening.latest);
  const [autoAdd, setAutoAdd] = useState(true);
  const [order, setOrder] = useState<BankOrder>("az");
  const [error, setError] = useState<string | null>(null);
  const [fetching, setFetching] = useState(false);
  const [bannerHidden, setBannerHidden] = useState(false);
  const [removing, setRemoving] = useState<string | null>(null);
  const [visitedAt, setVisitedAt] = useState<string | null>(null);
  const snapshots = useRef(new Map<string, TrendsSnapshot>());

  useEffect(() => {
    const time = nowIso();
    markTrendsVisited(projectId, time);
    setVisitedAt(time);
  }, [projectId]);

  const rate = useQuery({ queryKey: ["trends-rate-limit"], queryFn: fetchRateLimitStatus, staleTime: 0 });
  const dependency = useQuery({
    queryKey: ["trends-dependency-status"],
    queryFn: fetchDependencyStatus,
    staleTime: Infinity,
    retry: false,
  });
  const install = useMutation({
    mutationFn: installDependencies,
    onSuccess: (status) => queryClient.setQueryData<DependencyStatus>(["trends-dependency-status"], status),
  });

  const storeBank = (next: TrendKeyword[]) => {
    setBank(next);
    writeKeywordBank(projectId, next);
    useAppStore.getState().setLatestTrendsKeywordBank(projectId, next);
  };
  const show = (next: TrendsSnapshot) => {
    setSnapshot(next);
    setGeo(next.geo);
    setAmount(String(next.timeframeAmount));
    setUnit(next.timeframeUnit);
    setRequestedAt(next.requestedAt);
    useAppStore.getState().setLatestTrendsSnapshot(projectId, next);
  };
  const changeKeyword = (text: string) => {
    setKeyword(text);
    writeDraftKeyword(projectId, text);
  };

  const addKeyword = (text: string) => {
    const next = addToBank(bank, text);
    if (!next) return;
    storeBank(next);
    const lower = collapseTrendKeyword(text).toLowerCase();
    reportAction({
      action: "trend_keyword_added",
      entityId: `trend-keyword:${lower}`,
      projectId,
      occurredAt: nowIso(),
      metadata: { normalizedContent: lower, periodKey: localDay(), title: collapseTrendKeyword(text) },
    });
    void addToNewsFeedKeywords(projectId, collapseTrendKeyword(text))
      .then((updated) => queryClient.setQueryData(queryKeys.project(updated.id), updated))
      .catch(() => undefined);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (dependency.data && !dependency.data.available)
      return setError("Install Google Trends dependencies before fetching trends.");
    const term = collapseTrendKeyword(keyword);
    if (!term) return setError("Enter a keyword to fetch trends.");
    const lower = term.toLowerCase();
    recordHistoryEvent({
      action: "accessed",
      entityType: "trend",
      entityId: `${projectId}:trends:${lower}`,
      projectId,
      projectName: project.name,
      timestamp: nowIso(),
      title: term,
    });
    setBannerHidden(false);
    if (autoAdd) addKeyword(term);
    const timeframeAmount = normalizeTimeframeAmount(amount);
    const query = { geo, keyword: term, requestedAt: nowIso(), timeframeAmount, timeframeUnit: unit };
    writeLastQuery(projectId, query);
    setRequestedAt(query.requestedAt);
    setSnapshot(null);
    setError(null);
    setFetching(true);
    try {
      const answer = await fetchSearchTrends(term, buildTrendsTimeframe(timeframeAmount, unit), geo);
      const data = normalizeTrendsResult(answer);
      if (!data) throw new Error("Google Trends returned no data for this keyword.");
      const next: TrendsSnapshot = { ...query, data };
      snapshots.current.set(lower, next);
      writeSnapshot(projectId, next);
      show(next);
      reportAction({
        action: "trend_fetched",
        entityId: `trend-fetch:${lower}`,
        projectId,
        occurredAt: nowIso(),
        metadata: {
          normalizedContent: [term, timeframeAmount, unit, geo || "WORLD"].join("|").toLowerCase(),
          periodKey: localDay(),
          title: term,
        },
      });
    } catch (failure) {
      setError(trendsErrorText(failure));
      setSnapshot(null);
    } finally {
      void rate.refetch();
      setFetching(false);
    }
  };

  const choose = (entry: TrendKeyword) => {
    changeKeyword(entry.keyword);
    const stored = snapshots.current.get(entry.keyword.toLowerCase()) ?? readKeywordSnapshot(projectId, entry.keyword);
    if (!stored) return setSnapshot(null);
    writeLastQuery(projectId, {
      geo: stored.geo,
      keyword: stored.keyword,
      requestedAt: stored.requestedAt,
      timeframeAmount: stored.timeframeAmount,
      timeframeUnit: stored.timeframeUnit,
    });
    show(stored);
  };

  const remove = (word: string) => {
    const next = bank.filter((entry) => entry.keyword.toLowerCase() !== word.toLowerCase());
    storeBank(next);
    if (collapseTrendKeyword(keyword).toLowerCase() === word.toLowerCase()) {
      changeKeyword(next[0]?.keyword ?? "");
      setSnapshot(null);
    }
    setRemoving(null);
  };

  const remaining = rate.data?.remainingRequests ?? null;
  const dependencyMissing = dependency.data ? !dependency.data.available : false;
  const busy = fetching || install.isPending;
  const fetchDisabled = busy || remaining === 0 || dependencyMissing;
  const trendsDue = settings.data ? isTrendsDue(projectId, settings.data) : true;
  const series = snapshot ? trendSeries(snapshot) : null;

  return (
    <div className="flex flex-col gap-4">
      {!bannerHidden && (
        <RateBanner
          text={rateBannerText(rate.data, rate.isPending, rate.isError)}
          remaining={remaining}
          onDismiss={() => setBannerHidden(true)}
        />
      )}
      <DependencyBox
        status={dependency.data}
        checking={dependency.isPending}
        checkError={dependency.error}
        installing={install.isPending}
        installError={install.error}
        onInstall={() => install.mutate()}
      />
      <div className="grid gap-4 lg:grid-cols-[20rem_1fr]">
        <div className="flex flex-col gap-4">
          <Card className="flex flex-col gap-3">
            <form className="flex flex-col gap-3" onSubmit={(event) => void submit(event)}>
              <label className="flex flex-col gap-1 text-sm">
                Keyword
                <TextInput
                  value={keyword}
                  placeholder="Example: solar power"
                  onChange={(event) => changeKeyword(event.target.value)}
                />
              </label>
              <div className="flex gap-2">
                <label className="flex w-24 flex-col gap-1 text-sm">
                  Amount
                  <TextInput
                    inputMode="numeric"
                    value={amount}
                    onChange={(event) => setAmount(event.target.value)}
                    onBlur={() => setAmount(String(normalizeTimeframeAmount(amount)))}
                  />
                </label>
                <label className="flex flex-1 flex-col gap-1 text-sm">
                  Period
                  <select
                    className="rounded border border-line bg-surface px-2 py-1.5"
                    value={unit}
                    onChange={(event) => setUnit(event.target.value as TrendsTimeframeUnit)}
                  >
                    <option value="weeks">Weeks</option>
                    <option value="months">Months</option>
                    <option value="years">Years</option>
                  </select>
                </label>
              </div>
              <label className="flex flex-col gap-1 text-sm">
                Region
                <select
                  className="rounded border border-line bg-surface px-2 py-1.5"
                  value={geo}
                  onChange={(event) => setGeo(event.target.value)}
                >
                  <option value="US">United States</option>
                  <option value="">Worldwide</option>
                </select>
              </label>
              <label className="flex items-center gap-2 text-sm">
                <input type="checkbox" checked={autoAdd} onChange={(event) => setAutoAdd(event.target.checked)} />
                Auto-add fetched keyword to keyword bank
              </label>
              <Button type="submit" disabled={fetchDisabled}>
                {fetching ? "Loading..." : "Fetch trends"}
              </Button>
              {error && (
                <p role="alert" className="text-sm text-red-600">
                  {error}
                </p>
              )}
            </form>
          </Card>
          <KeywordBank
            bank={orderBank(bank, order)}
            order={order}
            setOrder={setOrder}
            current={keyword}
            onChoose={choose}
            onRemove={setRemoving}
          />
        </div>
        <TrendOverview
          series={series}
          snapshot={snapshot}
          requestedAt={requestedAt}
          fetching={fetching}
          canMarkUnread={!trendsDue && visitedAt !== null}
          onMarkUnread={() => {
            markTrendsUnread(projectId);
            setVisitedAt(null);
          }}
        />
      </div>
      <Modal title="Remove keyword?" open={removing !== null} onClose={() => setRemoving(null)}>
        <div className="flex flex-col gap-3">
          <p className="text-sm">{`Remove ${removing ?? ""} from the Trends keyword bank? This only removes the saved keyword from the bank.`}</p>
          <div className="flex justify-end gap-2">
            <Button variant="secondary" onClick={() => setRemoving(null)}>
              Cancel
            </Button>
            <Button onClick={() => removing && remove(removing)}>Remove Keyword</Button>
          </div>
        </div>
      </Modal>
    </div>
  );
}

function RateBanner({ text, remaining, onDismiss }: { text: string; remaining: number | null; onDismiss: () => void }) {
  const tone =
    remaining === null
      ? "border-line"
      : remaining >= 4
        ? "border-emerald-500 text-emerald-700"
        : remaining >= 1
          ? "border-amber-500 text-amber-700"
          : "border-red-500 text-red-600";
  return (
    <div
      role="status"
      aria-label="Trend request limit"
      className={cx("flex items-center justify-between gap-3 rounded-lg border bg-surface px-3 py-2 text-sm", tone)}
    >
      <span>{text}</span>
      <button type="button" aria-label="Dismiss trend usage banner" onClick={onDismiss}>
        <X className="size-4" aria-hidden />
      </button>
    </div>
  );
}

interface DependencyBoxProps {
  status: DependencyStatus | undefined;
  checking: boolean;
  checkError: Error | null;
  installing: boolean;
  installError: Error | null;
  onInstall: () => void;
}

function DependencyBox({ status, checking, checkError, installing, installError, onInstall }: DependencyBoxProps) {
  const missing = status ? !status.available : false;
  if (!checking && !checkError && !missing && !installing && !installError) return null;
  const line = checking
    ? "Checking Python dependencies..."
    : installing
      ? "Installing pytrends-modern..."
      : checkError
        ? checkError.message
        : status?.message || "Google Trends needs pytrends-modern before analysis can run.";
  return (
    <Card className="flex flex-wrap items-center justify-between gap-3" aria-label="Analysis dependency">
      <div>
        <p className="text-xs font-semibold uppercase tracking-wide text-fg-subtle">Analysis dependency</p>
        <h3 className="font-semibold">Google Trends helper for Python</h3>
        <p className="text-sm text-fg-muted">{line}</p>
        {installError && (
          <p role="alert" className="text-sm text-red-600">
            {installError.message}
          </p>
        )}
      </div>
      {(missing || installError || checkError) && (
        <Button onClick={onInstall} disabled={installing}>
          {installing ? "Installing..." : "Download dependency"}
        </Button>
      )}
    </Card>
  );
}

interface KeywordBankProps {
  bank: TrendKeyword[];
  order: BankOrder;
  setOrder: (order: BankOrder) => void;
  current: string;
  onChoose: (entry: TrendKeyword) => void;
  onRemove: (keyword: string) => void;
}

function KeywordBank({ bank, order, setOrder, current, onChoose, onRemove }: KeywordBankProps) {
  const active = collapseTrendKeyword(current).toLowerCase();
  return (
    <Card className="flex flex-col gap-2" aria-label="Keyword bank">
      <div className="flex items-center justify-between gap-2">
        <h3 className="font-semibold">Keyword bank</h3>
        <select
          aria-label="Keyword bank order"
          className="rounded border border-line bg-surface px-2 py-1 text-sm"
          value={order}
          onChange={(event) => setOrder(event.target.value as BankOrder)}
        >
          <option value="az">Alphabetical (A-Z)</option>
          <option value="za">Alphabetical (Z-A)</option>
          <option value="oldest">Date Added (Oldest)</option>
          <option value="latest">Date Added (Latest)</option>
        </select>
      </div>
      {bank.length === 0 && <p className="text-sm text-fg-muted">Fetched keywords are saved here.</p>}
      <ul className="flex flex-col gap-1">
        {bank.map((entry) => (
          <li
            key={entry.keyword}
            className={cx(
              "flex items-center gap-2 rounded border px-2 py-1 text-sm",
              entry.keyword.toLowerCase() === active ? "border-accent bg-accent/10" : "border-line",
            )}
          >
            <button type="button" className="min-w-0 flex-1 truncate text-left" onClick={() => onChoose(entry)}>
              {entry.keyword}
            </button>
            <button type="button" aria-label={`Remove ${entry.keyword}`} onClick={() => onRemove(entry.keyword)}>
              <X className="size-4" aria-hidden />
            </button>
          </li>
        ))}
      </ul>
    </Card>
  );
}

interface OverviewProps {
  series: ReturnType<typeof trendSeries> | null;
  snapshot: TrendsSnapshot | null;
  requestedAt: string | null;
  fetching: boolean;
  canMarkUnread: boolean;
  onMarkUnread: () => void;
}

const topEntries = <T extends { value: number }>(list: readonly T[] | undefined) =>
  [...(list ?? [])].sort((a, b) => b.value - a.value).slice(0, 8);

function TrendOverview({ series, snapshot, requestedAt, fetching, canMarkUnread, onMarkUnread }: OverviewProps) {
  const sent =
    requestedAt && !Number.isNaN(Date.parse(requestedAt))
      ? new Date(requestedAt).toLocaleString("en-US", {
          month: "short",
          day: "numeric",
          hour: "numeric",
          minute: "2-digit",
        })
      : null;
  const queries = series && snapshot ? topEntries(snapshot.data.relatedQueries[series.key]) : [];
  const topics = series && snapshot ? topEntries(snapshot.data.relatedTopics[series.key]) : [];
  return (
    <Card className="flex flex-col gap-3" aria-label="Trend overview">
      <div className="flex flex-wrap items-start justify-between gap-2">
        <div>
          <p className="text-xs font-semibold uppercase tracking-wide text-fg-subtle">Trend overview</p>
          <h3 className="text-lg font-semibold">{series ? `${series.key} interest` : "Awaiting trend data"}</h3>
          <p className="text-sm text-fg-muted">
            {series?.timeframeSummary ?? "Choose a keyword from the bank or type one above to populate this pane."}
          </p>
        </div>
        <div className="flex flex-col items-end gap-1 text-sm">
          {sent && <p className="text-fg-muted">{`Last query sent ${sent}`}</p>}
          {series?.peakInfo && <p className="font-semibold">{`Peak ${series.peakInfo.value}`}</p>}
          {canMarkUnread && (
            <Button variant="ghost" onClick={onMarkUnread}>
              Mark as unread
            </Button>
          )}
        </div>
      </div>
      {series?.peakInfo && (
        <p className="text-sm">{`Peak interest: ${series.peakInfo.value} on ${series.peakInfo.date}`}</p>
      )}
      {fetching ? (
        <p className="text-sm text-fg-muted">Loading chart...</p>
      ) : series ? (
        <TrendsLineChart dates={series.dates} values={series.values} />
      ) : (
        <p className="text-sm text-fg-muted">
          No trends data yet. Select a saved keyword or click <strong>Fetch trends</strong>.
        </p>
      )}
      {series && (
        <div className="grid gap-3 md:grid-cols-2">
          <RelatedList title="Related queries" rows={queries.map((entry) => [entry.query, entry.value])} />
          <RelatedList title="Related topics" rows={topics.map((entry) => [entry.topic, entry.value])} />
        </div>
      )}
    </Card>
  );
}

function RelatedList({ title, rows }: { title: string; rows: Array<[string, number]> }) {
  return (
    <section aria-label={title} className="flex flex-col gap-1">
      <h4 className="text-sm font-semibold">{title}</h4>
      {rows.length === 0 && <p className="text-sm text-fg-muted">None returned.</p>}
      {rows.map(([name, value]) => (
        <p key={name} className="flex justify-between gap-2 text-sm">
          <span className="truncate">{name}</span>
          <span className="text-fg-muted">{Math.round(value)}</span>
        </p>
      ))}
    </section>
  );
}
