// The strategy wizard's prompts and the reading of its answers. Generate
// replaces the whole brief, as its warning announces. Refine keeps the current
// text of every field the answer leaves out or gives as something other than
// text: the brief has no version history, so a truncated answer must never wipe
// what the user wrote; only an explicit "" clears a field.
import type { OutputFormat, VerbosityLevel } from "../../../data";
import type { ProjectBrief, StrategySectionId, StrategyWorkspace } from "../../../workspace/planning/planning-types";
import { draftAnswerCandidate, noJsonObject, unparsableJson } from "./framework-draft-parser";
import { briefPromptLines, detailLabel, formatLabel } from "./drafting-styles";
import { strategySections } from "../../../workspace/planning/strategy-workspace";

export const notJsonObject = "The AI response was not a JSON object.";
export type StrategyDraftMode = "generate" | "refine";

export interface StrategyPromptInput {
  mode: StrategyDraftMode;
  brief: ProjectBrief;
  instructions: string;
  current: StrategyWorkspace;
  detail: VerbosityLevel;
  format: OutputFormat;
}

export const strategyAnswerSchema = {
  type: "object",
  properties: Object.fromEntries(
    strategySections.map((section) => [
      section.id,
      {
        type: "object",
        properties: Object.fromEntries(section.fields.map((field) => [field.key, { type: "string" }])),
        required: section.fields.map((field) => field.key),
      },
    ]),
  ),
  required: strategySections.map((section) => section.id),
};

function fieldGuidance(): string {
  return strategySections
    .map((section) =>
      [
        section.title.toUpperCase(),
        ...section.fields.map((field) => `- ${section.id}.${field.key}: ${field.label} — ${field.placeholder}`),
      ].join("\n"),
    )
    .join("\n\n");
}

function detailSentence(mode: StrategyDraftMode, detail: VerbosityLevel): string {
  if (detail === "low") return "DETAIL LEVEL: Low. Keep each field tight and minimal.";
  if (detail === "high") {
    return mode === "generate"
      ? "DETAIL LEVEL: High. Expand each field with the fuller picture the brief supports."
      : "DETAIL LEVEL: High. Expand each field with the fuller picture supported by the instructions.";
  }
  return "DETAIL LEVEL: Medium. Cover essential points with key supporting context.";
}

function formatSentence(format: OutputFormat): string {
  if (format === "sentences") return "OUTPUT FORMAT: Sentences. Prefer narrative prose.";
  if (format === "tables-lists") return "OUTPUT FORMAT: Tables and lists. Use newline-separated bullets where helpful.";
  return "OUTPUT FORMAT: Hybrid. Use prose for narratives and lists where helpful.";
}

const generateSystem = [
  "You are Tavorin, an expert project strategist filling a canonical strategy workspace.",
  "Convert the user wizard brief into polished Intent, Situation, and Gaps & Needs field values.",
  "Return only valid JSON with intent, situation, and gapsNeeds objects.",
  "Do not wrap the response in markdown or commentary.",
  "Every field value must be a JSON string, never an array or nested object.",
  "If a value needs multiple lines, encode line breaks as \\n inside the JSON string.",
  "Write in a professional tone using complete sentences.",
  "Expand terse notes into fuller prose, but do not invent metrics, dates, or stakeholder details that are not reasonably supported by the brief.",
  "If a field cannot be reasonably inferred, return an empty string for that field.",
];

const refineSystem = [
  "You are Tavorin, an expert project strategist revising a canonical strategy workspace.",
  "Apply the user revision instructions to the current Intent, Situation, and Gaps & Needs draft.",
  "Return only valid JSON with intent, situation, and gapsNeeds objects.",
  "Do not wrap the response in markdown or commentary.",
  "Every field value must be a JSON string.",
  "Preserve useful existing content unless the user asks to remove or replace it.",
  "If a field cannot be reasonably inferred, return an empty string for that field.",
];

export function buildStrategyPrompts(input: StrategyPromptInput): { system: string; user: string } {
  const generate = input.mode === "generate";
  const system = [
    ...(generate ? generateSystem : refineSystem),
    detailSentence(input.mode, input.detail),
    formatSentence(input.format),
  ].join(" ");
  const style = [
    "RESPONSE STYLE SETTING",
    `Detail level: ${detailLabel(input.detail)}`,
    `Output format: ${formatLabel(input.format)}`,
  ];
  const middle = generate
    ? ["PROJECT BRIEF", ...briefPromptLines(input.brief)]
    : ["REVISION INSTRUCTIONS", input.instructions.trim() || "(not provided)"];
  const user = [
    generate
      ? "Generate canonical strategy fields from this project brief."
      : "Revise the canonical strategy fields using these instructions.",
    "",
    ...style,
    "",
    ...middle,
    "",
    "CURRENT STRATEGY DRAFT",
    JSON.stringify(input.current, null, 2),
    "",
    "Return a JSON object with exactly these top-level keys: intent, situation, gapsNeeds.",
    "",
    "Field guidance:",
    fieldGuidance(),
  ].join("\n");
  return { system, user };
}

// The brief an answer gives. Throws the three reading failures; no repair is
// attempted, because a half-read brief would be saved at once.
export function parseStrategyDraftResponse(
  text: string,
  mode: StrategyDraftMode,
  current: StrategyWorkspace,
): StrategyWorkspace {
  const candidate = draftAnswerCandidate(text);
  if (candidate === "") throw new Error(noJsonObject);
  let parsed: unknown;
  try {
    parsed = JSON.parse(candidate);
  } catch {
    throw new Error(unparsableJson);
  }
  if (parsed === null || typeof parsed !== "object" || Array.isArray(parsed)) throw new Error(notJsonObject);
  const root = parsed as Record<string, unknown>;
  const result = { version: 1 } as Record<string, unknown>;
  for (const section of strategySections) {
    const answered = root[section.id];
    const answer =
      answered !== null && typeof answered === "object" && !Array.isArray(answered)
        ? (answered as Record<string, unknown>)
        : {};
    const kept = current[section.id as StrategySectionId] as unknown as Record<string, string>;
    result[section.id] = Object.fromEntries(
      section.fields.map((field) => {
        const value = answer[field.key];
        if (typeof value === "string") return [field.key, value];
        return [field.key, mode === "refine" ? (kept[field.key] ?? "") : ""];
      }),
    );
  }
  return result as unknown as StrategyWorkspace;
}
