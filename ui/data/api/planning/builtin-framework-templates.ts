// The built-in planning framework templates. The front end owns their names,
// descriptions and schemas: the framework repository writes these into the
// database whenever a template is read, so rows seeded by older migrations are
// brought in line. Schema member order matters, since rows are compared by their
// JSON text.
import type { FrameworkSchema, FrameworkSectionDefinition } from "../../types/records";
import { opordTemplateSchema } from "./opord-template-schema";

export interface BuiltinFrameworkTemplate {
  id: string;
  name: string;
  description: string;
  schema: FrameworkSchema;
}

const field = (key: string, label: string, hint: string): FrameworkSectionDefinition => ({
  key,
  label,
  hint,
  required: true,
});

export const scqaTemplateSchema: FrameworkSchema = {
  sections: [
    field("situation", "Situation", "Describe the current state"),
    field("complication", "Complication", "What changed or went wrong"),
    field("question", "Question", "The key question to resolve"),
    field("answer", "Answer", "Your proposed solution"),
  ],
  allowCustomSections: false,
};

// [key, label, hint (the helper), required (not advanced), placeholder]
type SwotField = [string, string, string, boolean, string];
const swotQuadrant = (key: string, label: string, hint: string, fields: SwotField[]): FrameworkSectionDefinition => ({
  key,
  label,
  hint,
  required: true,
  type: "group",
  children: fields.map(([childKey, childLabel, childHint, required, placeholder]) => ({
    key: `${key}.${childKey}`,
    label: childLabel,
    hint: childHint,
    required,
    placeholder,
    input: "textarea",
  })),
});

export const swotTemplateSchema: FrameworkSchema = {
  sections: [
    swotQuadrant(
      "strengths",
      "Strengths",
      "Capture the internal capabilities, assets, and advantages you can already lean on.",
      [
        [
          "advantages",
          "Core Advantages",
          "Call out the capabilities, assets, or reputation that strengthen your position.",
          true,
          "What capabilities or assets give you leverage?",
        ],
        [
          "customer_value",
          "Customer Value",
          "Describe the value you already deliver better than available alternatives.",
          true,
          "Why do stakeholders choose you over alternatives?",
        ],
        [
          "proof_points",
          "Proof Points",
          "Use metrics, examples, or outcomes that prove these strengths are real.",
          false,
          "What evidence validates these strengths?",
        ],
        [
          "notes",
          "Notes",
          "Add supporting context that sharpens how to use these strengths.",
          false,
          "Any nuance, dependencies, or caveats?",
        ],
      ],
    ),
    swotQuadrant(
      "weaknesses",
      "Weaknesses",
      "Name the internal gaps, bottlenecks, and liabilities that could slow execution.",
      [
        [
          "gaps",
          "Internal Gaps",
          "Identify the most important gaps that weaken delivery or confidence.",
          true,
          "What capabilities, resources, or processes are missing?",
        ],
        [
          "constraints",
          "Execution Constraints",
          "Document the limits that affect execution, focus, or reliability.",
          true,
          "What limits speed, consistency, or quality?",
        ],
        [
          "root_causes",
          "Root Causes",
          "Note the underlying reasons these weaknesses continue to show up.",
          false,
          "Why do these weaknesses exist?",
        ],
        [
          "notes",
          "Notes",
          "Capture detail that informs how these weaknesses should be addressed.",
          false,
          "What nuance should shape mitigation plans?",
        ],
      ],
    ),
    swotQuadrant(
      "opportunities",
      "Opportunities",
      "Spot the external openings, favorable shifts, and strategic moves available right now.",
      [
        [
          "openings",
          "Market Openings",
          "Describe the outside conditions that create timing, growth, or positioning advantages.",
          true,
          "What external trends or changes create upside?",
        ],
        [
          "moves",
          "Strategic Moves",
          "Highlight the moves that could turn external change into practical advantage.",
          true,
          "What deliberate moves could unlock the most value?",
        ],
        [
          "quick_wins",
          "Quick Wins",
          "Capture fast, realistic moves that could build momentum quickly.",
          false,
          "What near-term wins are available?",
        ],
        [
          "notes",
          "Notes",
          "Add detail that helps sequence or sharpen the opportunity set.",
          false,
          "What nuance affects prioritization?",
        ],
      ],
    ),
    swotQuadrant(
      "threats",
      "Threats",
      "Surface the external pressures, competitors, and risks that could erode momentum.",
      [
        [
          "risks",
          "External Risks",
          "List the environmental, market, policy, or customer risks that matter most.",
          true,
          "What outside forces could hurt execution or outcomes?",
        ],
        [
          "pressure",
          "Competitive Pressure",
          "Describe the rivals, substitutes, or alternatives that threaten differentiation.",
          true,
          "Where are competitors or substitutes creating pressure?",
        ],
        [
          "signals",
          "Early Warning Signals",
          "Identify the signals that tell you a threat is intensifying.",
          false,
          "What signs should you monitor closely?",
        ],
        [
          "notes",
          "Notes",
          "Capture extra detail that should shape contingency planning.",
          false,
          "What nuance matters for mitigation or contingency planning?",
        ],
      ],
    ),
  ],
  allowCustomSections: false,
};

export const builtinFrameworkTemplates: readonly BuiltinFrameworkTemplate[] = [
  {
    id: "template-scqa",
    name: "SCQA Framework",
    description: "Situation, complication, question, answer framework commonly used in consulting.",
    schema: scqaTemplateSchema,
  },
  {
    id: "template-opord",
    name: "OPORD (Operations Order)",
    description: "Five-paragraph operations order commonly used in military contexts.",
    schema: opordTemplateSchema,
  },
  {
    id: "template-swot",
    name: "SWOT Analysis",
    description: "Strengths, weaknesses, opportunities, and threats viewed in a strategic lens.",
    schema: swotTemplateSchema,
  },
];

export function builtinTemplateById(id: string): BuiltinFrameworkTemplate | undefined {
  return builtinFrameworkTemplates.find((template) => template.id === id);
}

// The label a person reads for the key of a built-in template's field: the
// group's label and the field's ("Threats · External Risks"), or the label
// of an ungrouped field. Null for a key no built-in template has.
let sectionLabels: Map<string, string> | null = null;

export function builtinSectionLabel(sectionKey: string): string | null {
  if (!sectionLabels) {
    sectionLabels = new Map();
    const visit = (definitions: readonly FrameworkSectionDefinition[], parent: string | null) => {
      for (const definition of definitions) {
        const label = parent ? `${parent} · ${definition.label}` : definition.label;
        if (!sectionLabels!.has(definition.key)) sectionLabels!.set(definition.key, label);
        if (definition.children) visit(definition.children, definition.label);
      }
    };
    for (const template of builtinFrameworkTemplates) visit(template.schema.sections, null);
  }
  return sectionLabels.get(sectionKey) ?? null;
}
