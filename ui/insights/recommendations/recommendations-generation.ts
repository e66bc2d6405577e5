// One run of "Generate recommendations": the digest steps, the model call and
// the stored list. A cancelled run aborts its request and stores nothing; a
// failed run keeps the previous list.
import type { AssistantSettings, ReasoningLevel } from "../../data";
import { nowIso, reportAction } from "../../data";
import {
  digestSteps,
  parseAiRecommendations,
  recommendationSchema,
  recommendationSystemPrompt,
  recommendationUserPrompt,
  saveAiRecommendations,
  type RecommendationDigest,
  type StoredAiRecommendations,
} from "../../workspace/insights/ai-recommendations";
import { callInsightModel, pause } from "../shared/insight-model-call";

export interface RecommendationRun {
  projectId: string;
  digest: RecommendationDigest;
  sourceCount: number;
  settings: AssistantSettings;
  modelValue: string;
  reasoningLevel: ReasoningLevel;
  signal: AbortSignal;
  onProgress: (label: string, percent: number) => void;
}

export async function generateRecommendations(run: RecommendationRun): Promise<StoredAiRecommendations> {
  for (const step of digestSteps(run.sourceCount)) {
    if (run.signal.aborted) throw new DOMException("Aborted", "AbortError");
    run.onProgress(step.label, step.percent);
    await pause(step.waitMs, run.signal);
  }
  run.onProgress("Calling model...", 92);
  const content = await callInsightModel({
    settings: run.settings,
    modelValue: run.modelValue,
    reasoningLevel: run.reasoningLevel,
    system: { id: "recommendations-generation-system", content: recommendationSystemPrompt },
    user: { id: "recommendations-generation-user", content: recommendationUserPrompt(run.digest) },
    schema: recommendationSchema,
    numPredict: 2800,
    signal: run.signal,
  });
  if (run.signal.aborted) throw new DOMException("Aborted", "AbortError");
  const items = parseAiRecommendations(content);
  const generatedAt = nowIso();
  const stored: StoredAiRecommendations = {
    generatedAt,
    lastGeneratedAt: generatedAt,
    items,
    modelValue: run.modelValue,
    reasoningLevel: run.reasoningLevel,
  };
  saveAiRecommendations(run.projectId, stored);
  run.onProgress("Complete.", 100);
  reportAction({
    action: "recommendations_generated",
    entityId: `recommendations:${run.projectId}`,
    projectId: run.projectId,
    occurredAt: generatedAt,
    metadata: {
      aiGenerated: true,
      normalizedContent: `recommendations|${run.projectId}|${items.length}`,
      title: "Recommendations generated",
    },
  });
  return stored;
}
