// The start page of the application: the workspace overview.
import { HomeWorkspace } from "../home/home-workspace";
import { usePageView } from "./use-page-view";

export function HomeRoute() {
  usePageView("home");
  return <HomeWorkspace />;
}
