// Bookmarking and pinning one article of a project, from a feed card or the
// reader: both live in the navigation-pane settings.
import {
  nowIso,
  reportAction,
  toggleWaypointPin,
  useNavigationPaneSettings,
  useUpdateNavigationPaneSettings,
  waypointLimits,
  type NewsBookmark,
  type WaypointPin,
} from "../../data";
import { showToast } from "../../components";

export function useArticleActions(projectId: string) {
  const settings = useNavigationPaneSettings();
  const update = useUpdateNavigationPaneSettings();
  const bookmarks = (settings.data?.newsBookmarks ?? []).filter((bookmark) => bookmark.projectId === projectId);
  const pins = settings.data?.waypointPins ?? [];
  const isBookmarked = (articleId: string) => bookmarks.some((bookmark) => bookmark.articleId === articleId);
  const isPinned = (articleId: string) =>
    pins.some((pin) => pin.kind === "news-article" && pin.projectId === projectId && pin.articleId === articleId);
  const toggleBookmark = (bookmark: NewsBookmark) => {
    const all = settings.data?.newsBookmarks ?? [];
    const present = all.some((stored) => stored.projectId === projectId && stored.articleId === bookmark.articleId);
    if (present) {
      update.mutate({
        newsBookmarks: all.filter(
          (stored) => !(stored.projectId === projectId && stored.articleId === bookmark.articleId),
        ),
      });
      return;
    }
    if (all.length >= waypointLimits.bookmarks) {
      showToast("Bookmark not saved", `At most ${waypointLimits.bookmarks} articles can be bookmarked.`, "error");
      return;
    }
    const savedAt = nowIso();
    update.mutate({ newsBookmarks: [...all, { ...bookmark, savedAt }] });
    reportAction({
      action: "news_article_saved",
      entityId: bookmark.articleId,
      projectId,
      occurredAt: savedAt,
      metadata: {
        normalizedContent: `${bookmark.title ?? ""}|${bookmark.url}`.toLowerCase(),
        title: bookmark.title ?? "",
      },
    });
  };
  const togglePin = (pin: WaypointPin, on: boolean) => {
    if (!settings.data) return;
    update.mutate(toggleWaypointPin(settings.data, pin, on));
  };
  return { bookmarks, isBookmarked, isPinned, toggleBookmark, togglePin };
}
