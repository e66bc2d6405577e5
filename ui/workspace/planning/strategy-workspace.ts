// The project's strategy brief: eighteen short texts in three sections, kept in
// the project's metadata under `strategyWorkspace`. These functions take and
// answer plain values and touch no storage. Reading never fails: whatever the
// metadata holds, the brief has version 1 and all eighteen texts.
import { isPlainObject, type JsonObject } from "../../data";
import type { ProjectBrief, StrategySectionId, StrategyWorkspace } from "./planning-types";

export const strategyWorkspaceKey = "strategyWorkspace";

export interface StrategyField {
  key: string;
  label: string;
  placeholder: string;
}

export interface StrategySection {
  id: StrategySectionId;
  title: string;
  eyebrow: string;
  description: string;
  cta: string;
  fields: StrategyField[];
}

type Row = [key: string, label: string, placeholder: string];
const section = (id: StrategySectionId, title: string, description: string, rows: Row[]): StrategySection => ({
  id,
  title,
  eyebrow: title,
  description,
  cta: "Save",
  fields: rows.map(([key, label, placeholder]) => ({ key, label, placeholder })),
});

export const strategySections: readonly StrategySection[] = [
  section("intent", "Intent", "Clarify what the strategy should accomplish and what success should look like.", [
    ["goals", "Goals", "What are the primary goals for this project?"],
    ["desiredOutcome", "Desired Outcome", "What outcome should exist when the strategy works?"],
    ["successCriteria", "Success Criteria", "How will you know this project succeeded?"],
    ["purpose", "Purpose", "Why does this project matter?"],
    ["stakeholders", "Stakeholders", "Who matters to the outcome or decision?"],
    ["constraints", "Constraints", "What boundaries, limits, or non-negotiables apply?"],
  ]),
  section(
    "situation",
    "Situation",
    "Capture what is true, known right now, and what resources are readily available.",
    [
      ["currentState", "Current State", "What is happening now?"],
      ["knownFacts", "Known Facts", "What facts are already established?"],
      ["availableResources", "Available Resources", "What resources, people, budget, or assets are available?"],
      ["existingKnowledge", "Existing Knowledge", "What research, notes, or institutional knowledge already exists?"],
      ["progress", "Progress", "What has already been completed or learned?"],
      ["assumptions", "Assumptions", "What assumptions are shaping the plan?"],
    ],
  ),
  section(
    "gapsNeeds",
    "Gaps & Needs",
    "Identify what is missing, risky, undecided, or needed before the strategy can move.",
    [
      ["missingInformation", "Missing Information", "What information is still missing?"],
      ["blockers", "Blockers", "What is preventing progress?"],
      ["risks", "Risks", "What could undermine the strategy?"],
      ["dependencies", "Dependencies", "What does this depend on?"],
      ["openDecisions", "Open Decisions", "What decisions still need to be made?"],
      ["neededResources", "Needed Resources", "What resources are needed next?"],
    ],
  ),
];

type SectionTexts = Record<string, string>;
const sectionTexts = (brief: StrategyWorkspace, id: StrategySectionId) => brief[id] as unknown as SectionTexts;

function readSection(stored: unknown, definition: StrategySection): SectionTexts {
  const source = isPlainObject(stored) ? stored : {};
  const texts: SectionTexts = {};
  for (const field of definition.fields) {
    const value = source[field.key];
    texts[field.key] = typeof value === "string" ? value : "";
  }
  return texts;
}

function briefFrom(read: (definition: StrategySection) => SectionTexts): StrategyWorkspace {
  const [intent, situation, gapsNeeds] = strategySections.map(read);
  return { version: 1, intent, situation, gapsNeeds } as unknown as StrategyWorkspace;
}

export function emptyStrategyWorkspace(): StrategyWorkspace {
  return briefFrom((definition) => readSection(undefined, definition));
}

// Unknown keys are dropped; a missing or malformed section reads as empty.
export function readStrategyWorkspace(metadata: JsonObject | null | undefined): StrategyWorkspace {
  const stored = isPlainObject(metadata) ? metadata[strategyWorkspaceKey] : undefined;
  const root = isPlainObject(stored) ? stored : {};
  return briefFrom((definition) => readSection(root[definition.id], definition));
}

