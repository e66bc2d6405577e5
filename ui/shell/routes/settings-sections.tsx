// The settings page's sections: the setup part's own, with those of the parts
// the settings page must not import itself (the navigation pane of the shell,
// the AI provider and model choice of the assistant, the vector database of
// the knowledge base).
import { ModelSelectionSection } from "../../assistant/components/model-selection-section";
import {
  ServiceProvidersSection,
  type AssistantSettingsSectionProps,
} from "../../assistant/components/service-providers-section";
import { VectorDatabaseSettingsSection } from "../../knowledge/settings-sections";
import { SettingsActionButtons } from "../../setup/settings/section-header";
import {
  builtCategoryIdsOf,
  setupSettingsSections,
  type SettingsSectionContext,
  type SettingsSections,
} from "../../setup/settings/settings-sections";
import { NavigationPaneSettingsSection } from "../navigation/navigation-pane-settings-section";

type Setters = SettingsSectionContext["setters"];

// The two AI categories edit the one assistant draft, through updates of the draft as it is.
const assistantDraftUpdate =
  (setters: Setters): AssistantSettingsSectionProps["onDraftChange"] =>
  (update) =>
    setters.setAssistant((current) => (current ? update(current) : current));

export const settingsSections: SettingsSections = {
  ...setupSettingsSections,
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
      <ServiceProvidersSection
        draft={drafts.assistant}
        onDraftChange={assistantDraftUpdate(setters)}
        actions={<SettingsActionButtons {...actions} />}
      />
    ),
  },
  "ai-model-selection": {
    usesDrafts: true,
    render: ({ drafts, setters, actions }) => (
      <ModelSelectionSection
        draft={drafts.assistant}
        onDraftChange={assistantDraftUpdate(setters)}
        actions={<SettingsActionButtons {...actions} />}
      />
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
};

export const builtCategoryIds = builtCategoryIdsOf(settingsSections);
