// Connects the progression service to the rest of the window at start-up:
// every feature's reported action is recorded, and the momentum views are
// refreshed once the award is stored. Reports due since the last run are
// written once at start.
import type { QueryClient } from "@tanstack/react-query";
import { isDesktopShell } from "../../bridge";
import { setActionRecorder, type ActionRequest } from "../../data";
import { refreshProgressionQueries } from "../hooks/progression-queries";
import { progressionService, type ProgressionService } from "./progression-service";

export function registerProgression(queryClient: QueryClient, service: ProgressionService = progressionService): void {
  setActionRecorder(async (request: ActionRequest) => {
    await service.recordAction(request);
    await refreshProgressionQueries(queryClient);
  });
  if (isDesktopShell()) void service.refreshDueReports({}).catch(() => undefined);
}
