// The setup part's pages in the main frame: settings, with the sections the
// shell assembles from every part, and About. The wizard itself is drawn by
// the root layout in place of the frame. Neither page nor the sections of the
// other parts are needed for the first frame, so each loads when first
// opened; the router waits for it before it shows the page.
import { createRoute, lazyRouteComponent, type AnyRoute } from "@tanstack/react-router";
import type { SettingsSections } from "../settings/settings-sections";
import { settingsSearchSchema } from "../settings/settings-search";

export function createSetupRoutes(parent: AnyRoute, loadSettingsSections: () => Promise<SettingsSections>) {
  const settings = lazyRouteComponent(async () => {
    const [{ SettingsRoute }, sections] = await Promise.all([
      import("../settings/settings-route"),
      loadSettingsSections(),
    ]);
    return { default: () => <SettingsRoute sections={sections} /> };
  });
  return [
    createRoute({
      getParentRoute: () => parent,
      path: "/settings",
      validateSearch: settingsSearchSchema,
      component: settings,
    }),
    createRoute({
      getParentRoute: () => parent,
      path: "/about",
      component: lazyRouteComponent(() => import("../about/about-workspace"), "AboutWorkspace"),
    }),
  ];
}
