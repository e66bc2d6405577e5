// The SWOT page's AI drafting: its 16 answer keys (the quadrant fields), the
// twelve that read as lists, its wizard questions and its prompts, which
// mirror the SCQA page's.
import { briefPromptLines, briefQuestions, detailLabel, formatLabel } from "./drafting-styles";
import { draftAnswerSchema, draftFieldNormalizer, parseFrameworkDraftResponse } from "./framework-draft-parser";
import { structuredDetailSentence, structuredFormatSentence, type StyleInput } from "./scqa-drafting";
import { swotQuadrants } from "../../../workspace/planning/swot-quadrants";
import type { ProjectBrief } from "../../../workspace/planning/planning-types";

export const swotAnswerKeys: readonly string[] = swotQuadrants.flatMap((quadrant) =>
  quadrant.fields.map((field) => field.key),
);
export const swotListFriendlyKeys: readonly string[] = swotQuadrants.flatMap((quadrant) =>
  quadrant.fields.slice(0, 3).map((field) => field.key),
);
const notesKeys = swotAnswerKeys.filter((key) => !swotListFriendlyKeys.includes(key));
export const swotAnswerSchema = draftAnswerSchema(swotAnswerKeys);
const normalize = draftFieldNormalizer(swotListFriendlyKeys);
export const parseSwotDraft = (text: string) => parseFrameworkDraftResponse(text, swotAnswerKeys, normalize);

export const swotBriefQuestions = briefQuestions([
  [
    "who",
    "Who",
    "Identify the customers, stakeholders, teams, decision-makers, competitors, or partners who shape this position.",
    "Who is involved or affected?",
  ],
  [
    "what",
    "What",
    "Describe the product, initiative, business, or problem space you want the SWOT to assess.",
    "What is being assessed?",
  ],
  [
    "where",
    "Where",
    "Specify the market, team, workflow, region, segment, or operating environment where this SWOT applies.",
    "Where does this operate?",
  ],
  [
    "when",
    "When",
    "Call out timing, urgency, market windows, deadlines, or changes underway that make this SWOT relevant now.",
    "When does this matter?",
  ],
  [
    "why",
    "Why",
    "Explain the mission, business stakes, growth goals, or strategic decision this SWOT should help inform.",
    "Why does this matter?",
  ],
  [
    "how",
    "How",
    "Outline the current operating model, delivery approach, capabilities, and constraints that define today’s position.",
    "How does it work today?",
  ],
  [
    "misc",
    "Misc",
    "Add anything else that should shape the analysis: known risks, market shifts, customer signals, terminology, or hard constraints.",
    "Any extra context?",
  ],
]);

const jsonDraft = (draft: Record<string, string>) =>
  JSON.stringify(Object.fromEntries(swotAnswerKeys.map((key) => [key, draft[key] ?? ""])), null, 2);
const sharedSystem = [
  "Return only valid JSON.",
  "Do not wrap the response in markdown or commentary.",
  "Every field value must be a JSON string, never an array or nested object.",
  "If a value needs multiple lines, encode line breaks as \\n inside the JSON string.",
];

export function swotGeneratePrompts(brief: ProjectBrief, draft: Record<string, string>, style: StyleInput) {
  const system = [
    "You are Tavorin, an expert strategist filling a structured SWOT analysis workspace.",
    "Convert the user brief into polished, decision-ready SWOT field values.",
    ...sharedSystem,
    "Write in a professional tone using complete sentences, not fragments, shorthand, or semicolon-separated phrases.",
    "When a field benefits from enumeration, use newline-separated markdown bullets inside the string value.",
    "Each bullet should be a complete sentence with enough context to stand on its own.",
    "Expand terse notes into fuller prose, but do not invent metrics, dates, competitors, customer behavior, or market shifts that are not reasonably supported by the brief.",
    "If a field cannot be reasonably inferred, return an empty string for that field.",
    structuredDetailSentence(style.detail),
    structuredFormatSentence(style.format),
  ].join(" ");
  const user = [
    "Generate SWOT fields from this project brief.",
    "",
    "RESPONSE STYLE SETTING",
    `Detail level: ${detailLabel(style.detail)}`,
    `Output format: ${formatLabel(style.format)}`,
    "",
    "PROJECT BRIEF",
    ...briefPromptLines(brief),
    "",
    "CURRENT SWOT DRAFT",
    jsonDraft(draft),
    "",
    "Return a JSON object with exactly these keys:",
    JSON.stringify(swotAnswerKeys),
    "",
    "Guidance:",
    ...swotQuadrants.map(
      (quadrant) => `- ${quadrant.fields.map((field) => field.key).join("/")} belong to ${quadrant.label}.`,
    ),
    `- Prefer polished short paragraphs for: ${notesKeys.join(", ")}.`,
    `- Use markdown bullet lists when they improve clarity for: ${swotListFriendlyKeys.join(", ")}.`,
    "- Make every bullet a complete sentence rather than a noun fragment.",
    "- Use strengths.proof_points for evidence, examples, or outcomes that validate the strengths when the brief supports them.",
    "- Use weaknesses.root_causes to explain why the internal gaps persist.",
    "- Use opportunities.quick_wins for realistic near-term moves, not generic aspirations.",
    "- Use threats.signals for observable warning signs worth monitoring.",
    "- Keep notes fields concise and focused on nuance, caveats, sequencing, or context.",
    "- Avoid filler, repetition, vague buzzwords, and semicolon chains.",
    "- Rewrite shorthand into more detailed, professional language that is still grounded in the brief.",
    "- Replace the current draft with a fresh SWOT interpretation of this brief.",
  ].join("\n");
  return { system, user };
}

export function swotRevisePrompts(
  instructions: string,
  draft: Record<string, string>,
  narrative: string,
  style: StyleInput,
) {
  const system = [
    "You are Tavorin, an expert strategist revising a structured SWOT analysis workspace.",
    "Apply the user revision instructions to the existing SWOT content and return the full updated set of fields.",
    ...sharedSystem,
    "Preserve any existing field that the user did not ask to change. Update only what the instructions require, with surgical edits when possible.",
    "Maintain a polished, strategic tone grounded in the current draft and revision instructions.",
    "If a field cannot be reasonably revised or is not relevant, return it unchanged.",
    "If the instructions explicitly ask to clear a field, return an empty string for that field.",
    structuredDetailSentence(style.detail),
    structuredFormatSentence(style.format),
  ].join(" ");
  const user = [
    "Revise the SWOT using the existing fields and the user revision instructions below.",
    "",
    "RESPONSE STYLE SETTING",
    `Detail level: ${detailLabel(style.detail, { reviseHigh: true })}`,
    `Output format: ${formatLabel(style.format)}`,
    "",
    "CURRENT SWOT NARRATIVE (for reference)",
    narrative.trim() || "(no narrative content yet)",
    "",
    "REVISION INSTRUCTIONS",
    instructions.trim() || "(none provided)",
    "",
    "CURRENT SWOT DRAFT",
    jsonDraft(draft),
    "",
    "Return a JSON object with exactly these keys:",
    JSON.stringify(swotAnswerKeys),
    "",
    "Guidance:",
    "- Preserve content that is still valid unless the user asked to change it.",
    "- Tighten, expand, replace, or clear fields only when the instructions call for it.",
    "- Keep the four quadrants aligned to the updated strategic picture.",
    "- For list-style fields, make every bullet a complete sentence rather than a noun fragment.",
    "- Avoid filler, repetition, vague buzzwords, and semicolon chains.",
  ].join("\n");
  return { system, user };
}
