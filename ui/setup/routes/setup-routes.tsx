// The setup part's pages in the main frame: settings, with the sections the
// shell assembles from every part, and About. The wizard itself is drawn by
// the root layout in place of the frame.
import { createRoute, type AnyRoute } from "@tanstack/react-router";
import { AboutWorkspace } from "../about/about-workspace";
import { SettingsRoute, settingsSearchSchema } from "../settings/settings-route";
import type { SettingsSections } from "../settings/settings-sections";

export function createSetupRoutes(parent: AnyRoute, settingsSections: SettingsSections) {
  return [
    createRoute({ getParentRoute: () => parent, path: "/settings", validateSearch: settingsSearchSchema, component: () => <SettingsRoute sections={settingsSections} /> }),
    createRoute({ getParentRoute: () => parent, path: "/about", component: AboutWorkspace }),
  ];
}
