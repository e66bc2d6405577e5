// The shapes kept in the app store: plain data only, so a reader can compare
// by identity and a setter always replaces rather than mutates.
export type ActiveView = "home" | "projects" | "insights" | "search" | "history" | "assistant";
export type ProjectSection = "overview" | "planning" | "knowledge" | "actions" | "insights";
export type ThemeMode = "light" | "dark" | "system";
export type ResolvedTheme = "light" | "dark";
export type ContextPanelBehavior = "modal" | "window";

export type EditorTabType =
  | "home"
  | "search"
  | "history"
  | "tour"
  | "assistant"
  | "settings"
  | "about"
  | "account"
  | "sync"
  | "insights"
  | "project"
  | "framework"
  | "artifact"
  | "news_article";

export interface EditorTab {
  id: string;
  type: EditorTabType;
  title: string;
  path: string;
  projectId?: string;
  section?: string;
  projectIcon?: string;
  projectColor?: string;
  newsArticleUrl?: string;
  newsArticleFeedTitle?: string;
  newsArticlePublishedAt?: string;
  insightPanel?: string;
}

export interface HomeTabState {
  highlightCarouselIndex: number;
  highlightCarouselManuallyPaused: boolean;
  dismissedNeedsAttentionProjectIds: string[];
}

export type WorkspaceContext =
  | { kind: "none" }
  | { kind: "task"; projectId: string; taskId: string; title: string }
  | { kind: "document"; projectId: string; documentId: string; name: string }
  | { kind: "artifact"; projectId: string; artifactId: string; title: string };

export interface SectionWizardLaunch {
  id: number;
  projectId: string;
  section: string;
}

// The last Google Trends result shown for a project; the store compares only
// the request's identity fields, the rest is carried as it came.
export interface TrendsSnapshot {
  keyword: string;
  geo: string;
  requestedAt: string;
  timeframeAmount: number;
  timeframeUnit: string;
  [field: string]: unknown;
}

export type TrendsKeywordBank = unknown;

// A notification card as far as dismissing it goes: its id and its signature.
export interface DismissibleNotification {
  id: string;
  signature: string;
}
