// The project analysis: one card per source (the six most recently updated
// knowledge documents and the first six artifacts) with a summary, a strategy
// alignment, risks and opportunities written by fixed rules, the brief a model
// is asked to rewrite them from, and how its answer is read. An answer that
// cannot be used is an AnalysisGenerationParseError: the caller keeps the rule
// texts and records no run.
import {
  dispatchWindowEvent,
  isPlainObject,
  readSharedStoredJson,
  writeStoredText,
  type Document,
  type Task,
  storageKeys,
} from "../../data";
import type { PlanningNarrative } from "../planning/planning-types";
import { objectSpan, stripModelAnswer } from "./model-json";
import { finishSentence, narrativeOverlap, plainText, sentencesOf, type NarrativeContext } from "./narrative-context";
import { normalizedStatus, type ProgressArtifact } from "./progress-rows";
import { readGenerationRecord, type GenerationRecord, type ReasoningLevel } from "./progress-notes";

export const analysisResultsKey = storageKeys.analysisResults;
export const analysisGenerationKey = storageKeys.analysisGeneration;
export const analysisStorageEvent = "tavorin:insights-analysis-storage-changed";
const maxCardsPerSource = 6;

export interface AnalysisCard {
  id: string;
  source: "knowledge" | "artifact";
  groupTitle: string;
  title: string;
  summary: string;
  interpretation: string;
  risks: string;
  opportunities: string;
  analysisContext: string;
  updatedAt: string;
  generatedAt?: string;
}

export interface AnalysisResult {
  summary: string;
  alignment: string;
  risks: string;
  opportunities: string;
  generatedAt: string;
  modelValue: string;
  reasoningLevel: ReasoningLevel;
}

export class AnalysisGenerationParseError extends Error {
  constructor() {
    super("The model did not return usable analysis JSON.");
  }
}

export function short(text: string, n: number): string {
  const finished = plainText(text) ? finishSentence(plainText(text)) : "";
  return finished.length > n ? `${finished.slice(0, n)}...` : finished;
}

export function join(parts: readonly string[], n = 340): string {
  const joined = parts
    .map((part) => part.trim())
    .filter(Boolean)
    .join(" ");
  return joined.length > n ? `${joined.slice(0, n)}...` : joined;
}

const termStopWords = new Set(
  "the and for with that this from have has will into they their them are was were about project planning analysis".split(
    " ",
  ),
);

export function keyTerms(text: string): string[] {
  const counts = new Map<string, number>();
  for (const word of text
    .toLowerCase()
    .replace(/[^a-z0-9\s]/g, " ")
    .split(/\s+/)) {
    if (word.length < 4 || !/^[a-z]+$/.test(word) || termStopWords.has(word)) continue;
    counts.set(word, (counts.get(word) ?? 0) + 1);
  }
  // Map keeps first-appearance order, and the sort is stable.
  return [...counts.entries()]
    .sort((a, b) => b[1] - a[1])
    .slice(0, 3)
    .map(([word]) => word);
}

function knowledgeCard(document: Document, context: NarrativeContext): AnalysisCard {
  const a = plainText(document.summary) || plainText(document.extractedText);
  const sentences = sentencesOf(a);
  const terms = keyTerms(a);
  const summary =
    join(
      [
        sentences
          .slice(0, 2)
          .map((sentence) => short(sentence, 120))
          .join(" "),
        terms.length ? `Key terms: ${terms.join(", ")}.` : "",
      ],
      290,
    ) || `"${document.name}" is reference material for this project.`;
  let interpretation: string;
  if (!context.hasNarratives) {
    interpretation =
      "Alignment cannot be scored yet because no strategy narrative exists. Add a framework to compare this document against scope and priorities.";
  } else {
    const overlap = narrativeOverlap(a, context.combinedNarrative);
    interpretation = overlap.length
      ? join([
          `Alignment is strong via shared themes: ${overlap.slice(0, 3).join(", ")}.`,
          context.projectScope
            ? `Scope checkpoint: ${short(context.projectScope, 110)}`
            : "Use this as evidence to validate current strategy assumptions.",
        ])
      : join([
          `Alignment is weak against ${context.narrativeTitles.join(", ")}.`,
          terms.length
            ? `Document emphasis (${terms.join(", ")}) may represent a strategy blind spot.`
            : "Review manually to confirm if this content is out-of-scope or missing from strategy.",
        ]);
  }
  const risks =
    context.hasNarratives && context.keyRisks
      ? join([
          `Narrative risks include ${short(context.keyRisks, 130)}.`,
          terms[0]
            ? `If ${terms[0]} is not reflected in active mitigations, exposure may be understated.`
            : "If this document is not translated into tasks, mitigations may be incomplete.",
        ])
      : "Critical constraints in this document may be missing from execution tasks, creating hidden delivery risk.";
  const opportunities =
    context.hasNarratives && context.keyRecommendations
      ? join([
          `Use this document to pressure-test recommendations: ${short(context.keyRecommendations, 130)}.`,
          sentences.length
            ? "Promote 1-2 concrete statements into tasks with owners and due dates."
            : "Extract 1-3 actionable findings and link each to a milestone.",
        ])
      : "Capture 1-3 decision-ready findings from this document and link them to tasks so insights turn into execution.";
  return {
    id: `knowledge:${document.id}`,
    source: "knowledge",
    groupTitle: "Knowledge base documents",
    title: document.name,
    summary,
    interpretation,
    risks,
    opportunities,
    analysisContext: a,
    updatedAt: document.updatedAt,
  };
}

