// The workspace-wide pages that belong to no project: history and search.
import { HistoryPage } from "../history/history-page";
import { SearchPage } from "../search/search-page";

export function HistoryRoute() {
  return <HistoryPage />;
}

export function SearchRoute() {
  return <SearchPage />;
}
