// The start page of the application: the workspace overview.
import { HomeWorkspace } from "../home/home-workspace";

export function HomeRoute() {
  return <HomeWorkspace />;
}