function artifactCard(artifact: ProgressArtifact, tasks: readonly Task[], context: NarrativeContext): AnalysisCard {
  const linked = tasks.filter(
    (task) => Array.isArray(task.metadata.appliedArtifactIds) && task.metadata.appliedArtifactIds.includes(artifact.id),
  );
  const statuses = linked.map((task) => normalizedStatus(task.status));
  const completed = statuses.filter((status) => status === "done").length;
  const inProgress = statuses.filter((status) => status === "in_progress").length;
  const open = statuses.filter((status) => status === "todo").length;
  const total = linked.length;
  const percent = total ? Math.round((completed / total) * 100) : 0;
  const type = artifact.type.replace(/_/g, " ");
  const c = plainText(artifact.description) || artifact.title;
  const titles = context.narrativeTitles.join(", ");
  const summary = join(
    [
      `"${artifact.title}" is a ${type} used to run delivery work.`,
      c ? short(c, 120) : "",
      total > 0
        ? `${total} linked tasks: ${completed} done, ${inProgress} in progress, ${open} open (${percent}% complete).`
        : "No linked tasks yet.",
    ],
    300,
  );
  const interpretation = context.hasNarratives
    ? join([
        `This ${type} should map narrative goals into trackable work.`,
        context.projectScope
          ? `Scope reference: ${short(context.projectScope, 110)}`
          : `Use ${titles} as the alignment baseline.`,
        total > 0
          ? `Review ${open} open tasks to confirm recommendation coverage.`
          : "Seed tasks from the narrative before execution starts.",
      ])
    : `This ${type} tracks work, but alignment is weak without a strategy narrative. Add one so priorities and constraints can be validated.`;
  const risks =
    total > 0
      ? join([
          `${open} tasks remain open and ${inProgress} are in progress.`,
          context.hasNarratives && context.keyRisks
            ? `Coverage risk: narrative flags ${short(context.keyRisks, 120)}.`
            : "Risk coverage is unclear without narrative baselines.",
          `Re-check ${completed} completed tasks for strategic drift.`,
        ])
      : context.hasNarratives
        ? "No linked tasks means planned risks and priorities are not operationalized yet."
        : "No narrative and no tasks means strategy cannot be traced to execution.";
  const opportunities =
    context.hasNarratives && context.keyRecommendations
      ? join([
          `Convert recommendations into work: ${short(context.keyRecommendations, 130)}.`,
          total > 0
            ? `Backfill gaps in the ${open} open tasks with clear acceptance criteria.`
            : "Seed initial tasks directly from those recommendations.",
        ])
      : join([
          total > 0
            ? `Prioritize high-value outcomes across ${open} open and ${inProgress} in-progress tasks.`
            : "Seed this artifact with core deliverable tasks.",
          "Add acceptance criteria and ownership to improve execution quality.",
          context.hasNarratives ? "" : "Create a strategy narrative to drive better prioritization.",
        ]);
  const analysisContext = join(
    [
      c,
      total > 0
        ? `Linked task summary: ${completed} done, ${inProgress} in progress, ${open} open out of ${total}.`
        : "No linked tasks yet.",
    ],
    900,
  );
  return {
    id: `artifact:${artifact.id}`,
    source: "artifact",
    groupTitle: "Artifacts",
    title: artifact.title,
    summary,
    interpretation,
    risks,
    opportunities,
    analysisContext,
    updatedAt: artifact.createdAt,
  };
}

