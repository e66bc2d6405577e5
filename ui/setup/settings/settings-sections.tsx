// Which section each settings category shows. A category is listed on the page
// once it has an entry in the sections the page is given: the setup part's own
// (General, Insights and the workspace storage) and those the shell adds from the other
// parts. Mounting a new one is one entry, given the drafts it edits, their
// setters and the shared Reset and Save buttons.
import type { ReactNode } from "react";
import { DangerZoneSection } from "./danger-zone";
import { GeneralSection } from "./general-section";
import { InsightsSection } from "./insights-section";
import type { SettingsActions } from "./section-header";
import { settingsCategories, type SettingsCategory, type SettingsCategoryId } from "./settings-categories";
import type { SettingsDrafts } from "./use-settings-drafts";

type Drafts = SettingsDrafts["drafts"];
// Every draft exists once the page has loaded them; sections never see a missing one.
export type LoadedDrafts = { [K in keyof Drafts]-?: NonNullable<Drafts[K]> };

export interface SettingsSectionContext {
  drafts: LoadedDrafts;
  setters: SettingsDrafts["setters"];
  actions: SettingsActions;
}

export interface SettingsSection {
  // False for a category that acts at once through its commands and edits no draft.
  usesDrafts: boolean;
  render: (context: SettingsSectionContext) => ReactNode;
}

export type SettingsSections = Partial<Record<SettingsCategoryId, SettingsSection>>;

export const setupSettingsSections: SettingsSections = {
  general: {
    usesDrafts: true,
    render: ({ drafts, setters, actions }) => (
      <GeneralSection
        theme={drafts.theme}
        onThemeChange={setters.setTheme}
        home={drafts.home}
        onHomeChange={setters.setHome}
        actions={actions}
      />
    ),
  },
  insights: {
    usesDrafts: true,
    render: ({ drafts, setters, actions }) => (
      <InsightsSection
        insights={drafts.insights}
        onInsightsChange={setters.setInsights}
        newsFeed={drafts.newsFeed}
        onNewsFeedChange={setters.setNewsFeed}
        actions={actions}
      />
    ),
  },
  "workspace-storage": { usesDrafts: false, render: () => <DangerZoneSection /> },
};

export const builtCategoryIdsOf = (sections: SettingsSections): ReadonlySet<SettingsCategoryId> =>
  new Set(settingsCategories.map((c) => c.id).filter((id) => sections[id] !== undefined));

export const shownCategoriesOf = (sections: SettingsSections): SettingsCategory[] => {
  const built = builtCategoryIdsOf(sections);
  return settingsCategories.filter((c) => built.has(c.id));
};
