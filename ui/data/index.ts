// The data layer: the only way pages read and write the workspace database.
// This is its whole public face, listed name by name: a name leaves or joins
// it only here. Repositories live in one sub-folder of api/ per owner; the
// shared conventions, the executor and the query keys at api/'s top.
export {
  createId,
  nowIso,
  isPlainObject,
  stringifyJson,
  parseJsonObject,
  parseJsonArray,
  parseStringArray,
  parseJsonOr,
  writeFlag,
  readFlag,
  formatShortDate,
  hasField,
  textOr,
  textOrNull,
  numberOrNull,
  type JsonObject,
} from "./api/conventions";
export {
  getWorkspaceDbExecutor,
  resetWorkspaceDbExecutor,
  type BindValue,
  type DbValue,
  type DbRow,
  type DbExecuteResult,
  type WorkspaceDbExecutor,
  type ExecutorFactory,
  type BatchStatement,
} from "./api/executor";
export { queryKeyPrefixes, queryKeys, momentumKeyPrefixes } from "./api/query-keys";
export {
  dispatchWindowEvent,
  readSharedStoredJson,
  readStoredJson,
  readStoredText,
  removeStored,
  storeText,
  useStoredText,
  writeStoredJson,
  writeStoredText,
} from "./local-store/local-store";
export { storageKeys } from "./local-store/storage-keys";
export {
  writeDocumentBlob,
  readDocumentBytes,
  readRecordingWavBytes,
  readFileAssetMeta,
  removeFileAsset,
  removeProjectFileAssets,
  importRecordingWavBytes,
  type DocumentBlobWrite,
  type FileAssetMeta,
} from "./api/files/file-asset-commands";
export {
  mapProject,
  ProjectRepository,
  weekdayLabels,
  streakActiveWeekdays,
  sameWeekdays,
  type CreateProjectInput,
  type UpdateProjectInput,
} from "./api/projects/project-repository";
export { mapNote, NoteRepository, type CreateNoteInput, type UpdateNoteInput } from "./api/knowledge/note-repository";
export {
  mapDocument,
  DocumentRepository,
  type CreateDocumentInput,
  type UpdateDocumentInput,
} from "./api/knowledge/document-repository";
export { mapLink, LinkRepository, type CreateLinkInput } from "./api/knowledge/link-repository";
export {
  taskStatusLabels,
  boardColumns,
  boardColumnOfStatus,
  mapTask,
  TaskRepository,
  type BoardColumn,
  type CreateTaskInput,
  type UpdateTaskInput,
} from "./api/projects/task-repository";
export {
  mapTemplate,
  mapInstance,
  mapSection,
  FrameworkRepository,
  type CreateFrameworkInstanceInput,
  type UpdateFrameworkSectionInput,
  type NewFrameworkSection,
  type FrameworkSectionWrite,
} from "./api/planning/framework-repository";
export {
  scqaTemplateSchema,
  swotTemplateSchema,
  builtinFrameworkTemplates,
  builtinTemplateById,
  builtinSectionLabel,
  type BuiltinFrameworkTemplate,
} from "./api/planning/builtin-framework-templates";
export { opordTemplateSchema } from "./api/planning/opord-template-schema";
export {
  mapSession,
  mapTranscript,
  MeetingNoteRepository,
  type CreateMeetingNoteSessionInput,
  type MeetingNoteTranscriptPatch,
} from "./api/meetings/meeting-note-repository";
export {
  articleKey,
  mapNewsArticle,
  NewsArticleRepository,
  newsArticleRepository,
  retainedAfterRefresh,
  type RetainedArticleInput,
} from "./api/insights/news-article-repository";
export {
  mapScqaEntry,
  ScqaRepository,
  type CreateScqaEntryInput,
  type UpdateScqaEntryInput,
} from "./api/planning/scqa-repository";
export { SettingsRepository } from "./api/settings/settings-repository";
export {
  providerSecretId,
  searchSecretId,
  readSecret,
  storeSecret,
  deleteSecret,
  credentialStore,
  type SecretStore,
} from "./api/settings/secret-store";
export { registerPendingWrite, flushPendingWrites } from "./services/pending-writes";
export { setActionRecorder, reportAction, type ActionRequest, type ActionRecorder } from "./services/action-recorder";
export {
  projectColorIds,
  projectIconIds,
  defaultProjectIconId,
  defaultProjectColorId,
} from "./services/appearance-catalogue";
export { cloudModelCatalogue, assistantSettingLimits } from "./services/assistant-catalogue";
export {
  apiKeyProviders,
  searchKeyProviders,
  keyMapFields,
  validationMapFields,
  assistantSettingsDefaults,
  normalizeValidation,
  assistantFieldRules,
  normalizeAssistantSettings,
  applyAssistantPatch,
} from "./services/assistant-settings";
export {
  clampInt,
  numericValue,
  roundTo,
  oneOf,
  booleanOr,
  trimmedText,
  optionalText,
  optionalTrimmed,
  orderList,
  withoutUndefined,
} from "./services/normalize";
export {
  projectCleanupWarning,
  addProjectDeletionHook,
  runProjectDeletionHooks,
  type DeletedProject,
  type ProjectDeletionHook,
} from "./services/project-deletion-hooks";
export {
  projectNameRequired,
  projectFileAssetsWarning,
  projectFrameworksWarning,
  ProjectService,
  projectService,
  type ProjectWorkspace,
  type ProjectServiceDependencies,
} from "./services/project-service";
export {
  sidebarSections,
  projectFolders,
  insightPanels,
  normalizeNavigationPaneSettings,
  normalizeHomePageSettings,
  normalizeInsightsSettings,
  normalizeNewsFeedSettings,
  normalizeVectorDatabaseSettings,
  normalizeProductTourState,
} from "./services/settings-records";
export {
  secretSentinel,
  settingsKeys,
  SettingsService,
  settingsService,
  type AssistantSecretFallbacks,
} from "./services/settings-service";
export {
  waypointLimits,
  waypointPinKey,
  newsBookmarkKey,
  normalizeWaypointPins,
  normalizeNewsBookmarks,
  folderParents,
  normalizeWaypoints,
  removeProjectWaypoints,
  type NormalizedWaypoints,
} from "./services/waypoints";
export {
  fallbackErrorMessage,
  setProjectFeedback,
  projectFeedback,
  type ProjectHistoryEvent,
  type ProjectToast,
  type ProjectFeedback,
} from "./hooks/project-feedback";
export {
  projectWorkspaceKey,
  applyProjectToCache,
  createProjectMutation,
  updateProjectMutation,
  deleteProjectMutation,
  type UpdateProjectVariables,
} from "./hooks/project-mutations";
export {
  optimisticSettingsWrite,
  plainSettingsWrite,
  overlayAssistantSettings,
  type SettingsWriteOptions,
} from "./hooks/settings-mutations";
export { projectTasksQuery, projectWorkspaceQuery } from "./hooks/project-task-queries";
export {
  projectQuery,
  useProjects,
  useProject,
  useProjectWorkspace,
  useCreateProject,
  useUpdateProject,
  useDeleteProject,
} from "./hooks/use-projects";
export {
  useAssistantSettings,
  useUpdateAssistantSettings,
  useNavigationPaneSettings,
  useUpdateNavigationPaneSettings,
  useHomePageSettings,
  useUpdateHomePageSettings,
  useInsightsSettings,
  useUpdateInsightsSettings,
  useNewsFeedSettings,
  useUpdateNewsFeedSettings,
  useVectorDatabaseSettings,
  useUpdateVectorDatabaseSettings,
  useProductTourState,
  useUpdateProductTourState,
} from "./hooks/use-settings";
export {
  type ProjectStatus,
  type ExperienceMode,
  type Project,
  type Note,
  type DocumentKind,
  type Document,
  type LinkEntityType,
  type Link,
  type TaskStatus,
  type TaskPriority,
  type Task,
  type FrameworkSectionDefinition,
  type FrameworkSchema,
  type FrameworkTemplate,
  type FrameworkInstance,
  type FrameworkSection,
  type FrameworkBundle,
  type MeetingNoteSession,
  type MeetingTranscriptSegment,
  type MeetingNoteTranscript,
  type NewsArticle,
  type ScqaTextField,
  type ScqaEntry,
} from "./types/records";
export {
  type ChatModelProvider,
  type AgentProvider,
  type ReasoningLevel,
  type VerbosityLevel,
  type OutputFormat,
  type ComputeBackend,
  type ApiKeyValidationState,
  type ApiKeyValidation,
  type ApiKeyMap,
  type AssistantSettings,
  type AssistantSettingsPatch,
  type SidebarSection,
  type ProjectFolder,
  type InsightPanel,
  type WaypointPin,
  type WaypointFolder,
  type WaypointLayoutEntry,
  type NewsBookmark,
  type NavigationPaneSettings,
  type TimeUnit,
  type HomePageSettings,
  type InsightsSettings,
  type NewsFeedSettings,
  type EmbeddingProvider,
  type VectorDatabaseSettings,
  type ProductTourState,
} from "./types/settings";
export { scqaTextFields } from "./types/records";
export {
  waypointNameLimit,
  waypointEntryDragId,
  toggleWaypointPin,
  toggleProjectWaypoint,
  createWaypointFolder,
  addFolderEntry,
  updateWaypointFolder,
  removeWaypointFolder,
  moveWaypointEntry,
  withFolderParents,
  reconcileWaypointLayout,
  folderDepth,
  type WaypointFolderChanges,
  type WaypointMoveTarget,
  type ReconciledWaypoints,
} from "./services/waypoint-operations";
export { isGroupSection, flattenSectionFields, findSectionPath, sectionPathLabel } from "./services/framework-schema";
export { scqaSectionGroups, type ScqaFieldDefinition, type ScqaSectionGroup } from "./services/scqa-section-groups";
export {
  recommendationsStorageKey,
  progressNotesStorageKey,
  readStoredRecommendations,
  hasStoredProgressNotes,
  recommendationsFromToday,
  type InsightRecommendation,
  type StoredRecommendations,
} from "./services/insight-records";
export {
  trendsKeywordBankKey,
  trendsLastQueryKey,
  trendsDraftKeywordKey,
  trendsLastSnapshotKey,
  trendsStorageChangedEvent,
  collapseTrendKeyword,
  normalizeTrendKeyword,
  normalizeKeywordBank,
  readKeywordBank,
  writeKeywordBank,
  normalizeTimeframeAmount,
  normalizeLastQuery,
  readLastQuery,
  writeLastQuery,
  readDraftKeyword,
  writeDraftKeyword,
  normalizeTrendsResult,
  normalizeSnapshot,
  readLatestSnapshot,
  readKeywordSnapshot,
  listSnapshots,
  writeSnapshot,
  buildTrendsTimeframe,
  trendSeries,
  type TrendKeyword,
  type TrendsLastQuery,
  type GoogleTrendsResult,
  type TrendsSnapshot,
  type TrendsTimeframeUnit,
  type TrendSeries,
} from "./services/trends-records";
export {
  listKnowledgeNotes,
  projectNotesQuery,
  listKnowledgeDocuments,
  useKnowledgeNotes,
  useKnowledgeDocuments,
} from "./hooks/knowledge-reads";
