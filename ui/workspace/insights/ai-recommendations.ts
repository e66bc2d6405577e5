// AI recommendations of a project: the list a model wrote from the project
// digest, kept per project in local storage, how a model's answer is read, the
// digest and prompts it is asked with, and when a stored list is stale.
import {
  dispatchWindowEvent,
  isPlainObject,
  readSharedStoredJson,
  writeStoredText,
  type InsightsSettings,
  type Task,
  storageKeys,
} from "../../data";
import type { PlanningNarrative } from "../planning/planning-types";
import { followUpDateOf } from "../work-items/work-item-metadata";
import { readModelJson } from "./model-json";
import type { ReasoningLevel } from "./progress-notes";
import { revisitWindowMs, revisitWindowText } from "./review-states";
import type { InsightPanelId } from "./rule-recommendations";

export const aiRecommendationsKey = storageKeys.aiRecommendations;
export const recommendationsStorageEvent = "tavorin:insights-recommendations-storage-changed";

const panels: readonly InsightPanelId[] = ["progress", "news-feed", "trends", "recommendations"];

export interface AiRecommendation {
  category: string;
  title: string;
  detail: string;
  relatedInsightPanel?: InsightPanelId;
}

export interface StoredAiRecommendations {
  generatedAt: string;
  items: AiRecommendation[];
  lastGeneratedAt: string | null;
  modelValue: string;
  reasoningLevel: ReasoningLevel;
}

const text = (value: unknown) => (typeof value === "string" ? value.trim() : "");

function readItem(value: unknown): AiRecommendation | null {
  if (!isPlainObject(value)) return null;
  const [category, title, detail] = [text(value.category), text(value.title), text(value.detail)];
  if (!category || !title || !detail) return null;
  const item: AiRecommendation = { category, title, detail };
  const panel = text(value.relatedInsightPanel);
  if ((panels as readonly string[]).includes(panel)) item.relatedInsightPanel = panel as InsightPanelId;
  return item;
}

export function readStoredRecommendations(
  value: unknown,
  now = new Date().toISOString(),
): StoredAiRecommendations | null {
  if (!isPlainObject(value) || !Array.isArray(value.items)) return null;
  const generatedAt = typeof value.generatedAt === "string" ? value.generatedAt : now;
  const levels: readonly ReasoningLevel[] = ["none", "low", "medium", "high"];
  return {
    generatedAt,
    items: value.items.map(readItem).filter((item): item is AiRecommendation => item !== null),
    lastGeneratedAt: typeof value.lastGeneratedAt === "string" ? value.lastGeneratedAt : generatedAt,
    modelValue: typeof value.modelValue === "string" ? value.modelValue : "",
    reasoningLevel: levels.includes(value.reasoningLevel as ReasoningLevel)
      ? (value.reasoningLevel as ReasoningLevel)
      : "high",
  };
}

function readAll(): Record<string, unknown> {
  const stored = readSharedStoredJson(aiRecommendationsKey);
  return isPlainObject(stored) ? stored : {};
}

export const loadAiRecommendations = (projectId: string): StoredAiRecommendations | null =>
  readStoredRecommendations(readAll()[projectId]);

export function saveAiRecommendations(projectId: string, entry: StoredAiRecommendations): void {
  const stored = { ...entry, lastGeneratedAt: entry.lastGeneratedAt ?? entry.generatedAt };
  writeStoredText(aiRecommendationsKey, JSON.stringify({ ...readAll(), [projectId]: stored }));
  dispatchWindowEvent(recommendationsStorageEvent, { projectId });
}

export class RecommendationParseError extends Error {}

export function parseAiRecommendations(content: string): AiRecommendation[] {
  const value = readModelJson(content);
  if (value === undefined) throw new RecommendationParseError("The model did not return valid JSON.");
  if (typeof value !== "object" || value === null)
    throw new RecommendationParseError("The model returned an unexpected JSON shape.");
  const list = (value as Record<string, unknown>).recommendations;
  if (!Array.isArray(list)) throw new RecommendationParseError("Missing recommendations array in model output.");
  const items = list.map(readItem).filter((item): item is AiRecommendation => item !== null);
  if (items.length === 0)
    throw new RecommendationParseError("No valid recommendations were parsed from the model output.");
  return items;
}

export interface RecommendationDigest {
  projectName: string;
  projectDescription: string;
  planningNarratives: readonly PlanningNarrative[];
  actionItems: ReadonlyArray<{ id: string; title: string; type: string }>;
  tasks: readonly Task[];
  newsFeedSourceCount: number;
  newsFeedKeywords: readonly string[];
  trendKeywords: readonly string[];
  progressLastGeneratedAt: string | null;
  analysisLastGeneratedAt: string | null;
  knowledgeDocumentCount: number;
  notesCount: number;
}

