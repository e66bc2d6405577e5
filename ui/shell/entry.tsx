// Starts the front end inside the window's web view: one query cache and one
// router for the whole run, rendered into the page's "root" element.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { registerKnowledgeCleanup } from "../knowledge/services/knowledge-cleanup";
import { knowledgeFileTextExtraction } from "../knowledge/services/file-text-extraction";
import { knowledgeIndexSync, knowledgeSearch } from "../knowledge/services/knowledge-search";
import { addProjectDeletionHook } from "../data";
import { registerPlanningCleanup } from "../workspace/planning/planning-cleanup";
import { registerProjectOverviewCleanup } from "../projects/overview/services/project-overview-cleanup";
import { removeKnowledgeItemOrder } from "../stores/item-order";
import { registerKnowledgeIndexSync } from "../workspace/knowledge-index-sync";
import { registerKnowledgeSearch } from "../workspace/knowledge-search";
import { registerKnowledgeMeetings } from "../workspace/meeting-sessions";
import { knowledgeMeetings } from "../meetings";
import { registerFileTextExtraction } from "../workspace/file-text-extraction";
import { App } from "./app";
import { createQueryClient } from "./query-client";
import { createAppRouter } from "./router";
import { persistDismissedNotifications } from "./notifications/dismissed-notifications";
import { registerShellFeedback } from "./toasts/shell-feedback";
import { registerProgressionLater } from "../momentum/services/register-progression-later";
import { firstPageShown } from "./first-page-shown";
import { writePendingOnExit } from "./pending-writes-on-exit";
import "./styles.css";

export function startFrontEnd(element: HTMLElement | null): void {
  if (!element) return;
  registerPlanningCleanup();
  registerKnowledgeCleanup();
  registerKnowledgeSearch(knowledgeSearch);
  registerKnowledgeIndexSync(knowledgeIndexSync);
  registerKnowledgeMeetings(knowledgeMeetings);
  registerFileTextExtraction(knowledgeFileTextExtraction);
  registerProjectOverviewCleanup();
  addProjectDeletionHook(({ projectId }) => removeKnowledgeItemOrder(projectId));
  registerShellFeedback();
  writePendingOnExit();
  persistDismissedNotifications();
  const queryClient = createQueryClient();
  const router = createAppRouter(queryClient);
  void registerProgressionLater(queryClient, firstPageShown(router)).catch((error) => {
    console.warn("Could not start recording progression.", error);
  });
  createRoot(element).render(
    <StrictMode>
      <App queryClient={queryClient} router={router} />
    </StrictMode>,
  );
}
