// Every key the front end keeps in the web view's local storage, in one list:
// a new key is chosen here, beside all the others, so it cannot reuse one that
// already holds something else, and a reader finds every writer of a key by
// its name. The texts are those stored on the user's computer: changing one
// loses what is stored under it. A key holding one record per item is a
// function of the item.
export const storageKeys = {
  // The window's own preferences.
  defaultTheme: "tavorin-default-theme",
  contextPanelBehavior: "tavorin-context-panel-behavior",
  rightPanelWidth: "tavorin-right-panel-width",
  expandedSidebarWidth: "tavorin-expanded-sidebar-width",
  sidebarRecents: "tavorin-sidebar-recents",
  dismissedNotifications: "tavorin-dismissed-notifications",
  history: "tavorin-history-store",
  homeDashboardLayout: "tavorin-home-dashboard-layout",

  // Per project: an object from project id to its entry.
  planningFrameworkOrder: "tavorin-planning-framework-order",
  knowledgeItemOrder: "tavorin-knowledge-item-order",
  progressNotes: "tavorin-insights-progress-notes",
  progressReview: "tavorin-insights-progress-review-state",
  progressGeneration: "tavorin-insights-progress-generation",
  analysisResults: "tavorin-insights-analysis-results",
  analysisGeneration: "tavorin-insights-analysis-generation",
  aiRecommendations: "tavorin-insights-recommendations-ai",
  recommendationReview: "tavorin-insights-recommendation-review-state",
  trendsAnalysisReview: "tavorin-insights-trends-analysis-review-state",
  newsFeedReview: "tavorin-insights-news-feed-review-state",
  trendsKeywordBank: "tavorin-trends-keyword-bank",
  trendsLastQuery: "tavorin-trends-last-query",
  trendsDraftKeyword: "tavorin-trends-draft-keyword",
  trendsLastSnapshot: "tavorin-trends-last-snapshot",

  // One key per item.
  projectOverviewLayoutPrefix: "tavorin-project-overview-dashboard-layout:",
  projectOverviewLayout: (projectId: string) => `tavorin-project-overview-dashboard-layout:${projectId}`,
  strategyDraft: (projectId: string) => `tavorin:strategy-draft:v1:${projectId}`,
  frameworkDraft: (kind: string, frameworkId: string) => `tavorin:framework-draft:v1:${kind}:${frameworkId}`,
  frameworkVersions: (kind: string) => `tavorin-${kind}-versions`,
  frameworkAutosave: (kind: string) => `tavorin-${kind}-autosave`,
  noteDraft: (noteId: string) => `tavorin:note-draft:v1:${noteId}`,

  // The assistant, knowledge base and meetings.
  assistantStore: "tavorin-assistant-store",
  knowledgeNoteAutosave: "tavorin:knowledge-note-autosave-enabled",
  transcriptionModelDownloads: "tavorin.meetingNotes.localTranscriptionModelDownloads",
  transcriptionRuntime: "tavorin.meetingNotes.localTranscriptionRuntime",
  preferredMicrophone: "tavorin.meetingNotes.preferredMicDevice",
} as const;
