// The keys under which the query cache keeps what the front end reads. Every
// key starts with one of the prefixes below, and a mutation refreshes by
// prefix: invalidating `queryKeyPrefixes.projects` also refreshes
// ["projects", id] and ["projects", id, "workspace"], never the whole cache.
// Code names a prefix through this table, never as a literal array, so a key
// and the refreshes of it cannot drift apart.
export const queryKeyPrefixes = {
  projects: ["projects"],
  notes: ["notes"],
  tasks: ["tasks"],
  assistantSettings: ["assistant-settings"],
  homePageSettings: ["home-page-settings"],
  insightsSettings: ["insights-settings"],
  newsFeedSettings: ["news-feed-settings"],
  navigationPaneSettings: ["navigation-pane-settings"],
  productTourState: ["product-tour-state"],
  vectorDatabaseSettings: ["vector-database-settings"],
  scqaEntries: ["scqa-entries"],
  scqaEntry: ["scqa-entry"],
  documents: ["documents"],
  meetingNoteSessions: ["meeting-note-sessions"],
  meetingNoteSession: ["meeting-note-session"],
  meetingNoteTranscript: ["meeting-note-transcript"],
  newsFeed: ["news-feed"],
  trendsDependencies: ["trends-dependencies"],
  trendsRateLimit: ["trends-rate-limit"],
  knowledgeSearch: ["knowledge-search"],
  frameworkTemplates: ["framework-templates"],
  frameworkInstances: ["framework-instances"],
  frameworkInstance: ["framework-instance"],
  progressionProfile: ["progression-profile"],
  progressionEvents: ["progression-events"],
  rewardInventory: ["reward-inventory"],
  rewardVault: ["reward-vault"],
  reportInbox: ["report-inbox"],
  reportDeliveries: ["report-deliveries"],
  syncRailStatus: ["sync-rail-status"],
  appUpdateStatus: ["app-update-status"],
} as const;

const p = queryKeyPrefixes;

export const queryKeys = {
  projects: p.projects,
  project: (id: string) => [...p.projects, id] as const,
  projectWorkspace: (id: string) => [...p.projects, id, "workspace"] as const,
  notes: (projectId?: string | null) => [...p.notes, projectId || "all"] as const,
  note: (id: string) => [...p.notes, id] as const,
  tasks: (projectId?: string | null) => [...p.tasks, projectId || "all"] as const,
  assistantSettings: p.assistantSettings,
  homePageSettings: p.homePageSettings,
  insightsSettings: p.insightsSettings,
  newsFeedSettings: p.newsFeedSettings,
  navigationPaneSettings: p.navigationPaneSettings,
  productTourState: p.productTourState,
  vectorDatabaseSettings: p.vectorDatabaseSettings,
  scqaEntries: (projectId: string) => [...p.scqaEntries, projectId] as const,
  scqaEntry: (id: string) => [...p.scqaEntry, id] as const,
  documents: (projectId: string) => [...p.documents, projectId] as const,
  meetingNoteSessions: (projectId: string) => [...p.meetingNoteSessions, projectId] as const,
  meetingNoteSession: (projectId: string, id: string) => [...p.meetingNoteSession, projectId, id] as const,
  meetingNoteTranscript: (projectId: string, id: string) => [...p.meetingNoteTranscript, projectId, id] as const,
  newsFeed: (projectId: string) => [...p.newsFeed, projectId] as const,
  trendsDependencies: p.trendsDependencies,
  trendsRateLimit: p.trendsRateLimit,
  knowledgeSearch: (projectId: string, query: string) => [...p.knowledgeSearch, projectId, query] as const,
  frameworkTemplates: p.frameworkTemplates,
  frameworkInstances: (projectId: string) => [...p.frameworkInstances, projectId] as const,
  frameworkInstance: (projectId: string, id: string) => [...p.frameworkInstance, projectId, id] as const,
  progressionProfile: (scope: string, id: string) => [...p.progressionProfile, scope, id] as const,
  progressionEvents: (scope: string, id: string) => [...p.progressionEvents, scope, id] as const,
  rewardInventory: (id: string) => [...p.rewardInventory, id] as const,
  rewardVault: (id: string) => [...p.rewardVault, id] as const,
  reportInbox: (id: string) => [...p.reportInbox, id] as const,
  reportDeliveries: (id: string, filter?: string | null) => [...p.reportDeliveries, id, filter || "all"] as const,
  syncRailStatus: p.syncRailStatus,
  appUpdateStatus: p.appUpdateStatus,
};

// The momentum reads that every feature's recorded action can change.
export const momentumKeyPrefixes = [p.progressionProfile, p.rewardVault, p.reportInbox] as const;
