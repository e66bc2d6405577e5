// Connects the data layer's project writes to the shell: their success and
// failure toasts are shown and open editor tabs follow a renamed project.
import { setProjectFeedback } from "../../data";
import { useAppStore } from "../store/app-store";
import { errorMessageOf, showToast } from "./show-toast";

export function registerShellFeedback(): void {
  setProjectFeedback({
    showToast: (toast) => showToast(toast.title, toast.body, toast.variant),
    errorMessageOf: (error) => errorMessageOf(error),
    renameProjectTabs: (projectId, name) => useAppStore.getState().refreshEditorTabsForProject(projectId, name),
  });
}