export function digestText(digest: RecommendationDigest): string {
  const description = digest.projectDescription.trim();
  const lines = [
    "[PROJECT]",
    `Name: ${digest.projectName}`,
    description ? `Description: ${description}` : "Description: (empty)",
    "",
  ];
  lines.push("[PLANNING NARRATIVES]");
  if (digest.planningNarratives.length === 0) lines.push("None.");
  digest.planningNarratives.forEach((narrative, index) => {
    if (index > 0) lines.push("");
    lines.push(
      `### ${narrative.title} (framework ${narrative.frameworkId}, updated ${narrative.updatedAt})`,
      narrative.summary || "(no summary)",
    );
  });
  lines.push("", "[ARTIFACTS]");
  if (digest.actionItems.length === 0) lines.push("None.");
  for (const item of digest.actionItems) lines.push(`- ${item.title} (${item.type}, id=${item.id})`);
  lines.push("", "[TASKS]");
  if (digest.tasks.length === 0) lines.push("No tasks listed.");
  for (const task of digest.tasks) {
    const description = task.description ? task.description.slice(0, 120) : "(no description)";
    lines.push(
      `- ${task.title} | status=${task.status} priority=${task.priority} due=${task.dueDate || "—"} followUp=${followUpDateOf(task) || "—"} | ${description}`,
    );
  }
  const words = (list: readonly string[]) => (list.length ? list.join(", ") : "(none)");
  lines.push(
    "",
    "[INSIGHTS CONTEXT]",
    `News feed sources: ${digest.newsFeedSourceCount}. Keywords: ${words(digest.newsFeedKeywords)}.`,
    `Trend keywords: ${words(digest.trendKeywords)}.`,
    `Progress notes last generated: ${digest.progressLastGeneratedAt ?? "never"}.`,
    `Analysis last generated: ${digest.analysisLastGeneratedAt ?? "never"}.`,
    "",
    "[KNOWLEDGE]",
    `Documents: ${digest.knowledgeDocumentCount}. Notes: ${digest.notesCount}.`,
  );
  return lines.join("\n");
}

export const recommendationSystemPrompt = [
  "You are a project operations assistant for the Tavorin app.",
  "Given the project digest, produce actionable recommendations: strategy reviews, artifact usage, tasks (due dates, follow-ups, blockers), and how other Insights areas (Progress, News Feed, Trends and Analysis) should be used.",
  "Each recommendation must be specific to this project. Avoid generic advice.",
  "Respond with a single JSON object matching the schema. No markdown fences, no prose outside JSON.",
  "For relatedInsightPanel use one of: progress, news-feed, trends, recommendations, or none.",
].join("\n");

export const recommendationUserPrompt = (digest: RecommendationDigest) =>
  [
    "Produce 6–14 recommendations as JSON.",
    "Categories should be short labels such as Strategy, Artifacts, Tasks, Insights, Knowledge.",
    "Title must be a short headline; detail is 1–3 sentences.",
    "",
    "Digest:",
    digestText(digest),
  ].join("\n");

export const recommendationSchema = {
  type: "object",
  required: ["recommendations"],
  additionalProperties: false,
  properties: {
    recommendations: {
      type: "array",
      minItems: 1,
      maxItems: 24,
      items: {
        type: "object",
        required: ["category", "title", "detail"],
        additionalProperties: false,
        properties: {
          category: { type: "string" },
          title: { type: "string" },
          detail: { type: "string" },
          relatedInsightPanel: { type: "string", enum: [...panels, "none"] },
        },
      },
    },
  },
};

// The steps of the digest part of a run: one per source up to 24.
export function digestSteps(sourceCount: number): Array<{ label: string; percent: number; waitMs: number }> {
  const total = Math.max(1, sourceCount);
  const steps = Math.min(total, 24);
  return Array.from({ length: steps }, (_, step) => {
    const processed = Math.min(total, Math.round(((step + 1) / steps) * total));
    return {
      label: `Building digest context (${processed}/${total})`,
      percent: Math.min(90, Math.round((processed / total) * 100)),
      waitMs: Math.min(120, 2400 / steps),
    };
  });
}

// The notice above the intro: never generated, an unreadable time, or older than the window.
export function staleRecommendationNotice(
  stored: StoredAiRecommendations | null,
  settings: InsightsSettings,
  now = Date.now(),
): string | null {
  const window = revisitWindowText(settings.recommendationRefreshAmount, settings.recommendationRefreshUnit);
  if (!stored) {
    return `AI recommendations have not been generated for this project yet. Consider generating them so Suggested next steps reflects current project context. Your current refresh window is ${window}.`;
  }
  const time = Date.parse(stored.lastGeneratedAt ?? stored.generatedAt);
  if (Number.isNaN(time)) {
    return "Tavorin could not verify when recommendations were last regenerated. Consider running Generate again if these next steps might be outdated.";
  }
  const length = revisitWindowMs(
    settings.recommendationRefreshAmount,
    settings.recommendationRefreshUnit,
    7 * 86_400_000,
  );
  return now - time > length
    ? `These AI recommendations are older than your ${window} refresh window. Think about regenerating them before acting on older advice.`
    : null;
}
