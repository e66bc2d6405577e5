// One draft per settings record while the settings page is open. The
// assistant draft is taken once, when its record first arrives, so a key the
// user is typing is never replaced by a later refresh; the other drafts follow
// their records. "Save settings" writes all six records together and reports
// once, whatever number of writes failed.
import { useCallback, useEffect, useRef, useState } from "react";
import {
  useAssistantSettings,
  useHomePageSettings,
  useInsightsSettings,
  useNavigationPaneSettings,
  useNewsFeedSettings,
  useUpdateAssistantSettings,
  useUpdateHomePageSettings,
  useUpdateInsightsSettings,
  useUpdateNavigationPaneSettings,
  useUpdateNewsFeedSettings,
  useUpdateVectorDatabaseSettings,
  useVectorDatabaseSettings,
  type AssistantSettings,
  type HomePageSettings,
  type InsightsSettings,
  type NavigationPaneSettings,
  type NewsFeedSettings,
  type VectorDatabaseSettings,
} from "../../data";
import { readPreference, uiPreferenceKeys, writePreference } from "../../stores";
import { errorMessageOf, showToast } from "../../components";
import { assistantDraftAfterSave, assistantSavePatch, readThemeDraft, type DefaultTheme } from "./settings-drafts";

const savedFlashMs = 1000;

function useFollowingDraft<T>(data: T | undefined) {
  const [draft, setDraft] = useState<T | undefined>(data);
  useEffect(() => {
    if (data !== undefined) setDraft(data);
  }, [data]);
  return [draft, setDraft] as const;
}

export function useSettingsDrafts() {
  const assistantQuery = useAssistantSettings();
  const homeQuery = useHomePageSettings();
  const insightsQuery = useInsightsSettings();
  const newsQuery = useNewsFeedSettings();
  const navigationQuery = useNavigationPaneSettings();
  const vectorQuery = useVectorDatabaseSettings();
  const updates = {
    assistant: useUpdateAssistantSettings(),
    home: useUpdateHomePageSettings(),
    insights: useUpdateInsightsSettings(),
    news: useUpdateNewsFeedSettings(),
    navigation: useUpdateNavigationPaneSettings(),
    vector: useUpdateVectorDatabaseSettings(),
  };

  const [assistant, setAssistant] = useState<AssistantSettings | undefined>(assistantQuery.data);
  useEffect(() => {
    if (assistantQuery.data !== undefined) setAssistant((current) => current ?? assistantQuery.data);
  }, [assistantQuery.data]);
  const [home, setHome] = useFollowingDraft<HomePageSettings>(homeQuery.data);
  const [insights, setInsights] = useFollowingDraft<InsightsSettings>(insightsQuery.data);
  const [newsFeed, setNewsFeed] = useFollowingDraft<NewsFeedSettings>(newsQuery.data);
  const [navigation, setNavigation] = useFollowingDraft<NavigationPaneSettings>(navigationQuery.data);
  const [vector, setVector] = useFollowingDraft<VectorDatabaseSettings>(vectorQuery.data);
  const [theme, setTheme] = useState<DefaultTheme>(() => readThemeDraft(readPreference(uiPreferenceKeys.defaultTheme)));

  const [saved, setSaved] = useState(false);
  const savedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const stopFlash = useCallback(() => {
    clearTimeout(savedTimer.current);
    setSaved(false);
  }, []);
  useEffect(() => () => clearTimeout(savedTimer.current), []);

  const ready = Boolean(assistant && home && insights && newsFeed && navigation && vector);
  const saving = Object.values(updates).some((u) => u.isPending);

  const save = async () => {
    if (!assistant || !home || !insights || !newsFeed || !navigation || !vector) return;
    const results = await Promise.allSettled([
      updates.assistant.mutateAsync(assistantSavePatch(assistant, assistantQuery.data)),
      updates.home.mutateAsync(home),
      updates.insights.mutateAsync(insights),
      updates.news.mutateAsync(newsFeed),
      updates.navigation.mutateAsync(navigation),
      updates.vector.mutateAsync(vector),
    ]);
    const failure = results.find((r): r is PromiseRejectedResult => r.status === "rejected");
    if (failure) {
      showToast("Could not save settings", errorMessageOf(failure.reason), "error");
      return;
    }
    const [a, h, i, n, nav, v] = results.map((r) => (r as PromiseFulfilledResult<unknown>).value);
    setAssistant(assistantDraftAfterSave(assistant, a as AssistantSettings));
    setHome(h as HomePageSettings);
    setInsights(i as InsightsSettings);
    setNewsFeed(n as NewsFeedSettings);
    setNavigation(nav as NavigationPaneSettings);
    setVector(v as VectorDatabaseSettings);
    writePreference(uiPreferenceKeys.defaultTheme, theme);
    clearTimeout(savedTimer.current);
    setSaved(true);
    savedTimer.current = setTimeout(() => setSaved(false), savedFlashMs);
    showToast("Settings saved", "Workspace settings were updated.", "success");
  };

  const reset = () => {
    stopFlash();
    setAssistant(assistantQuery.data);
    setHome(homeQuery.data);
    setInsights(insightsQuery.data);
    setNewsFeed(newsQuery.data);
    setNavigation(navigationQuery.data);
    setVector(vectorQuery.data);
    setTheme(readThemeDraft(readPreference(uiPreferenceKeys.defaultTheme)));
    showToast("Settings reset", "Draft changes were reverted to saved values.", "info");
  };

  return {
    ready,
    saving,
    saved,
    save,
    reset,
    drafts: { assistant, home, insights, newsFeed, navigation, vector, theme },
    setters: { setAssistant, setHome, setInsights, setNewsFeed, setNavigation, setVector, setTheme },
  };
}

export type SettingsDrafts = ReturnType<typeof useSettingsDrafts>;
