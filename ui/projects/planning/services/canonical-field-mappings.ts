// Which strategy brief fields feed which framework field, for the preview of
// the strategy page. A row's value is the feeding texts, trimmed, the non-empty
// ones joined with a blank line.
import type { StrategySectionId, StrategyWorkspace } from "../../../workspace/planning/planning-types";
import {
  findSectionPath,
  flattenSectionFields,
  isGroupSection,
  scqaSectionGroups,
  type FrameworkSchema,
  type FrameworkSectionDefinition,
} from "../../../data";
import { swotQuadrants } from "../../../workspace/planning/swot-quadrants";

export type CanonicalSource = `${StrategySectionId}.${string}`;

export interface PreviewRow {
  key: string;
  label: string;
  placeholder: string;
  sources: CanonicalSource[];
}

export interface PreviewSection {
  key: string;
  label: string;
  description: string;
  rows: PreviewRow[];
}

export type PreviewType = "SCQA" | "OPORD" | "SWOT";

const scqaSources: Record<string, CanonicalSource[]> = {
  context: ["intent.goals", "intent.desiredOutcome", "situation.currentState", "situation.knownFacts"],
  currentState: ["situation.currentState", "situation.progress"],
  stakeholders: ["intent.stakeholders"],
  problems: ["gapsNeeds.blockers", "gapsNeeds.missingInformation"],
  risks: ["gapsNeeds.risks"],
  coreQuestion: ["intent.purpose", "intent.goals", "intent.desiredOutcome"],
  successCriteria: ["intent.successCriteria"],
  recommendation: ["intent.goals", "intent.desiredOutcome", "intent.purpose"],
  keyActions: ["gapsNeeds.neededResources", "situation.progress"],
  nextSteps: ["situation.progress", "gapsNeeds.dependencies", "gapsNeeds.neededResources"],
};

const swotSources: Record<string, CanonicalSource[]> = {
  "strengths.advantages": ["situation.availableResources", "situation.progress", "situation.knownFacts"],
  "strengths.customer_value": ["intent.desiredOutcome", "intent.successCriteria", "intent.purpose"],
  "weaknesses.gaps": ["gapsNeeds.missingInformation", "gapsNeeds.blockers"],
  "weaknesses.constraints": ["intent.constraints", "gapsNeeds.dependencies"],
  "opportunities.openings": ["intent.goals", "intent.desiredOutcome"],
  "opportunities.moves": ["situation.progress", "gapsNeeds.neededResources"],
  "threats.risks": ["gapsNeeds.risks"],
  "threats.pressure": ["gapsNeeds.blockers", "gapsNeeds.dependencies"],
};

const opordPlaceholder = "Mapped content from canonical strategy will appear here.";
type OpordRow = [key: string, label: string, sources: CanonicalSource[]];
const opordGroups: [string, OpordRow[]][] = [
  [
    "Header",
    [
      ["operationName", "Operation Name", ["intent.goals", "intent.purpose"]],
      ["location", "Location", ["situation.existingKnowledge", "situation.availableResources"]],
      ["dateTime", "Date and Time", ["situation.progress", "gapsNeeds.dependencies"]],
      ["reference", "Reference", ["situation.knownFacts"]],
    ],
  ],
  [
    "Situation",
    [
      ["enemy", "Enemy", ["gapsNeeds.risks", "gapsNeeds.blockers"]],
      ["friendly", "Friendly", ["intent.stakeholders", "situation.availableResources"]],
      ["attachments", "Attachments", ["situation.availableResources", "gapsNeeds.neededResources"]],
      ["assumptions", "Assumptions", ["situation.assumptions"]],
    ],
  ],
  ["Mission", [["missionStatement", "Mission Statement", ["intent.goals", "intent.desiredOutcome", "intent.purpose"]]]],
  [
    "Execution",
    [
      ["commanderIntent", "Commander Intent", ["intent.purpose", "intent.successCriteria"]],
      ["concept", "Concept", ["intent.goals", "intent.desiredOutcome", "intent.constraints"]],
      ["tasks", "Tasks", ["gapsNeeds.neededResources", "gapsNeeds.blockers", "situation.progress"]],
      ["coordinatingInstructions", "Coordinating Instructions", ["intent.constraints", "gapsNeeds.dependencies"]],
    ],
  ],
  [
    "Sustainment & Command",
    [
      ["sustainment", "Sustainment", ["situation.availableResources", "gapsNeeds.neededResources"]],
      ["commandSignal", "Command Signal", ["intent.stakeholders"]],
    ],
  ],
];

export const canonicalFieldMappings: Record<PreviewType, PreviewSection[]> = {
  SCQA: scqaSectionGroups.map((group) => ({
    key: group.key,
    label: group.label,
    description: group.description,
    rows: group.fields
      .filter((field) => !field.advanced && scqaSources[field.key])
      .map((field) => ({
        key: field.key,
        label: field.label,
        placeholder: field.placeholder,
        sources: scqaSources[field.key]!,
      })),
  })),
  OPORD: opordGroups.map(([label, rows]) => ({
    key: label,
    label,
    description: "",
    rows: rows.map(([key, rowLabel, sources]) => ({ key, label: rowLabel, placeholder: opordPlaceholder, sources })),
  })),
  SWOT: swotQuadrants.map((quadrant) => ({
    key: quadrant.key,
    label: quadrant.label,
    description: quadrant.description,
    rows: quadrant.fields
      .filter((field) => !field.advanced && swotSources[field.key])
      .map((field) => ({
        key: field.key,
        label: field.label,
        placeholder: field.placeholder,
        sources: swotSources[field.key]!,
      })),
  })),
};

export const previewTypeOfTemplate: Record<string, PreviewType> = {
  "template-scqa": "SCQA",
  "template-opord": "OPORD",
  "template-swot": "SWOT",
};

export function canonicalText(brief: StrategyWorkspace, source: CanonicalSource): string {
  const [section, key] = source.split(".") as [StrategySectionId, string];
  const texts = brief[section] as unknown as Record<string, string | undefined>;
  return (texts?.[key] ?? "").trim();
}

export function mappedValue(brief: StrategyWorkspace, sources: readonly CanonicalSource[]): string {
  return sources
    .map((source) => canonicalText(brief, source))
    .filter(Boolean)
    .join("\n\n");
}

// A field's label with the groups above it inside its paragraph.
function labelWithin(schema: FrameworkSchema, field: FrameworkSectionDefinition): string {
  const path = findSectionPath(schema.sections, field.key)?.slice(1) ?? [];
  return path.length > 0 ? path.map((definition) => definition.label).join(" / ") : field.label;
}

// The Framework Fields of an OPORD of the project: its own stored fields, by
// paragraph. Its mapped preview rows summarise several of them each, so they
// cannot show what the OPORD stores.
export function storedOpordSections(schema: FrameworkSchema): PreviewSection[] {
  return schema.sections.map((paragraph) => ({
    key: paragraph.key,
    label: paragraph.label,
    description: paragraph.hint,
    rows: flattenSectionFields(isGroupSection(paragraph) ? (paragraph.children ?? []) : [paragraph]).map((field) => ({
      key: field.key,
      label: labelWithin(schema, field),
      placeholder: field.placeholder ?? "",
      sources: [],
    })),
  }));
}
