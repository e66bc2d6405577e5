// The setup part's pages in the main frame: settings and About. The wizard
// itself is drawn by the root layout in place of the frame.
import { createRoute, type AnyRoute } from "@tanstack/react-router";
import { AboutWorkspace } from "../about/about-workspace";
import { SettingsRoute, settingsSearchSchema } from "../settings/settings-route";

export function createSetupRoutes(parent: AnyRoute) {
  return [
    createRoute({ getParentRoute: () => parent, path: "/settings", validateSearch: settingsSearchSchema, component: SettingsRoute }),
    createRoute({ getParentRoute: () => parent, path: "/about", component: AboutWorkspace }),
  ];
}
