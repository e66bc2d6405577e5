// Planning context: framework sections and SCQA fields picked by the
// question's selectors, topped up from the planning index when fewer than four
// are found; or, in full mode, one narrative per framework.
import {
  flattenSectionFields,
  sectionPathLabel,
  type FrameworkBundle,
  type ScqaEntry,
  type ScqaTextField,
} from "../../../data";
import { cutText } from "../text-cut";
import type { ContextBlock, ContextSearchIndex, EmbeddingOptions, NarrativeSource } from "./context-types";

const sectionKeywords: Record<string, string[]> = {
  objective: ["mission.statement", "commanders_intent", "end_state", "purpose"],
  assumptions: ["assumptions", "constraints", "civil_considerations"],
  risks: ["enemy_forces", "risks", "weather", "detachments"],
  milestones: ["timeline", "phasing", "tasks_to_subordinate_units"],
  dependencies: ["dependencies", "coordinating_instructions", "adjacent_units", "support"],
  execution: ["execution", "concept_of_operations", "tasks_to_subordinate_units"],
  priorities: ["key_tasks", "main_effort", "priorit"],
  status: ["current", "situation", "status"],
  question: ["mission.statement", "purpose"],
};

export const scqaSelectorFields: Record<string, ScqaTextField[]> = {
  objective: ["recommendation", "successCriteria", "executiveSummary"],
  assumptions: ["constraints", "unknowns", "decisionConstraints"],
  risks: ["risks", "risksMitigation", "problems"],
  milestones: ["timeline", "nextSteps", "keyActions"],
  dependencies: ["dependencies", "stakeholders", "tradeoffs"],
  execution: ["recommendation", "keyActions", "nextSteps"],
  priorities: ["recommendation", "keyActions", "coreQuestion"],
  status: ["currentState", "executiveSummary", "problems"],
  question: ["coreQuestion", "successCriteria", "alternatives"],
};

// Every selector walks every framework's fields; templates are shared, so
// their flattened fields are worked out once.
const fieldsBySchema = new WeakMap<object, ReturnType<typeof flattenSectionFields>>();
function fieldsOf(bundle: FrameworkBundle) {
  const definitions = bundle.template.schema.sections;
  let fields = fieldsBySchema.get(definitions);
  if (!fields) {
    fields = flattenSectionFields(definitions);
    fieldsBySchema.set(definitions, fields);
  }
  return fields;
}

interface SectionMatch {
  key: string;
  label: string;
  content: string;
}

// Every send asks the same frameworks the same few selectors; the bundles are
// the ones the project's context query answered, so a changed framework
// arrives as a new bundle and is matched again.
const matchesOfBundle = new WeakMap<FrameworkBundle, Map<string, readonly SectionMatch[]>>();

// The filled sections of a framework that a selector's keywords name.
export function matchingSections(bundle: FrameworkBundle, selector: string): readonly SectionMatch[] {
  let bySelector = matchesOfBundle.get(bundle);
  if (!bySelector) {
    bySelector = new Map();
    matchesOfBundle.set(bundle, bySelector);
  }
  let matches = bySelector.get(selector);
  if (!matches) {
    matches = findMatchingSections(bundle, selector);
    bySelector.set(selector, matches);
  }
  return matches;
}

// Matches every framework against every selector ahead of a send.
export function prepareSectionMatches(frameworks: readonly FrameworkBundle[]): void {
  for (const bundle of frameworks)
    for (const selector of Object.keys(sectionKeywords)) matchingSections(bundle, selector);
}

function findMatchingSections(bundle: FrameworkBundle, selector: string): SectionMatch[] {
  const keywords = sectionKeywords[selector] ?? [];
  const definitions = bundle.template.schema.sections;
  return fieldsOf(bundle).flatMap((field) => {
    const key = field.key.toLowerCase();
    const label = field.label.toLowerCase();
    if (!keywords.some((word) => key.includes(word) || label.includes(word))) return [];
    const content = bundle.sections.find((section) => section.sectionKey === field.key)?.content.trim() ?? "";
    return content ? [{ key: field.key, label: sectionPathLabel(definitions, field.key) || field.label, content }] : [];
  });
}

