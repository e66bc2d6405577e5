// The OPORD page's AI drafting: the planning audience, the field definitions
// sent to the model, the Generate and Revise prompts and the wizard's own
// questions. The audience steers the vocabulary: business delivery language
// unless the user says the brief is military.
import {
  opordTemplateSchema,
  type FrameworkSectionDefinition,
  type OutputFormat,
  type VerbosityLevel,
  flattenSectionFields,
} from "../../../data";
import type { ProjectBrief } from "../../../workspace/planning/planning-types";
import { briefPromptLines, briefQuestions, detailLabel, formatLabel } from "./drafting-styles";
import { draftAnswerSchema } from "./framework-draft-parser";

export type OpordAudience = "civilian" | "military";
export const opordFields: readonly FrameworkSectionDefinition[] = flattenSectionFields(opordTemplateSchema.sections);
export const opordAnswerKeys: readonly string[] = opordFields.map((field) => field.key);
export const opordAnswerSchema = draftAnswerSchema(opordAnswerKeys);

export const opordBriefQuestions = briefQuestions([
  [
    "who",
    "Who",
    "Identify the people, teams, decision-makers, supported elements, and external stakeholders involved in this operation.",
    "Who is involved?",
  ],
  [
    "what",
    "What",
    "Describe the operation or initiative in concrete terms, including the mission, deliverable, or outcome being pursued.",
    "What is the operation?",
  ],
  [
    "where",
    "Where",
    "Specify the operating environment, market, system, region, or organizational space where this OPORD applies.",
    "Where does this happen?",
  ],
  [
    "when",
    "When",
    "Call out timing, deadlines, sequencing, launch windows, or pressure points that affect strategy and execution.",
    "When does it matter?",
  ],
  [
    "why",
    "Why",
    "Explain why the operation matters, including business, mission, customer, or organizational stakes.",
    "Why does it matter?",
  ],
  [
    "how",
    "How",
    "Outline the intended approach, phases, constraints, coordinating assumptions, and how execution is expected to unfold.",
    "How will it be done?",
  ],
  [
    "misc",
    "Misc",
    "Add terminology, constraints, preferences, reference notes, risks, audience expectations, or boundaries the AI should respect.",
    "Any extra context?",
  ],
]);

export interface OpordStyle {
  detail: VerbosityLevel;
  format: OutputFormat;
  audience: OpordAudience;
}

const audienceLabel = (audience: OpordAudience) =>
  audience === "military"
    ? "Military / Tactical (operational language when supported by the brief)"
    : "Business / Projects (civilian delivery language)";

const sharedAudience =
  "Do not invent proper nouns, unit designations, operation codenames, enemy capabilities, or dramatic scenarios that the user did not imply. Prefer faithful, concise prose over filler.";

export function audienceBlock(audience: OpordAudience): string {
  const sentences =
    audience === "military"
      ? [
          "PLANNING AUDIENCE: Military and tactical operations.",
          "Use appropriate operational and doctrinal vocabulary when the brief supports it.",
          "Still avoid inventing specific echelons, classified details, or enemy capabilities that are not reasonably supported by the brief.",
        ]
      : [
          "PLANNING AUDIENCE: Civilian business and project delivery.",
          "Use program-management and execution vocabulary inside the same OPORD field structure.",
          "Translate ideas into business terms: teams, stakeholders, sponsors, clients, vendors, milestones, dependencies, risks, compliance, budget, capacity, and delivery outcomes—only when supported by the brief.",
          "For fields that are doctrinally military (for example commander intent, ROE-style controls, opposing forces), express them as leader intent, decision rights and guardrails, market or technical or regulatory risk, and delivery blockers—never as combat unless the brief is military.",
          "Do not introduce IEDs, small-arms engagements, civil unrest, humanitarian relief operations, urban combat, or fictional military units (companies, battalions, detachments, ranger regiments, etc.) unless the user brief explicitly describes them.",
        ];
  return [...sentences, sharedAudience].join(" ");
}

