// The cached reads and the four user-started writes of the momentum views.
// The views that show reports first write the reports that have come due, so
// an inbox is complete the moment it is drawn.
import { useMutation, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { isDesktopShell } from "../../bridge";
import { queryKeyPrefixes, queryKeys } from "../../data";
import { progressionService, type ProgressionService } from "../services/progression-service";
import { userScopeId, type ProgressionScope } from "../types";

const progressionKeyPrefixes = [
  queryKeyPrefixes.progressionProfile,
  queryKeyPrefixes.progressionEvents,
  queryKeyPrefixes.rewardVault,
  queryKeyPrefixes.rewardInventory,
  queryKeyPrefixes.reportInbox,
  queryKeyPrefixes.reportDeliveries,
] as const;

export function refreshProgressionQueries(queryClient: QueryClient): Promise<void> {
  return Promise.all(progressionKeyPrefixes.map((queryKey) => queryClient.invalidateQueries({ queryKey }))).then(
    () => undefined,
  );
}

export const useUserProgressionProfile = (service: ProgressionService = progressionService) =>
  useQuery({
    queryKey: queryKeys.progressionProfile("user", userScopeId),
    queryFn: () => service.getUserProfile(),
    enabled: isDesktopShell(),
  });

export const useProjectMomentumView = (projectId?: string | null, service: ProgressionService = progressionService) =>
  useQuery({
    queryKey: projectId
      ? queryKeys.progressionProfile("project", projectId)
      : [...queryKeyPrefixes.progressionProfile, "project", "", "disabled"],
    queryFn: async () => {
      await service.refreshDueReports({ projectId });
      return service.getProjectMomentumView(projectId ?? "");
    },
    enabled: Boolean(projectId) && isDesktopShell(),
  });

export const useRewardVault = (service: ProgressionService = progressionService) =>
  useQuery({
    queryKey: queryKeys.rewardVault(userScopeId),
    queryFn: async () => {
      await service.refreshDueReports({});
      return service.getRewardVault();
    },
    enabled: isDesktopShell(),
  });

export const useReportInbox = (projectId?: string | null, service: ProgressionService = progressionService) =>
  useQuery({
    queryKey: queryKeys.reportInbox(projectId || userScopeId),
    queryFn: async () => {
      await service.refreshDueReports({ projectId: projectId ?? null });
      return service.listReportDeliveries(userScopeId, projectId ?? null);
    },
    enabled: isDesktopShell(),
  });

function useProgressionMutation<T, R>(run: (argument: T) => Promise<R>) {
  const queryClient = useQueryClient();
  return useMutation({ mutationFn: run, onSuccess: () => refreshProgressionQueries(queryClient) });
}

export const useRedeemReward = (service: ProgressionService = progressionService) =>
  useProgressionMutation((rewardId: string) => service.redeemReward(rewardId));

export const usePrestigeProfile = (service: ProgressionService = progressionService) =>
  useProgressionMutation((target: { scope: ProgressionScope; scopeId: string }) =>
    service.prestigeProfile(target.scope, target.scopeId),
  );

export const useMarkReportRead = (service: ProgressionService = progressionService) =>
  useProgressionMutation((deliveryId: string) => service.markReportRead(deliveryId));

export const useRecoverStreak = (service: ProgressionService = progressionService) =>
  useProgressionMutation((_: void) => service.applyStreakRecovery(userScopeId));