// A copy of the metadata with the whole brief replaced; other keys are kept.
export function writeStrategyWorkspace(metadata: JsonObject, brief: StrategyWorkspace): JsonObject {
  return {
    ...metadata,
    [strategyWorkspaceKey]: {
      version: 1,
      intent: { ...brief.intent },
      situation: { ...brief.situation },
      gapsNeeds: { ...brief.gapsNeeds },
    },
  };
}

const sectionById = (id: StrategySectionId) => strategySections.find((definition) => definition.id === id)!;

export function strategySectionHasContent(brief: StrategyWorkspace | null | undefined, id: StrategySectionId): boolean {
  if (!brief) return false;
  const texts = sectionTexts(brief, id);
  return sectionById(id).fields.some((field) => (texts?.[field.key] ?? "").trim() !== "");
}

export function strategyHasContent(brief: StrategyWorkspace | null | undefined): boolean {
  return strategySections.some((definition) => strategySectionHasContent(brief, definition.id));
}

export function strategyIsComplete(brief: StrategyWorkspace | null | undefined): boolean {
  return strategySections.every((definition) => strategySectionHasContent(brief, definition.id));
}

export interface StrategyEntry {
  sectionId: StrategySectionId;
  sectionTitle: string;
  label: string;
  text: string;
}

// Every non-blank field, in table order, with its text as stored.
export function listStrategyEntries(brief: StrategyWorkspace | null | undefined): StrategyEntry[] {
  if (!brief) return [];
  return strategySections.flatMap((definition) => {
    const texts = sectionTexts(brief, definition.id);
    return definition.fields
      .filter((field) => (texts?.[field.key] ?? "").trim() !== "")
      .map((field) => ({
        sectionId: definition.id,
        sectionTitle: definition.title,
        label: field.label,
        text: texts[field.key]!,
      }));
  });
}

// "[STRATEGY CONTEXT]", then per section with content its title in capitals and
// its "Label: text" lines, the pieces apart by blank lines; "" without content.
export function buildStrategyContextText(brief: StrategyWorkspace | null | undefined): string {
  if (!brief || !strategyHasContent(brief)) return "";
  const pieces: string[] = [];
  for (const definition of strategySections) {
    if (!strategySectionHasContent(brief, definition.id)) continue;
    const texts = sectionTexts(brief, definition.id);
    const lines = definition.fields
      .map((field) => [field.label, (texts[field.key] ?? "").trim()] as const)
      .filter(([, text]) => text !== "")
      .map(([label, text]) => `${label}: ${text}`);
    pieces.push(definition.title.toUpperCase(), lines.join("\n"));
  }
  return `[STRATEGY CONTEXT]\n${pieces.join("\n\n")}`;
}

const briefSources: Record<keyof ProjectBrief, readonly string[]> = {
  who: ["stakeholders"],
  what: ["goals", "desiredOutcome", "currentState"],
  where: ["existingKnowledge", "availableResources"],
  when: ["progress", "dependencies"],
  why: ["purpose", "successCriteria"],
  how: ["constraints", "blockers", "neededResources"],
  misc: ["knownFacts", "assumptions", "risks", "missingInformation", "openDecisions"],
};

// The Generate wizards' answers prefilled from the brief.
export function strategyToBrief(brief: StrategyWorkspace | null | undefined): ProjectBrief {
  const all: Record<string, string> = brief
    ? ({ ...brief.intent, ...brief.situation, ...brief.gapsNeeds } as unknown as Record<string, string>)
    : {};
  const has = strategyHasContent(brief);
  const answer = (keys: readonly string[]) =>
    has
      ? keys
          .map((key) => (all[key] ?? "").trim())
          .filter(Boolean)
          .join("\n\n")
      : "";
  return {
    who: answer(briefSources.who),
    what: answer(briefSources.what),
    where: answer(briefSources.where),
    when: answer(briefSources.when),
    why: answer(briefSources.why),
    how: answer(briefSources.how),
    misc: answer(briefSources.misc),
  };
}