export function recentDocuments(documents: readonly Document[]): Document[] {
  return [...documents]
    .sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0))
    .slice(0, maxCardsPerSource);
}

export function analysisCardIds(documents: readonly Document[], artifacts: readonly ProgressArtifact[]): string[] {
  return [
    ...recentDocuments(documents).map((document) => `knowledge:${document.id}`),
    ...artifacts.slice(0, maxCardsPerSource).map((artifact) => `artifact:${artifact.id}`),
  ];
}

export function buildAnalysisCards(input: {
  documents: readonly Document[];
  artifacts: readonly ProgressArtifact[];
  tasks: readonly Task[];
  context: NarrativeContext;
  results?: Record<string, AnalysisResult>;
}): AnalysisCard[] {
  const cards = [
    ...recentDocuments(input.documents).map((document) => knowledgeCard(document, input.context)),
    ...input.artifacts
      .slice(0, maxCardsPerSource)
      .map((artifact) => artifactCard(artifact, input.tasks, input.context)),
  ];
  return cards.map((card) => {
    const result = input.results?.[card.id];
    return result
      ? {
          ...card,
          summary: result.summary,
          interpretation: result.alignment,
          risks: result.risks,
          opportunities: result.opportunities,
          generatedAt: result.generatedAt,
        }
      : card;
  });
}

const cut = (text: string, n: number) => (text.length <= n ? text : `${text.slice(0, n).trim()}...`);

export const analysisSystemPrompt = [
  "You are an executive project analyst inside Tavorin.",
  "Generate source-specific project analysis for the provided knowledge documents and artifacts.",
  "Write like a concise operator briefing: concrete, evidence-aware, and action-oriented.",
  "Avoid generic advice. Tie risks and opportunities to the source, strategy context, tasks, or decisions where possible.",
  "Respond with one JSON object only. No markdown, no prose outside JSON.",
].join("\n");

export function analysisUserPrompt(input: {
  projectName: string;
  projectDescription: string;
  tasks: readonly Task[];
  narratives: readonly PlanningNarrative[];
  cards: readonly AnalysisCard[];
}): string {
  const statuses = input.tasks.map((task) => normalizedStatus(task.status));
  const count = (status: string) => statuses.filter((value) => value === status).length;
  const lines = [
    "Return JSON in this exact shape:",
    '{"items":[{"id":"source id","summary":"2-3 sentence executive readout","alignment":"2-3 sentence strategy alignment assessment","risks":"2-3 concrete risk sentences","opportunities":"2-3 actionable opportunity sentences"}]}',
    "",
    "Quality rules:",
    "- Summary: what the source says and why it matters now.",
    "- Alignment: how it supports, conflicts with, or leaves gaps in strategy context.",
    "- Risks: concrete strategy or delivery risks, not generic warnings.",
    "- Opportunities: next actions tied to tasks, decisions, owners, or strategy updates.",
    "- Keep each field concise and decision-oriented.",
    "",
    "[PROJECT]",
    `Name: ${input.projectName || "Current project"}`,
    input.projectDescription.trim() ? `Description: ${input.projectDescription.trim()}` : "Description: (empty)",
    `Tasks: ${input.tasks.length}; ${count("done")} done, ${count("in_progress")} in progress, ${count("todo")} open.`,
    "",
    "[PLANNING CONTEXT]",
  ];
  if (input.narratives.length === 0) lines.push("No strategy frameworks available.");
  for (const narrative of input.narratives.slice(0, 6)) {
    lines.push(
      `- ${narrative.title} (${narrative.frameworkId}, updated ${narrative.updatedAt})`,
      `  Summary: ${cut(narrative.summary || narrative.narrative, 700)}`,
    );
  }
  lines.push("", "[SOURCES TO ANALYZE]");
  if (input.cards.length === 0) lines.push("No sources available.");
  input.cards.forEach((card, index) => {
    if (index > 0) lines.push("");
    lines.push(
      `SOURCE ID: ${card.id}`,
      `Title: ${card.title}`,
      `Type: ${card.groupTitle} / ${card.source === "knowledge" ? "KB" : "Artifact"}`,
      `Source context: ${cut(card.analysisContext || card.summary, 1000)}`,
      `Current summary: ${cut(card.summary, 700)}`,
      `Current alignment: ${cut(card.interpretation, 500)}`,
      `Current risks: ${cut(card.risks, 500)}`,
      `Current opportunities: ${cut(card.opportunities, 500)}`,
    );
  });
  return lines.join("\n");
}

