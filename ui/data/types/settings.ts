// The settings records kept as JSON in `workspace_settings`, one key each. Every
// read hands out a full, normalised record; see the normalisers for the rules.

export type ChatModelProvider = "openai" | "anthropic" | "gemini" | "perplexity" | "marlux" | "none" | "ollama";
export type AgentProvider = Exclude<ChatModelProvider, "none">;
export type ReasoningLevel = "none" | "low" | "medium" | "high";
export type VerbosityLevel = "low" | "medium" | "high";
export type OutputFormat = "sentences" | "hybrid" | "tables-lists";
export type ComputeBackend = "cpu" | "metal" | "cuda" | "vulkan" | "rocm";
export type ApiKeyValidationState = "valid" | "invalid" | "unverified";

export interface ApiKeyValidation {
  state?: ApiKeyValidationState;
  checkedAt?: string;
}

// Key maps hold plain keys (or empty texts) in records handed to callers. A
// provider whose key could not be read from the credential store is left out,
// so that saving the record back keeps the stored key.
export type ApiKeyMap = Record<string, string>;

export interface AssistantSettings {
  ollamaBaseUrl: string;
  selectedOllamaModel: string;
  selectedChatModelProvider: ChatModelProvider;
  selectedChatModelId: string;
  followUpAgentEnabled: boolean;
  followUpAgentUsesChatModel: boolean;
  selectedFollowUpAgentProvider: AgentProvider;
  selectedFollowUpAgentModel: string;
  selectedBackgroundAgentProvider: AgentProvider;
  selectedBackgroundAgentModel: string;
  miniChatReasoningLevel: ReasoningLevel;
  miniChatVerbosityLevel: VerbosityLevel;
  miniChatOutputFormat: OutputFormat;
  reasoningLevel: ReasoningLevel;
  verbosityLevel: VerbosityLevel;
  temperatureEnabled: boolean;
  temperature: number;
  topPEnabled: boolean;
  topP: number;
  contextWindowSize: number;
  assistantOutputFormat: OutputFormat;
  assistantAdvancedRagTimeoutMs: number;
  assistantAdvancedWebSearchTimeoutMs: number;
  assistantAdvancedLocalFollowUpTimeoutMs: number;
  assistantAdvancedCloudFollowUpTimeoutMs: number;
  assistantAdvancedContextCompressionPercent: number;
  assistantAdvancedOllamaNumParallel: number;
  assistantAdvancedOllamaIdleTimeoutMs: number;
  enabledOllamaModels?: string[];
  enabledOpenAiCloudModels?: string[];
  enabledAnthropicCloudModels?: string[];
  enabledGoogleCloudModels?: string[];
  enabledPerplexityCloudModels?: string[];
  zevraWebSearchEnabled: boolean;
  apiKeys: ApiKeyMap;
  apiKeyValidation: Record<string, ApiKeyValidation>;
  searchApiKeys: ApiKeyMap;
  searchApiKeyValidation: Record<string, ApiKeyValidation>;
  ollamaSetupDismissed: boolean;
  ollamaPreferredComputeBackends?: ComputeBackend[];
  // Fields written by newer or other code stay in the record unchanged.
  [extra: string]: unknown;
}

export type AssistantSettingsPatch = Partial<AssistantSettings>;

export type SidebarSection = "controls" | "waypoints" | "projects" | "recents";
export type ProjectFolder = "planning" | "knowledge" | "actions" | "insights";
export type InsightPanel = "progress" | "news-feed" | "trends" | "recommendations";

interface PinBase {
  projectId: string;
  label?: string;
}

export type WaypointPin =
  | (PinBase & { kind: "project-section"; section: ProjectFolder })
  | (PinBase & { kind: "planning-framework"; frameworkId: string })
  | (PinBase & { kind: "knowledge-document"; documentId: string })
  | (PinBase & { kind: "knowledge-note"; noteId: string })
  | (PinBase & { kind: "knowledge-meeting-notes"; sessionId: string })
  | (PinBase & { kind: "artifact"; artifactId: string })
  | (PinBase & { kind: "insight-panel"; insightPanel: InsightPanel })
  | (PinBase & {
      kind: "news-article";
      articleId: string;
      url: string;
      title?: string;
      feedTitle?: string;
      publishedAt?: string;
    });

export interface WaypointFolder {
  id: string;
  name: string;
  icon: string;
  color: string;
  parentId: string | null;
}

export type WaypointLayoutEntry =
  | { type: "project"; projectId: string }
  | { type: "pin"; pinKey: string }
  | { type: "folder"; folderId: string; children: WaypointLayoutEntry[] };

export interface NewsBookmark {
  projectId: string;
  articleId: string;
  url: string;
  title?: string;
  feedTitle?: string;
  label?: string;
  publishedAt?: string;
  savedAt?: string;
}

export interface NavigationPaneSettings {
  sectionOrder: SidebarSection[];
  projectFolderOrder: ProjectFolder[];
  insightPanelOrder: InsightPanel[];
  waypointPins: WaypointPin[];
  waypointFolders: WaypointFolder[];
  waypointLayout: WaypointLayoutEntry[];
  waypointExpandedFolderIds: string[];
  newsBookmarks: NewsBookmark[];
  projectCollapseBehavior: "full" | "partial";
  partialProjectCount: number;
  recentEntriesVisibleCount: number;
}

export type TimeUnit = "days" | "weeks" | "months" | "years";

export interface HomePageSettings {
  cardRotationSeconds: number;
  newsSpotlightNonKeywordPercent: number;
  needsAttentionWindowAmount: number;
  needsAttentionWindowUnit: TimeUnit;
}

export interface InsightsSettings {
  recommendationRefreshAmount: number;
  recommendationRefreshUnit: TimeUnit;
  trendsRefreshAmount: number;
  trendsRefreshUnit: TimeUnit;
  newsFeedRefreshAmount: number;
  newsFeedRefreshUnit: TimeUnit;
}

export interface NewsFeedSettings {
  retentionAmount: number;
  retentionUnit: TimeUnit;
}

export type EmbeddingProvider = "ollama" | "openai" | "anthropic" | "gemini" | "perplexity";

export interface VectorDatabaseSettings {
  embeddingProvider: EmbeddingProvider;
  ollamaEmbeddingModel: string;
  openAiEmbeddingModel: string;
  anthropicEmbeddingModel: string;
  geminiEmbeddingModel: string;
  perplexityEmbeddingModel: string;
  embeddingDimensions: number;
  embeddingBatchSize: number;
}

export interface ProductTourState {
  version: 1;
  status: "not_started" | "in_progress" | "completed" | "skipped";
  lastStepId?: string;
  completedAt?: string;
  skippedAt?: string;
}
