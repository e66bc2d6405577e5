// Which section each settings category shows. A category is listed on the page
// once it has an entry here: mounting a new one is one entry, given the drafts
// it edits, their setters and the shared Reset and Save buttons.
import type { ReactNode } from "react";
import { ModelSelectionSection, ServiceProvidersSection, type AssistantSettingsSectionProps } from "../../assistant";
import { VectorDatabaseSettingsSection } from "../../knowledge/settings-sections";
import { NavigationPaneSettingsSection } from "../../shell/navigation/navigation-pane-settings-section";
import { DangerZoneSection } from "./danger-zone";
import { GeneralSection } from "./general-section";
import { SettingsActionButtons, type SettingsActions } from "./section-header";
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

interface SettingsSection {
  // False for a category that acts at once through its commands and edits no draft.
  usesDrafts: boolean;
  render: (context: SettingsSectionContext) => ReactNode;
}

// The two AI categories edit the one assistant draft, through updates of the draft as it is.
const assistantDraftUpdate = (setters: SettingsDrafts["setters"]): AssistantSettingsSectionProps["onDraftChange"] =>
  (update) => setters.setAssistant((current) => (current ? update(current) : current));

export const settingsSections: Partial<Record<SettingsCategoryId, SettingsSection>> = {
  general: {
    usesDrafts: true,
    render: ({ drafts, setters, actions }) => (
      <GeneralSection theme={drafts.theme} onThemeChange={setters.setTheme} home={drafts.home} onHomeChange={setters.setHome} actions={actions} />
    ),
  },
  "navigation-pane": {
    usesDrafts: true,
    render: ({ drafts, setters, actions }) => (
      <NavigationPaneSettingsSection
        draft={drafts.navigation}
        onChange={(patch) => setters.setNavigation((current) => (current ? { ...current, ...patch } : current))}
        actions={<SettingsActionButtons {...actions} />}
      />
    ),
  },
  "ai-provider": {
    usesDrafts: true,
    render: ({ drafts, setters, actions }) => (
      <ServiceProvidersSection draft={drafts.assistant} onDraftChange={assistantDraftUpdate(setters)} actions={<SettingsActionButtons {...actions} />} />
    ),
  },
  "ai-model-selection": {
    usesDrafts: true,
    render: ({ drafts, setters, actions }) => (
      <ModelSelectionSection draft={drafts.assistant} onDraftChange={assistantDraftUpdate(setters)} actions={<SettingsActionButtons {...actions} />} />
    ),
  },
  "vector-database": {
    usesDrafts: true,
    render: ({ drafts, setters, actions }) => (
      <VectorDatabaseSettingsSection
        assistant={drafts.assistant}
        draft={drafts.vector}
        onChange={(patch) => setters.setVector((current) => (current ? { ...current, ...patch } : current))}
        actions={<SettingsActionButtons {...actions} />}
      />
    ),
  },
  "workspace-storage": { usesDrafts: false, render: () => <DangerZoneSection /> },
};

export const builtCategoryIds: ReadonlySet<SettingsCategoryId> = new Set(
  settingsCategories.map((c) => c.id).filter((id) => settingsSections[id] !== undefined),
);

export const shownCategories = (): SettingsCategory[] => settingsCategories.filter((c) => builtCategoryIds.has(c.id));