function detailBlock(detail: VerbosityLevel): string {
  if (detail === "low")
    return "DETAIL LEVEL: Low. Keep each field tight and minimal. Prefer short, decisive sentences and only the load-bearing facts. Avoid restating the brief or padding with context.";
  if (detail === "high")
    return "DETAIL LEVEL: High. Expand each field with the fuller picture the brief supports: motivations, dependencies, sequencing, risks, and stakeholders. Stay grounded in evidence rather than padding with filler.";
  return "DETAIL LEVEL: Medium. Provide enough explanation for each field to stand on its own without becoming exhaustive. Cover the essential points and the key supporting context.";
}

function formatBlock(format: OutputFormat): string {
  if (format === "sentences")
    return "OUTPUT FORMAT: Sentences. Prefer complete sentence-first paragraphs in narrative fields. Use list-typed fields only when the schema explicitly designates a field as a list, and even then keep entries to one full sentence per line.";
  if (format === "tables-lists")
    return "OUTPUT FORMAT: Tables and lists. For list-typed fields, return as many concise, parallel newline-separated entries as the brief reasonably supports. For narrative fields, lead with one short framing sentence and then break supporting points into a newline-separated outline (one item per line, no markdown bullets) when it improves scannability.";
  return "OUTPUT FORMAT: Hybrid. Use complete-sentence prose for narrative fields and crisp newline-separated lines for list-typed fields. Reach for a list inside a narrative field only when sequencing or enumeration genuinely improves clarity.";
}

const fieldDefinitions = () =>
  JSON.stringify(
    opordFields.map((field) => ({
      key: field.key,
      label: field.label,
      hint: field.hint,
      placeholder: field.placeholder ?? "",
      input: field.input ?? "textarea",
      required: field.required,
      structured: field.structured ?? false,
    })),
    null,
    2,
  );

const keysOf = (input: string) =>
  opordFields.filter((field) => (field.input ?? "textarea") === input).map((field) => field.key);
const narrativeKeys = () =>
  opordFields.filter((field) => field.input !== "list" && field.input !== "short-text").map((field) => field.key);
const classLines = () => [
  `- Prefer complete-sentence narrative paragraphs for: ${narrativeKeys().join(", ")}.`,
  `- Use newline-separated list entries for: ${keysOf("list").join(", ")}.`,
  `- Keep short, authoritative entries for: ${keysOf("short-text").join(", ")}.`,
];
const jsonFields = (draft: Record<string, string>) =>
  JSON.stringify(Object.fromEntries(opordAnswerKeys.map((key) => [key, draft[key] ?? ""])), null, 2);

const fieldRules: readonly [string, string][] = [
  [
    "mission.statement",
    "Write one decisive sentence in who-what-when-where-why form. Express the essential task with a clear action verb and end with purpose.",
  ],
  [
    "execution.commanders_intent.purpose",
    "State the broader operational purpose. Do not merely restate the mission's why clause.",
  ],
  [
    "execution.commanders_intent.key_tasks",
    "Return 3-5 newline-separated tasks when the brief supports them. Each line should describe an action the organization (team, program, or force as appropriate) must accomplish as a whole.",
  ],
  [
    "execution.commanders_intent.end_state",
    "Describe the desired conditions at completion: delivery posture, risk or competitive position, and customer or operating environment as applicable to the brief.",
  ],
  [
    "execution.concept_of_operations",
    "Describe the sequence of actions, decisive effort, supporting efforts, and major transitions or phases from start to finish in complete active-voice sentences.",
  ],
  [
    "execution.tasks_to_subordinate_units",
    "Assign tasks by role, squad, workstream, vendor, or supporting partner named in the brief using direct task-and-purpose language. Write one complete sentence per line.",
  ],
  [
    "execution.coordinating_instructions.effective_time_condition",
    "Keep this to a concise authoritative line such as a trigger, date-time group equivalent, or execution condition.",
  ],
  [
    "execution.coordinating_instructions.ccirs",
    "List decision-critical triggers, thresholds, or changes that require leadership awareness or action (executive, PM, or commander as the brief implies).",
  ],
  [
    "execution.coordinating_instructions.eefis",
    "List friendly information that must remain protected from disclosure.",
  ],
  [
    "execution.coordinating_instructions.rules_of_engagement",
    "State hard boundaries: escalation rules, approval thresholds, legal/commercial/brand guardrails, or actions prohibited without authorization—use combat ROE language only when the brief is military.",
  ],
  [
    "execution.coordinating_instructions.risk_reduction_control_measures",
    "List concrete controls, safeguards, rehearsals, checkpoints, backups, or restrictions that reduce operational risk.",
  ],
  ["header.references", "Return one governing source, map, order, plan, or reference document per line."],
  [
    "header.task_organization",
    "Return one team, unit, workstream, vendor relationship, or attached capability per line, grounded in the brief (no fictional org charts).",
  ],
  [
    "header.time_zone",
    "Keep this concise and authoritative, ideally a single line naming the time zone used throughout the order.",
  ],
  [
    "command_signal.control.reports",
    "Return one required report or reporting rhythm per line with audience, trigger, or cadence when available.",
  ],
  [
    "command_signal.command.succession_of_command",
    "Keep this to a single concise line identifying the succession sequence.",
  ],
];

