// The SCQA page's AI drafting: its 26 answer keys, which of them read as
// lists, and the Generate and Revise prompts.
import { scqaTextFields, type OutputFormat, type VerbosityLevel } from "../../../data";
import { briefPromptLines, detailLabel, formatLabel } from "./drafting-styles";
import { draftAnswerSchema, draftFieldNormalizer, parseFrameworkDraftResponse } from "./framework-draft-parser";
import { buildScqaNarrativeText } from "../../../workspace/planning/scqa-narrative";
import type { ProjectBrief } from "../../../workspace/planning/planning-types";

export const scqaAnswerKeys: readonly string[] = [...scqaTextFields];
export const scqaListFriendlyKeys: readonly string[] = [
  "stakeholders",
  "scope",
  "assets",
  "constraints",
  "timeline",
  "problems",
  "risks",
  "unknowns",
  "dependencies",
  "tradeoffs",
  "successCriteria",
  "decisionConstraints",
  "alternatives",
  "keyActions",
  "risksMitigation",
  "nextSteps",
];
const paragraphKeys = scqaAnswerKeys.filter((key) => !scqaListFriendlyKeys.includes(key));
export const scqaAnswerSchema = draftAnswerSchema(scqaAnswerKeys);
const normalize = draftFieldNormalizer(scqaListFriendlyKeys);

export const parseScqaDraft = (text: string) => parseFrameworkDraftResponse(text, scqaAnswerKeys, normalize);

// Shared with the SWOT page, whose prompts mirror these.
export function structuredDetailSentence(detail: VerbosityLevel): string {
  if (detail === "low") return "Keep each field concise and limited to the load-bearing facts.";
  if (detail === "high")
    return "Expand each field with fuller explanation and supporting context when the brief supports it.";
  return "Keep each field focused, with the main point and essential supporting detail.";
}

export function structuredFormatSentence(format: OutputFormat): string {
  if (format === "sentences")
    return "Prefer sentence-based prose in every field unless a labeled list is clearly better.";
  if (format === "tables-lists")
    return "Prefer highly scannable structured lines. For list-friendly fields, use one complete bullet per line.";
  return "Use prose for narrative fields and bullets only where they improve clarity for list-friendly fields.";
}

export interface StyleInput {
  detail: VerbosityLevel;
  format: OutputFormat;
}

const jsonDraft = (draft: Record<string, string>, keys: readonly string[]) =>
  JSON.stringify(Object.fromEntries(keys.map((key) => [key, draft[key] ?? ""])), null, 2);

export function scqaGeneratePrompts(brief: ProjectBrief, draft: Record<string, string>, style: StyleInput) {
  const system = [
    "You are Tavorin, an expert project strategist filling a structured SCQA strategy workspace.",
    "Convert the user brief into polished, decision-ready SCQA field values.",
    "Return only valid JSON.",
    "Do not wrap the response in markdown or commentary.",
    "Every field value must be a JSON string, never an array or nested object.",
    "If a value needs multiple lines, encode line breaks as \\n inside the JSON string.",
    "Write in a professional tone using complete sentences, not fragments, shorthand, or semicolon-separated phrases.",
    "When a field benefits from enumeration, use newline-separated markdown bullets inside the string value.",
    "Each bullet should be a complete sentence with enough context to stand on its own.",
    "Expand terse notes into fuller prose, but do not invent metrics, dates, or stakeholder details that are not reasonably supported by the brief.",
    "If a field cannot be reasonably inferred, return an empty string for that field.",
    structuredDetailSentence(style.detail),
    structuredFormatSentence(style.format),
  ].join(" ");
  const user = [
    "Generate SCQA fields from this project brief.",
    "",
    "RESPONSE STYLE SETTING",
    `Detail level: ${detailLabel(style.detail)}`,
    `Output format: ${formatLabel(style.format)}`,
    "",
    "PROJECT BRIEF",
    ...briefPromptLines(brief),
    "",
    "CURRENT SCQA DRAFT",
    jsonDraft(draft, scqaAnswerKeys),
    "",
    "Return a JSON object with exactly these keys:",
    JSON.stringify(scqaAnswerKeys),
    "",
    "Guidance:",
    "- context/currentState/stakeholders/scope/assets/constraints/timeline belong to Situation.",
    "- problems/risks/unknowns/dependencies/tradeoffs belong to Complication.",
    "- coreQuestion/successCriteria/decisionConstraints/alternatives belong to Question.",
    "- recommendation/rationale/keyActions/risksMitigation/nextSteps belong to Answer.",
    "- notes fields should summarize supporting detail for each section.",
    "- executiveSummary should be a concise overall summary.",
    `- Prefer polished short paragraphs for: ${paragraphKeys.join(", ")}.`,
    `- Use markdown bullet lists when they improve clarity for: ${scqaListFriendlyKeys.join(", ")}.`,
    "- For list-style fields, make every bullet a complete sentence rather than a noun fragment.",
    "- For risksMitigation, pair the risk and mitigation in the same bullet when possible.",
    '- For scope, use labels such as "Included:" and "Excluded:" only if they make the answer clearer.',
    "- Avoid filler, repetition, vague buzzwords, and semicolon chains.",
    "- Rewrite shorthand into more detailed, professional language that is still grounded in the brief.",
    "- Replace the current draft with a fresh SCQA interpretation of this brief.",
  ].join("\n");
  return { system, user };
}

export function scqaRevisePrompts(instructions: string, draft: Record<string, string>, style: StyleInput) {
  const system = [
    "You are Tavorin, an expert project strategist revising a structured SCQA strategy workspace.",
    "Apply the user revision instructions to the existing SCQA content and return the full updated set of fields.",
    "Return only valid JSON.",
    "Do not wrap the response in markdown or commentary.",
    "Every field value must be a JSON string, never an array or nested object.",
    "If a value needs multiple lines, encode line breaks as \\n inside the JSON string.",
    "Preserve any existing field that the user did not ask to change. Update only what the instructions require, with surgical edits when possible.",
    "Maintain a polished, decision-ready tone grounded in the current draft and revision instructions.",
    "If a field cannot be reasonably revised or is not relevant, return it unchanged.",
    "If the instructions explicitly ask to clear a field, return an empty string for that field.",
    structuredDetailSentence(style.detail),
    structuredFormatSentence(style.format),
  ].join(" ");
  const user = [
    "Revise the SCQA using the existing fields and the user revision instructions below.",
    "",
    "RESPONSE STYLE SETTING",
    `Detail level: ${detailLabel(style.detail, { reviseHigh: true })}`,
    `Output format: ${formatLabel(style.format)}`,
    "",
    "CURRENT SCQA NARRATIVE (for reference)",
    buildScqaNarrativeText(draft).trim(),
    "",
    "REVISION INSTRUCTIONS",
    instructions.trim() || "(none provided)",
    "",
    "CURRENT SCQA DRAFT",
    jsonDraft(draft, scqaAnswerKeys),
    "",
    "Return a JSON object with exactly these keys:",
    JSON.stringify(scqaAnswerKeys),
    "",
    "Guidance:",
    "- Preserve content that is still valid unless the user asked to change it.",
    "- Tighten, expand, replace, or clear fields only when the instructions call for it.",
    "- Keep Situation, Complication, Question, and Answer aligned to the updated narrative.",
    "- For list-style fields, make every bullet a complete sentence rather than a noun fragment.",
    "- Update executiveSummary when the narrative changes materially.",
    "- Avoid filler, repetition, vague buzzwords, and semicolon chains.",
  ].join("\n");
  return { system, user };
}
