// Starts the front end inside the window's web view: one query cache and one
// router for the whole run, rendered into the page's "root" element.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { z } from "zod";
import { registerKnowledgeCleanup } from "../knowledge/services/knowledge-cleanup";
import { addProjectDeletionHook } from "../data";
import { registerPlanningCleanup } from "../projects/services/planning-cleanup";
import { registerProjectOverviewCleanup } from "../projects/services/project-overview-cleanup";
import { removeKnowledgeItemOrder } from "../stores/item-order";
import { App } from "./app";
import { createQueryClient } from "./query-client";
import { createAppRouter } from "./router";
import { persistDismissedNotifications } from "./notifications/dismissed-notifications";
import { registerShellFeedback } from "./toasts/shell-feedback";
import { registerProgression } from "../momentum/services/register-progression";
import "./styles.css";

// The page runs under a content security policy without 'unsafe-eval'; the
// schema library must not try to compile validators at run time.
z.config({ jitless: true });

export function startFrontEnd(element: HTMLElement | null): void {
  if (!element) return;
  registerPlanningCleanup();
  registerKnowledgeCleanup();
  registerProjectOverviewCleanup();
  addProjectDeletionHook(({ projectId }) => removeKnowledgeItemOrder(projectId));
  registerShellFeedback();
  persistDismissedNotifications();
  const queryClient = createQueryClient();
  registerProgression(queryClient);
  const router = createAppRouter(queryClient);
  createRoot(element).render(
    <StrictMode>
      <App queryClient={queryClient} router={router} />
    </StrictMode>,
  );
}