const styleLines = (style: OpordStyle, revise: boolean) => [
  "RESPONSE STYLE SETTING",
  `Detail level: ${detailLabel(style.detail, { reviseHigh: revise })}`,
  `Output format: ${formatLabel(style.format, { opordHybrid: true })}`,
];

const systemShared = [
  "Return only valid JSON.",
  "Do not wrap the response in markdown or commentary.",
  "Every field value must be a JSON string, never an array or nested object.",
  "If a value needs multiple lines, encode line breaks as \\n inside the JSON string.",
];

export function opordGeneratePrompts(brief: ProjectBrief, draft: Record<string, string>, style: OpordStyle) {
  const system = [
    "You are Tavorin, an expert planner filling a structured OPORD workspace.",
    "Convert the wizard brief into polished OPORD field values.",
    ...systemShared,
    "Write in active voice with a clear strategy tone that is direct, specific, and operational.",
    "Avoid hollow corporate buzzwords, motivational filler, first-person phrasing, and passive constructions.",
    "Use complete sentences for narrative fields and newline-separated entries for list fields.",
    "Every field value must read in active voice and avoid fragments, shorthand notes, and semicolon chains.",
    "Each list entry should be a complete sentence or a crisp directive, not a loose fragment.",
    "When a process, sequence, or set of steps is easier to follow as a list, use newline-separated lines in the relevant field.",
    "Keep the writing grounded in the user brief.",
    "Map the brief to the most relevant fields without inventing unsupported actors, threats, authorities, dates, or constraints.",
    "If a field cannot be reasonably inferred, return an empty string for that field.",
    audienceBlock(style.audience),
    detailBlock(style.detail),
    formatBlock(style.format),
  ].join(" ");
  const present = new Set(opordAnswerKeys);
  const user = [
    "Generate OPORD fields from this wizard brief.",
    "",
    "PLANNING AUDIENCE SETTING",
    audienceLabel(style.audience),
    "",
    ...styleLines(style, false),
    "",
    "WIZARD BRIEF",
    ...briefPromptLines(brief),
    "",
    "OPORD FIELD DEFINITIONS",
    fieldDefinitions(),
    "",
    "CURRENT OPORD DRAFT",
    jsonFields(draft),
    "",
    "Return a JSON object with exactly these keys:",
    JSON.stringify(opordAnswerKeys),
    "",
    "Guidance:",
    "- Fill the header fields and the five main OPORD sections when enough context exists.",
    "- For header fields, infer references from the brief when it clearly provides them, pick a clear time zone (default to the brief or the most plausible local zone, never invent a specific city if the brief does not imply one), and describe task organization in terms of the people, teams, vendors, or units the brief actually names.",
    "- Leave any header field as an empty string when the brief does not give you a defensible value—do not invent references, callsigns, units, or operation names.",
    "- Interpret the wizard inputs and map them into the corresponding OPORD fields.",
    "- Prioritize a clear mission statement and strong intent (leader or commander wording must match the strategy audience setting and the brief).",
    "- Use active voice and a disciplined strategy tone suited to that audience.",
    ...classLines(),
    "- Do not return fragments, noun piles, or shorthand notes. Expand each field into clear, complete sentences.",
    "- Mission statement should read like a clear who-what-when-where-why task sentence whenever the brief supports it.",
    "- Keep the mission statement to one decisive sentence unless the brief truly requires two.",
    "- Intent fields should make the purpose, key tasks, and end state unmistakable.",
    "- Intent should stay concise and memorable, typically three to five sentences when the brief provides enough detail.",
    "- Intent and concept fields should describe what the responsible organization will do, in what sequence, and for what purpose (team, unit, or program as appropriate to the audience).",
    "- Tasking fields should assign or describe action in direct language to named roles, teams, or partners from the brief—do not invent new organizations.",
    "- List-capable fields should read like concise directives, control measures, tasks, assumptions, or operational conditions.",
    "- When steps, phases, or procedural flow improve clarity, prefer list-capable fields and write one complete sentence per line.",
    "- For list fields, do not use markdown bullets or numbering; return one entry per line.",
    "- Rewrite shorthand into fuller operational prose, but do not invent facts that are not reasonably supported by the brief.",
    "- Replace the current draft with a fresh OPORD interpretation of this brief.",
    "",
    "Field-specific rules:",
    ...fieldRules.filter(([key]) => present.has(key)).map(([key, rule]) => `- ${key}: ${rule}`),
  ].join("\n");
  return { system, user };
}

