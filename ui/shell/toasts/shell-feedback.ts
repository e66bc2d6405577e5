// Connects the data layer's project writes to the shell: their history events
// are recorded, their success and failure toasts are shown and open editor
// tabs follow a renamed project.
import { setProjectFeedback } from "../../data";
import { recordHistoryEvent, useAppStore } from "../../stores";
import { errorMessageOf, showToast } from "../../components";

export function registerShellFeedback(): void {
  setProjectFeedback({
    recordEvent: (event) => recordHistoryEvent(event),
    showToast: (toast) => showToast(toast.title, toast.body, toast.variant),
    errorMessageOf: (error) => errorMessageOf(error),
    renameProjectTabs: (projectId, name) => useAppStore.getState().refreshEditorTabsForProject(projectId, name),
  });
}
