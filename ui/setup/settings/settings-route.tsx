// The settings page at "/settings"; the search value `category` names the
// category it opens on, among the sections the page is given.
import { useSearch } from "@tanstack/react-router";
import type { SettingsSections } from "./settings-sections";
import { SettingsWorkspace } from "./settings-workspace";

export function SettingsRoute({ sections }: { sections: SettingsSections }) {
  const { category } = useSearch({ strict: false }) as { category?: unknown };
  const initialCategory = typeof category === "string" ? category : undefined;
  return <SettingsWorkspace key={initialCategory ?? ""} sections={sections} initialCategory={initialCategory} />;
}