export function scqaFieldText(entry: ScqaEntry, field: ScqaTextField): string {
  const value: unknown = entry[field];
  return typeof value === "string" ? value.trim() : value === null || value === undefined ? "" : String(value).trim();
}

// The blocks in the order a send reads them: framework sections, then SCQA
// fields. Made one at a time, since a send keeps only the first five distinct.
function* selectorBlocks(
  frameworks: readonly FrameworkBundle[],
  scqaEntries: readonly ScqaEntry[],
  selectors: readonly string[],
  budget: number,
): Generator<ContextBlock> {
  for (const bundle of frameworks) {
    for (const selector of selectors) {
      for (const section of matchingSections(bundle, selector)) {
        yield {
          source: "planning",
          title: bundle.instance.title,
          subtitle: section.label,
          content: cutText(section.content, budget),
          metadata: { sectionKey: section.key, selector },
        };
      }
    }
  }
  for (const entry of scqaEntries) {
    const title =
      frameworks.find((bundle) => bundle.instance.id === entry.frameworkInstanceId)?.instance.title || "SCQA";
    for (const selector of selectors) {
      for (const field of scqaSelectorFields[selector] ?? []) {
        const text = scqaFieldText(entry, field);
        if (!text) continue;
        yield {
          source: "planning",
          title,
          subtitle: `SCQA ${field}`,
          content: cutText(text, budget),
          metadata: { sectionKey: `scqa.${field}`, selector },
        };
      }
    }
  }
}

const keptBlocks = 5;

// Keeps the first blocks that differ in title, subtitle or content.
function distinctBlocks() {
  const seen = new Set<string>();
  const kept: ContextBlock[] = [];
  const add = (block: ContextBlock) => {
    if (kept.length === keptBlocks) return;
    const key = JSON.stringify([block.title, block.subtitle ?? "", block.content]);
    if (seen.has(key)) return;
    seen.add(key);
    kept.push(block);
  };
  return { kept, add, full: () => kept.length === keptBlocks };
}

function firstFiveDistinct(blocks: readonly ContextBlock[]): ContextBlock[] {
  const distinct = distinctBlocks();
  for (const block of blocks) distinct.add(block);
  return distinct.kept;
}

export interface PlanningRetrieval {
  mode: "smart" | "full";
  selectors: readonly string[];
  projectId: string;
  query: string;
  frameworks: readonly FrameworkBundle[];
  scqaEntries: readonly ScqaEntry[];
  narratives: readonly NarrativeSource[];
  budget?: number;
  index: ContextSearchIndex;
  embedding?: EmbeddingOptions;
}

export async function retrievePlanning(request: PlanningRetrieval): Promise<ContextBlock[]> {
  if (request.mode === "full") {
    return request.narratives.slice(0, 6).map((narrative) => ({
      source: "planning",
      title: narrative.title,
      subtitle: narrative.versionLabel,
      content: cutText(narrative.narrative, request.budget ?? 1400),
    }));
  }
  const budget = request.budget ?? 560;
  // Once five distinct blocks are in, the blocks after them change nothing:
  // a large project's other frameworks are not cut and compared on every send.
  const blocks: ContextBlock[] = [];
  const distinct = distinctBlocks();
  for (const block of selectorBlocks(request.frameworks, request.scqaEntries, request.selectors, budget)) {
    blocks.push(block);
    distinct.add(block);
    if (distinct.full()) return distinct.kept;
  }
  if (blocks.length >= 4) return distinct.kept;
  const keys = [
    ...new Set(blocks.map((block) => block.metadata?.sectionKey).filter((key): key is string => Boolean(key))),
  ];
  const hits = await request.index.searchPlanning(request.projectId, request.query, request.embedding, keys);
  for (const hit of hits) {
    blocks.push({
      source: "planning",
      title: hit.title,
      subtitle: hit.sectionLabel,
      content: cutText(hit.snippet, budget),
      metadata: { distance: Math.round(hit.distance * 10000) / 10000, sectionKey: hit.sectionKey },
    });
  }
  return firstFiveDistinct(blocks);
}
