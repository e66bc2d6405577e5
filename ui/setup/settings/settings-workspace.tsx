// The settings page: the category list on the left, the chosen category on
// the right. The drafts are shared by every category and live only while the
// page is shown; switching categories keeps them.
import { useState } from "react";
import { cx } from "../../components";
import { initialCategoryOf, type SettingsCategoryId } from "./settings-categories";
import { builtCategoryIdsOf, shownCategoriesOf, type LoadedDrafts, type SettingsSections } from "./settings-sections";
import { useSettingsDrafts, type SettingsDrafts } from "./use-settings-drafts";

interface CategoryListProps {
  sections: SettingsSections;
  selected: SettingsCategoryId;
  onSelect: (id: SettingsCategoryId) => void;
}

function CategoryList({ sections, selected, onSelect }: CategoryListProps) {
  return (
    <nav aria-label="Settings categories" className="space-y-1">
      {shownCategoriesOf(sections).map(({ id, label, description, icon: Icon }) => {
        const danger = id === "workspace-storage";
        const active = id === selected;
        return (
          <button
            key={id}
            type="button"
            aria-current={active ? "page" : undefined}
            onClick={() => onSelect(id)}
            className={cx(
              "flex w-full items-start gap-3 rounded-lg px-3 py-2 text-left transition-colors",
              danger
                ? active
                  ? "bg-red-600/10 text-red-700 dark:text-red-400"
                  : "text-red-600 hover:bg-red-600/5 dark:text-red-400"
                : active
                  ? "bg-accent/10 text-fg"
                  : "text-fg-muted hover:bg-surface-muted hover:text-fg",
            )}
          >
            <Icon className="mt-0.5 size-4 shrink-0" aria-hidden />
            <span className="min-w-0">
              <span className="block text-sm font-medium">{label}</span>
              <span className={cx("block text-xs", danger ? "opacity-80" : "text-fg-subtle")}>{description}</span>
            </span>
          </button>
        );
      })}
    </nav>
  );
}

interface CategoryContentProps {
  sections: SettingsSections;
  category: SettingsCategoryId;
  state: SettingsDrafts;
}

function CategoryContent({ sections, category, state }: CategoryContentProps) {
  const section = sections[category] ?? sections.general!;
  const actions = { onReset: state.reset, onSave: () => void state.save(), saving: state.saving, saved: state.saved };
  if (!section.usesDrafts)
    return <>{section.render({ drafts: state.drafts as LoadedDrafts, setters: state.setters, actions })}</>;
  if (!state.ready) return <p className="text-sm text-fg-muted">Loading settings...</p>;
  return <>{section.render({ drafts: state.drafts as LoadedDrafts, setters: state.setters, actions })}</>;
}

export interface SettingsWorkspaceProps {
  sections: SettingsSections;
  initialCategory?: string;
}

export function SettingsWorkspace({ sections, initialCategory }: SettingsWorkspaceProps) {
  const [category, setCategory] = useState<SettingsCategoryId>(() =>
    initialCategoryOf(initialCategory, builtCategoryIdsOf(sections)),
  );
  const state = useSettingsDrafts();
  return (
    <div className="mx-auto flex max-w-6xl gap-8 px-2 py-4">
      <aside className="w-64 shrink-0 space-y-5">
        <div className="space-y-1">
          <div className="text-xs font-medium uppercase tracking-wide text-fg-subtle">Settings</div>
          <h1 className="text-xl font-semibold text-fg">Workspace settings</h1>
          <p className="text-sm text-fg-muted">Manage your local settings and preferences in Tavorin.</p>
        </div>
        <CategoryList sections={sections} selected={category} onSelect={setCategory} />
      </aside>
      <main className="min-w-0 flex-1">
        <CategoryContent sections={sections} category={category} state={state} />
      </main>
    </div>
  );
}
