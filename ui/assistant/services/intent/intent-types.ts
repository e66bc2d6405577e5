// What a classified question asks for: its intent and the sources and
// selectors the retrievers should pull for it.

export type IntentConfidence = "low" | "medium" | "high";

export const planningSelectors = [
  "objective",
  "assumptions",
  "risks",
  "milestones",
  "dependencies",
  "execution",
  "priorities",
  "status",
  "question",
] as const;
export const artifactSelectors = [
  "overdue",
  "blocked",
  "upcoming_milestones",
  "completion_rate",
  "recent_changes",
  "owners_waiting",
  "stale_items",
  "priority_focus",
] as const;
export const insightSelectors = ["recommendations", "progress", "trends", "news", "attention"] as const;

export interface SuggestedSources {
  planning?: string[];
  knowledge?: boolean;
  artifacts?: string[];
  insights?: string[];
}

export interface IntentClassification {
  intent: string;
  confidence: IntentConfidence;
  suggestedSources: SuggestedSources;
  reasoning: string;
  via: "heuristic" | "llm" | "default";
}
