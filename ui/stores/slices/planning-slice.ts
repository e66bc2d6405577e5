// The planning pages' hand-over state: the framework each project shows, the
// project whose framework picker is open, and the section wizard to launch.
import type { SectionWizardLaunch } from "../app-store-types";
import { withoutKey } from "../editor-tab-list";
import { fieldSetter, type SliceSet } from "./slice-setters";

export interface PlanningState {
  selectedPlanningFrameworkIds: Record<string, string>;
  planningFrameworkPickerProjectId: string | null;
  sectionWizardLaunch: SectionWizardLaunch | null;
}

export interface PlanningActions {
  setSelectedPlanningFrameworkId(projectId: string, frameworkId: string | null): void;
  openPlanningFrameworkPicker(projectId: string): void;
  closePlanningFrameworkPicker(): void;
  openSectionWizard(projectId: string, section: string): void;
  clearSectionWizard(): void;
}

export const planningDefaults = (): PlanningState => ({
  selectedPlanningFrameworkIds: {},
  planningFrameworkPickerProjectId: null,
  sectionWizardLaunch: null,
});

export function createPlanningSlice(set: SliceSet<PlanningState>): PlanningActions {
  const field = fieldSetter(set);
  return {
    setSelectedPlanningFrameworkId: (projectId, frameworkId) =>
      set((state) => {
        const current = state.selectedPlanningFrameworkIds[projectId] ?? null;
        const next = frameworkId || null;
        if (current === next) return state;
        return {
          selectedPlanningFrameworkIds: next
            ? { ...state.selectedPlanningFrameworkIds, [projectId]: next }
            : withoutKey(state.selectedPlanningFrameworkIds, projectId),
        };
      }),
    openPlanningFrameworkPicker: field("planningFrameworkPickerProjectId"),
    closePlanningFrameworkPicker: () => field("planningFrameworkPickerProjectId")(null),
    // Always a new launch, so a repeated request for the same section is seen.
    openSectionWizard: (projectId, section) =>
      set((state) => ({ sectionWizardLaunch: { id: (state.sectionWizardLaunch?.id ?? 0) + 1, projectId, section } })),
    clearSectionWizard: () => field("sectionWizardLaunch")(null),
  };
}
