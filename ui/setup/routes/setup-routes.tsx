// The setup part's pages in the main frame: settings, with the sections the
// shell assembles from every part, and About. The wizard itself is drawn by
// the root layout in place of the frame. Neither page is needed for the first
// frame, so each loads when first opened; the router waits for it before it
// shows the page.
import { createRoute, lazyRouteComponent, type AnyRoute } from "@tanstack/react-router";
import type { SettingsSections } from "../settings/settings-sections";
import { settingsSearchSchema } from "../settings/settings-search";

const SettingsPage = lazyRouteComponent(() => import("../settings/settings-route"), "SettingsRoute");

export function createSetupRoutes(parent: AnyRoute, settingsSections: SettingsSections) {
  // The router loads a page's code through its component's preload before it
  // shows the page; the wrapper that hands over the sections keeps it.
  const settings = Object.assign(() => <SettingsPage sections={settingsSections} />, { preload: SettingsPage.preload });
  return [
    createRoute({ getParentRoute: () => parent, path: "/settings", validateSearch: settingsSearchSchema, component: settings }),
    createRoute({
      getParentRoute: () => parent, path: "/about",
      component: lazyRouteComponent(() => import("../about/about-workspace"), "AboutWorkspace"),
    }),
  ];
}
