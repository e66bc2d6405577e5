// Cached reads and writes of the settings records for pages (keys of the query
// key factory). Reads only run inside the desktop shell.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { isDesktopShell } from "../../bridge";
import { queryKeys } from "../api/query-keys";
import { assistantSettingsDefaults } from "../services/assistant-settings";
import {
  normalizeHomePageSettings,
  normalizeInsightsSettings,
  normalizeNewsFeedSettings,
  normalizeProductTourState,
  normalizeVectorDatabaseSettings,
} from "../services/settings-records";
import { settingsService } from "../services/settings-service";
import type {
  AssistantSettingsPatch,
  HomePageSettings,
  InsightsSettings,
  NavigationPaneSettings,
  NewsFeedSettings,
  ProductTourState,
  VectorDatabaseSettings,
} from "../types/settings";
import { optimisticSettingsWrite, overlayAssistantSettings, plainSettingsWrite } from "./settings-mutations";

const service = settingsService;

export const useAssistantSettings = () =>
  useQuery({
    queryKey: queryKeys.assistantSettings,
    queryFn: () => service.getAssistantSettings(),
    enabled: isDesktopShell(),
  });

export function useUpdateAssistantSettings() {
  const queryClient = useQueryClient();
  return useMutation(
    optimisticSettingsWrite(queryClient, {
      key: queryKeys.assistantSettings,
      update: (patch: AssistantSettingsPatch) => service.updateAssistantSettings(patch),
      defaults: assistantSettingsDefaults,
      overlay: overlayAssistantSettings,
    }),
  );
}

export const useNavigationPaneSettings = () =>
  useQuery({
    queryKey: queryKeys.navigationPaneSettings,
    queryFn: () => service.getNavigationPaneSettings(),
    enabled: isDesktopShell(),
  });

export function useUpdateNavigationPaneSettings() {
  const queryClient = useQueryClient();
  return useMutation(
    plainSettingsWrite(queryClient, {
      key: queryKeys.navigationPaneSettings,
      update: (patch: Partial<NavigationPaneSettings>) => service.updateNavigationPaneSettings(patch),
    }),
  );
}

export const useHomePageSettings = () =>
  useQuery({
    queryKey: queryKeys.homePageSettings,
    queryFn: () => service.getHomePageSettings(),
    enabled: isDesktopShell(),
  });

export function useUpdateHomePageSettings() {
  const queryClient = useQueryClient();
  return useMutation(
    optimisticSettingsWrite(queryClient, {
      key: queryKeys.homePageSettings,
      update: (patch: Partial<HomePageSettings>) => service.updateHomePageSettings(patch),
      defaults: () => normalizeHomePageSettings({}),
    }),
  );
}

export const useInsightsSettings = () =>
  useQuery({
    queryKey: queryKeys.insightsSettings,
    queryFn: () => service.getInsightsSettings(),
    enabled: isDesktopShell(),
  });

export function useUpdateInsightsSettings() {
  const queryClient = useQueryClient();
  return useMutation(
    optimisticSettingsWrite(queryClient, {
      key: queryKeys.insightsSettings,
      update: (patch: Partial<InsightsSettings>) => service.updateInsightsSettings(patch),
      defaults: () => normalizeInsightsSettings({}),
    }),
  );
}

export const useNewsFeedSettings = () =>
  useQuery({
    queryKey: queryKeys.newsFeedSettings,
    queryFn: () => service.getNewsFeedSettings(),
    enabled: isDesktopShell(),
  });

export function useUpdateNewsFeedSettings() {
  const queryClient = useQueryClient();
  return useMutation(
    optimisticSettingsWrite(queryClient, {
      key: queryKeys.newsFeedSettings,
      update: (patch: Partial<NewsFeedSettings>) => service.updateNewsFeedSettings(patch),
      defaults: () => normalizeNewsFeedSettings({}),
      alsoRefresh: [["news-feed"]],
    }),
  );
}

export const useVectorDatabaseSettings = () =>
  useQuery({
    queryKey: queryKeys.vectorDatabaseSettings,
    queryFn: () => service.getVectorDatabaseSettings(),
    enabled: isDesktopShell(),
  });

export function useUpdateVectorDatabaseSettings() {
  const queryClient = useQueryClient();
  return useMutation(
    optimisticSettingsWrite(queryClient, {
      key: queryKeys.vectorDatabaseSettings,
      update: (patch: Partial<VectorDatabaseSettings>) => service.updateVectorDatabaseSettings(patch),
      defaults: () => normalizeVectorDatabaseSettings({}),
    }),
  );
}

export const useProductTourState = () =>
  useQuery({
    queryKey: queryKeys.productTourState,
    queryFn: () => service.getProductTourState(),
    enabled: isDesktopShell(),
  });

export function useUpdateProductTourState() {
  const queryClient = useQueryClient();
  return useMutation(
    optimisticSettingsWrite(queryClient, {
      key: queryKeys.productTourState,
      update: (patch: Partial<ProductTourState>) => service.updateProductTourState(patch),
      defaults: () => normalizeProductTourState({}),
    }),
  );
}
