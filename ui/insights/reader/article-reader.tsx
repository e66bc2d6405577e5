// The article reader: the publisher's page, fetched by the native core, shown
// as a cleaned copy in a frame that may run no script and reach nothing of the
// app. A page with too little text, or one that could not be fetched, is loaded
// by its address in the same sandboxed frame; only web addresses are.
import { useEffect, useMemo, useState } from "react";
import { useQuery } from "@tanstack/react-query";
import { Bookmark, BookmarkCheck, ExternalLink, Pin, PinOff, RefreshCw } from "lucide-react";
import { invokeChecked, openExternalUrl, z } from "../../bridge";
import { Button, Card, EmptyStateCard, TextInput, showToast } from "../../components";
import { useAppStore } from "../../stores";
import { hostLabel } from "../../workspace/insights/feed-document";
import { useArticleActions } from "../news-feed/article-actions";
import { readArticlePage } from "./clean-article";

export const articleFrameSandbox = "allow-forms allow-popups allow-popups-to-escape-sandbox";

const fetchedArticle = z.object({ finalUrl: z.string(), html: z.string() });

export interface ArticleReaderProps {
  projectId: string;
  articleId: string;
  url: string;
  title?: string;
  feedTitle?: string;
  publishedAt?: string;
}

function isWebAddress(address: string): boolean {
  try {
    const { protocol } = new URL(address);
    return protocol === "http:" || protocol === "https:";
  } catch {
    return false;
  }
}

const shortDate = (iso?: string) => {
  const time = iso ? Date.parse(iso) : Number.NaN;
  return Number.isNaN(time)
    ? null
    : new Date(time).toLocaleDateString("en-US", { month: "short", day: "numeric", year: "numeric" });
};

export function ArticleReader({ projectId, articleId, url, title, feedTitle, publishedAt }: ArticleReaderProps) {
  const page = useQuery({
    queryKey: ["news-article-page", url],
    queryFn: () => invokeChecked("fetch_article_html", { url }, fetchedArticle),
    staleTime: 10 * 60_000,
    retry: 1,
  });
  const shownUrl = page.data?.finalUrl || url;
  const read = useMemo(
    () => (page.data ? readArticlePage(page.data.html, page.data.finalUrl || url) : null),
    [page.data, url],
  );
  const copy = read?.copy ?? null;
  const shownTitle = read?.title || title || "News article";
  // Without a copy the frame loads the page itself: the given address when the fetch failed.
  const frameUrl = page.isError ? url : shownUrl;
  const [copied, setCopied] = useState(false);
  const actions = useArticleActions(projectId);
  const pinned = actions.isPinned(articleId);
  const bookmarked = actions.isBookmarked(articleId);
  const details = { ...(feedTitle ? { feedTitle } : {}), ...(publishedAt ? { publishedAt } : {}) };

  useEffect(() => {
    const store = useAppStore.getState();
    const tab = store.editorTabs.find((entry) => entry.id === store.activeEditorTabId);
    if (tab?.type === "news_article" && tab.title !== shownTitle) store.upsertEditorTab({ ...tab, title: shownTitle });
  }, [shownTitle]);

  const copyUrl = async () => {
    try {
      await navigator.clipboard.writeText(shownUrl);
      setCopied(true);
      setTimeout(() => setCopied(false), 1400);
    } catch {
      // The label stays as it was.
    }
  };
  const openOutside = () =>
    void openExternalUrl(shownUrl).catch(() =>
      showToast("Could not open the article", "The browser could not be started for this address.", "error"),
    );
  const chips = ["News Article", feedTitle, shortDate(publishedAt), hostLabel(shownUrl)].filter(Boolean) as string[];

  return (
    <div className="flex flex-col gap-4 p-4">
      <Card className="flex flex-col gap-3">
        <div className="flex flex-wrap gap-2">
          {chips.map((chip) => (
            <span key={chip} className="rounded-full bg-surface-muted px-2 py-0.5 text-xs">
              {chip}
            </span>
          ))}
        </div>
        <h1 className="text-2xl font-semibold">{shownTitle}</h1>
        <div className="flex flex-wrap items-center gap-2">
          <Button
            variant="secondary"
            aria-label={pinned ? "Remove article from Waypoints" : "Add article to Waypoints"}
            onClick={() =>
              actions.togglePin(
                { kind: "news-article", projectId, articleId, url, title: shownTitle, ...details },
                !pinned,
              )
            }
          >
            {pinned ? <PinOff className="size-4" aria-hidden /> : <Pin className="size-4" aria-hidden />}
          </Button>
          <Button
            variant="secondary"
            aria-label={bookmarked ? "Remove bookmark" : "Save bookmark"}
            onClick={() =>
              actions.toggleBookmark({ projectId, articleId, url, title: shownTitle, label: shownTitle, ...details })
            }
          >
            {bookmarked ? (
              <BookmarkCheck className="size-4" aria-hidden />
            ) : (
              <Bookmark className="size-4" aria-hidden />
            )}
          </Button>
          <Button variant="secondary" onClick={() => void page.refetch()} disabled={page.isFetching}>
            <RefreshCw className="size-4" aria-hidden /> Refresh article
          </Button>
          <TextInput aria-label="Article URL" readOnly value={shownUrl} className="min-w-0 flex-1" />
          <Button
            variant="secondary"
            onClick={openOutside}
            title="Opens the article in your browser, which can help if the page is not rendering properly in the app."
          >
            <ExternalLink className="size-4" aria-hidden /> Open in browser
          </Button>
          <Button variant="secondary" onClick={() => void copyUrl()}>
            {copied ? "URL copied" : "Copy URL"}
          </Button>
        </div>
      </Card>
      {page.isPending ? (
        <Card>
          <p className="text-sm text-fg-muted">Loading article...</p>
        </Card>
      ) : copy ? (
        <iframe
          title={shownTitle}
          sandbox={articleFrameSandbox}
          referrerPolicy="strict-origin-when-cross-origin"
          srcDoc={copy}
          className="h-[75vh] w-full rounded-lg border border-line bg-white"
        />
      ) : (
        <>
          {page.isError && (
            <p role="note" className="rounded-lg border border-line bg-surface-muted px-3 py-2 text-sm">
              The article could not be fetched for embedded rendering, so Tavorin is falling back to the publisher page
              directly.
            </p>
          )}
          {isWebAddress(frameUrl) ? (
            <iframe
              title={shownTitle}
              sandbox={articleFrameSandbox}
              referrerPolicy="strict-origin-when-cross-origin"
              src={frameUrl}
              className="h-[75vh] w-full rounded-lg border border-line bg-white"
            />
          ) : (
            <EmptyStateCard
              title="Article unavailable"
              description="This article tab is missing its source URL, so the page cannot be rendered."
            />
          )}
        </>
      )}
    </div>
  );
}
