// One run of "Generate analysis": the brief, the model call and the stored
// results. An answer that cannot be used keeps the rule texts on every card,
// stores nothing and records no run, so the reminders to run an analysis stay.
import { nowIso, reportAction, type AssistantSettings, type ReasoningLevel, type Task } from "../../data";
import type { PlanningNarrative } from "../../workspace/planning/planning-types";
import { localDateKey } from "../../workspace/insights/local-dates";
import {
  AnalysisGenerationParseError,
  analysisResultsOf,
  analysisSchema,
  analysisSystemPrompt,
  analysisUserPrompt,
  parseAnalysisAnswer,
  saveAnalysisRun,
  type AnalysisCard,
} from "../../workspace/insights/project-analysis";
import { callInsightModel, pause } from "../shared/insight-model-call";
import { defaultOllamaBaseUrl } from "../../ai";

export interface AnalysisRun {
  projectId: string;
  projectName: string;
  projectDescription: string;
  tasks: readonly Task[];
  narratives: readonly PlanningNarrative[];
  cards: readonly AnalysisCard[];
  settings: AssistantSettings;
  modelValue: string;
  reasoningLevel: ReasoningLevel;
  signal: AbortSignal;
  onProgress: (label: string, percent: number) => void;
}

export type AnalysisOutcome = "complete" | "unusable";

export async function generateAnalysis(run: AnalysisRun): Promise<AnalysisOutcome> {
  const n = run.cards.length;
  run.onProgress(n ? `Preparing ${n} ${n === 1 ? "item" : "items"}...` : "Preparing...", 0);
  const generatedAt = nowIso();
  let results = {};
  if (n === 0) {
    await pause(450, run.signal);
  } else {
    run.onProgress("Building project analysis brief...", 18);
    await pause(150, run.signal);
    run.onProgress("Asking the selected model for insight sections...", 42);
    const content = await callInsightModel({
      settings: run.settings,
      modelValue: run.modelValue,
      reasoningLevel: run.reasoningLevel,
      system: { id: "analysis-generation-system", content: analysisSystemPrompt },
      user: { id: "analysis-generation-user", content: analysisUserPrompt(run) },
      schema: analysisSchema,
      numPredict: 3200,
      signal: run.signal,
      defaultOllamaBaseUrl,
    });
    try {
      results = analysisResultsOf(
        parseAnalysisAnswer(
          content,
          run.cards.map((card) => card.id),
        ),
        {
          generatedAt,
          modelValue: run.modelValue,
          reasoningLevel: run.reasoningLevel,
        },
      );
    } catch (error) {
      if (error instanceof AnalysisGenerationParseError) return "unusable";
      throw error;
    }
    run.onProgress("Saving generated analysis...", 86);
  }
  if (run.signal.aborted) throw new DOMException("Aborted", "AbortError");
  saveAnalysisRun(run.projectId, results, {
    lastGeneratedAt: generatedAt,
    modelValue: run.modelValue,
    reasoningLevel: run.reasoningLevel,
  });
  run.onProgress("Analysis complete.", 100);
  reportAction({
    action: "analysis_generated",
    entityId: `analysis-generate:${run.projectId}`,
    projectId: run.projectId,
    occurredAt: generatedAt,
    metadata: {
      normalizedContent: `analysis_generate|${run.projectId}|2|${n}`.toLowerCase(),
      periodKey: localDateKey(),
      title: "Generate analysis",
    },
  });
  return "complete";
}