export function opordRevisePrompts(
  instructions: string,
  draft: Record<string, string>,
  narrative: string,
  style: OpordStyle,
) {
  const system = [
    "You are Tavorin, an expert planner revising a structured OPORD workspace.",
    "Apply the user revision instructions to the existing OPORD content and return the full updated set of fields.",
    ...systemShared,
    "Preserve any existing field that the user did not ask to change—update only what the instructions require, with surgical edits when possible.",
    "When a field is requested to be tightened, expanded, replaced, or removed, follow the user instruction faithfully.",
    "Maintain the disciplined strategy tone: active voice, complete sentences, no filler, no fabrication.",
    "Use complete sentences for narrative fields and newline-separated entries for list fields.",
    "Keep the writing grounded in the existing OPORD content and the revision instructions.",
    "If a field cannot be reasonably revised or is not relevant, return it unchanged.",
    "If the instructions explicitly ask to clear a field, return an empty string for that field.",
    audienceBlock(style.audience),
    detailBlock(style.detail),
    formatBlock(style.format),
  ].join(" ");
  const user = [
    "Revise the OPORD using the existing fields and the user revision instructions below.",
    "",
    "PLANNING AUDIENCE SETTING",
    audienceLabel(style.audience),
    "",
    ...styleLines(style, true),
    "",
    "CURRENT OPORD NARRATIVE (for reference)",
    narrative.trim() || "(no narrative content yet)",
    "",
    "REVISION INSTRUCTIONS",
    instructions.trim() || "(none provided)",
    "",
    "OPORD FIELD DEFINITIONS",
    fieldDefinitions(),
    "",
    "CURRENT OPORD FIELD VALUES",
    jsonFields(draft),
    "",
    "Return a JSON object with exactly these keys:",
    JSON.stringify(opordAnswerKeys),
    "",
    "Guidance:",
    "- Apply the revision instructions surgically. Do not rewrite untouched sections from scratch.",
    "- Preserve good existing content for fields not mentioned in the instructions.",
    "- Maintain disciplined active voice and a strategy tone matching the audience setting.",
    ...classLines(),
    "- For list fields, do not use markdown bullets or numbering; return one entry per line.",
    "- Do not invent proper nouns, units, dates, or constraints not supported by the existing OPORD or the revision instructions.",
    "- Return every field key listed above. Use the existing value when no change is needed.",
  ].join("\n");
  return { system, user };
}
