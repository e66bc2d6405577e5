// The records of project context retrieval: how each source is used, the
// blocks a retriever gives, the plan of one send and the trace kept on the
// reply that tells which sources were used.
import type { Document, FrameworkBundle, JsonObject, Note, Project, ScqaEntry, Task } from "../../../data";
import type { ClassifierConfig } from "../intent/intent-classifier";
import type { IntentClassification } from "../intent/intent-types";
import type { RetrievalBudgets } from "./context-budgets";

export type SourceMode = "off" | "smart" | "full";
export const contextSources = ["planning", "knowledge", "artifacts", "insights"] as const;
export type ContextSource = (typeof contextSources)[number];
export type SourceModes = Record<ContextSource, SourceMode>;

export const defaultSourceModes = (): SourceModes => ({
  planning: "smart",
  knowledge: "smart",
  artifacts: "smart",
  insights: "smart",
});

export const sourceLabels: Record<ContextSource | "memory", string> = {
  memory: "Project Memory",
  planning: "Strategy",
  artifacts: "Artifacts",
  insights: "Insights",
  knowledge: "Knowledge",
};

// Traces and the prompt number sources in this order.
export const traceSourceOrder: readonly ContextSource[] = ["planning", "artifacts", "insights", "knowledge"];

export interface ContextBlockMetadata {
  distance?: number;
  sectionKey?: string;
  selector?: string;
  sourceType?: string;
}

export interface ContextBlock {
  source: ContextSource | "memory";
  title: string;
  subtitle?: string;
  content: string;
  metadata?: ContextBlockMetadata;
}

export interface ContextTraceDetail {
  index: number;
  source: string;
  title: string;
  subtitle?: string;
  excerpt: string;
}

export interface ContextTrace {
  intent: string;
  classifier: IntentClassification["via"];
  sourcesUsed: string[];
  blockCount: number;
  tokenEstimate: number;
  summary: string;
  details: ContextTraceDetail[];
}

export interface SelectedSource {
  enabled: boolean;
  mode: SourceMode;
  selectors: string[];
}

export interface RetrievalPlan {
  intent: IntentClassification;
  modes: SourceModes;
  selectedSources: Record<ContextSource, SelectedSource>;
  blocks: ContextBlock[];
  trace: ContextTrace;
}

// A narrative of one framework as the planning pages build it.
export interface NarrativeSource {
  title: string;
  narrative: string;
  versionLabel?: string;
}

export interface EmbeddingOptions {
  openAiApiKey?: string;
  ollamaBaseUrl?: string;
}

export interface KnowledgeChatHit {
  title: string;
  snippet: string;
  sourceType: string;
  distance: number;
}

export interface PlanningHit {
  title: string;
  snippet: string;
  sectionKey: string;
  sectionLabel: string;
  distance: number;
}

// The vector searches retrieval needs of the knowledge index.
export interface ContextSearchIndex {
  searchForChat(
    projectId: string,
    query: string,
    options?: EmbeddingOptions,
    filters?: { maxResults?: number },
  ): Promise<KnowledgeChatHit[]>;
  searchPlanning(
    projectId: string,
    query: string,
    options?: EmbeddingOptions,
    sectionKeys?: readonly string[],
  ): Promise<PlanningHit[]>;
}

export interface ProjectContextRequest {
  query: string;
  projectId: string | null;
  project: Project | null;
  modes: SourceModes;
  frameworks: readonly FrameworkBundle[];
  scqaEntries: readonly ScqaEntry[];
  planningNarratives: readonly NarrativeSource[];
  tasks: readonly Task[];
  notes: readonly Note[];
  documents: readonly Document[];
  metadata: JsonObject;
  budgets: Partial<RetrievalBudgets>;
  classifier?: ClassifierConfig | null;
  embedding?: EmbeddingOptions;
  // The knowledge search of the question, when the caller started it ahead.
  knowledgeHits?: Promise<KnowledgeChatHit[]>;
  signal?: AbortSignal;
}
