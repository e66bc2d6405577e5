// The workspace-wide pages that belong to no project: history and search.
import { HistoryPage } from "../history/history-page";
import { SearchPage } from "../search/search-page";
import { usePageView } from "./use-page-view";

export function HistoryRoute() {
  usePageView("history");
  return <HistoryPage />;
}

export function SearchRoute() {
  usePageView("search");
  return <SearchPage />;
}