export const analysisSchema = {
  type: "object",
  required: ["items"],
  additionalProperties: false,
  properties: {
    items: {
      type: "array",
      minItems: 1,
      items: {
        type: "object",
        required: ["id", "summary", "alignment", "risks", "opportunities"],
        additionalProperties: false,
        properties: {
          id: { type: "string" },
          summary: { type: "string" },
          alignment: { type: "string" },
          risks: { type: "string" },
          opportunities: { type: "string" },
        },
      },
    },
  },
};

type AnswerItem = Pick<AnalysisResult, "summary" | "alignment" | "risks" | "opportunities">;
const answerFields = ["summary", "alignment", "risks", "opportunities"] as const;

// The usable items of an answer by card id; throws when none is usable.
export function parseAnalysisAnswer(content: string, cardIds: readonly string[]): Record<string, AnswerItem> {
  const span = objectSpan(stripModelAnswer(content));
  if (span === null) throw new AnalysisGenerationParseError();
  let value: unknown;
  try {
    value = JSON.parse(span);
  } catch {
    throw new AnalysisGenerationParseError();
  }
  if (!isPlainObject(value) || !Array.isArray(value.items)) throw new AnalysisGenerationParseError();
  const kept: Record<string, AnswerItem> = {};
  for (const item of value.items) {
    if (!isPlainObject(item) || typeof item.id !== "string" || !cardIds.includes(item.id.trim())) continue;
    const texts = answerFields.map((field) => (typeof item[field] === "string" ? (item[field] as string).trim() : ""));
    if (texts.some((text) => !text)) continue;
    kept[item.id.trim()] = { summary: texts[0]!, alignment: texts[1]!, risks: texts[2]!, opportunities: texts[3]! };
  }
  if (Object.keys(kept).length === 0) throw new AnalysisGenerationParseError();
  return kept;
}

// The results to store after a usable answer: the answered cards only, so the
// others keep showing their rule texts with no "Generated" label.
export function analysisResultsOf(
  answer: Record<string, AnswerItem>,
  run: { generatedAt: string; modelValue: string; reasoningLevel: ReasoningLevel },
) {
  return Object.fromEntries(Object.entries(answer).map(([id, item]) => [id, { ...item, ...run }])) as Record<
    string,
    AnalysisResult
  >;
}

function readAll(key: string): Record<string, unknown> {
  const stored = readSharedStoredJson(key);
  return isPlainObject(stored) ? stored : {};
}

export function loadAnalysisResults(projectId: string, now = new Date().toISOString()): Record<string, AnalysisResult> {
  const project = readAll(analysisResultsKey)[projectId];
  if (!isPlainObject(project)) return {};
  const results: Record<string, AnalysisResult> = {};
  for (const [id, entry] of Object.entries(project)) {
    if (
      !isPlainObject(entry) ||
      !answerFields.every((field) => typeof entry[field] === "string" && (entry[field] as string).trim())
    )
      continue;
    results[id] = {
      summary: entry.summary as string,
      alignment: entry.alignment as string,
      risks: entry.risks as string,
      opportunities: entry.opportunities as string,
      generatedAt: typeof entry.generatedAt === "string" ? entry.generatedAt : now,
      modelValue: typeof entry.modelValue === "string" ? entry.modelValue : "",
      reasoningLevel: readGenerationRecord({ reasoningLevel: entry.reasoningLevel }).reasoningLevel,
    };
  }
  return results;
}

export const loadAnalysisGeneration = (projectId: string): GenerationRecord =>
  readGenerationRecord(readAll(analysisGenerationKey)[projectId]);

export function saveAnalysisRun(
  projectId: string,
  results: Record<string, AnalysisResult>,
  record: GenerationRecord,
): void {
  writeStoredText(analysisResultsKey, JSON.stringify({ ...readAll(analysisResultsKey), [projectId]: results }));
  writeStoredText(analysisGenerationKey, JSON.stringify({ ...readAll(analysisGenerationKey), [projectId]: record }));
  dispatchWindowEvent(analysisStorageEvent, { projectId });
}
