// Planning narratives: the plain-text form of each framework of a project, led
// by the project's strategy context, with a one-line summary. Every reader of
// planning outside the framework pages (the strategy page, the assistant, work
// item generation, export, the portfolio report) goes through these pure
// functions over data the caller has already loaded. Versions are read from the
// version store; which one is used is the caller's preference, never the active
// version of the page.
import {
  scqaTextFields,
  type FrameworkSectionDefinition,
  type ScqaEntry,
  type ScqaTextField,
  flattenSectionFields,
  isGroupSection,
} from "../../data";
import type {
  FrameworkVersion,
  FrameworkVersionOption,
  PlanningNarrative,
  ProjectFramework,
  StrategyWorkspace,
  VersionPreference,
} from "./planning-types";
import { frameworkDisplayName } from "./framework-names";
import { frameworkKindOf, readVersionHistory } from "./framework-versions";
import { buildScqaNarrativeText } from "./scqa-narrative";
import { buildStrategyContextText } from "./strategy-workspace";

export interface PickedVersion {
  draftsByKey: Record<string, string>;
  id: string;
  label: string;
  updatedAt: string;
}

export interface PlanningNarrativeInput {
  scqaEntries?: readonly ScqaEntry[] | null;
  frameworks?: readonly ProjectFramework[] | null;
  versionPreference?: VersionPreference | null;
  strategyContext?: StrategyWorkspace | null;
}

const scqaTemplateId = "template-scqa";
const scqaNotesFields: readonly ScqaTextField[] = [
  "situationNotes",
  "complicationNotes",
  "questionNotes",
  "answerNotes",
];
const scqaContentFields = scqaTextFields.filter((field) => !scqaNotesFields.includes(field));
const scqaSummaryFields: readonly ScqaTextField[] = [
  "executiveSummary",
  "recommendation",
  "coreQuestion",
  "currentState",
  "context",
];

const nonBlank = (text: string | undefined) => (text ?? "").trim() !== "";
const joinNonBlank = (parts: readonly string[]) => parts.filter(nonBlank).join("\n\n");

function frameworkVersions(framework: ProjectFramework): FrameworkVersion[] {
  const kind = frameworkKindOf(framework.template.id);
  return kind ? readVersionHistory(kind, framework.instance.id).versions : [];
}

export function pickNarrativeVersion(
  framework: ProjectFramework,
  preference?: VersionPreference | null,
): PickedVersion | null {
  const versions = frameworkVersions(framework);
  if (versions.length === 0) return null;
  const chosenId = preference?.selectedVersionIdsByFrameworkId?.[framework.instance.id];
  const chosen =
    versions.find((version) => version.id === chosenId) ??
    (preference?.defaultMode === "latest" ? versions[0] : undefined);
  if (!chosen) return null;
  return { draftsByKey: chosen.draftsByKey, id: chosen.id, label: chosen.label, updatedAt: chosen.updatedAt };
}

function sectionText(framework: ProjectFramework, key: string, drafts?: Record<string, string>): string {
  if (drafts && Object.prototype.hasOwnProperty.call(drafts, key)) return drafts[key] ?? "";
  return framework.sections.find((section) => section.sectionKey === key)?.content ?? "";
}

function renderDefinition(
  framework: ProjectFramework,
  definition: FrameworkSectionDefinition,
  depth: number,
  drafts?: Record<string, string>,
): string {
  const heading = depth === 0 ? `[${definition.label.toUpperCase()}]` : definition.label;
  if (!isGroupSection(definition)) {
    const text = sectionText(framework, definition.key, drafts).trim();
    return text ? `${heading}\n${text}` : "";
  }
  const children = (definition.children ?? []).map((child) => renderDefinition(framework, child, depth + 1, drafts));
  const body = children.filter(Boolean).join("\n\n");
  return body ? `${heading}\n${body}` : "";
}

// The body of a non-SCQA narrative: each top-level definition under its
// bracketed capital label, nested ones under their plain labels.
export function renderFrameworkNarrative(framework: ProjectFramework, drafts?: Record<string, string>): string {
  return framework.template.schema.sections
    .map((definition) => renderDefinition(framework, definition, 0, drafts))
    .filter(Boolean)
    .join("\n\n");
}

function scqaNarrative(
  entry: ScqaEntry,
  framework: ProjectFramework,
  version: PickedVersion | null,
  strategy: StrategyWorkspace | null,
): PlanningNarrative | null {
  const texts: Record<string, string> = {};
  for (const field of scqaTextFields) texts[field] = version?.draftsByKey[field] ?? entry[field];
  if (!scqaContentFields.some((field) => nonBlank(texts[field]))) return null;
  const summary = scqaSummaryFields.map((field) => (texts[field] ?? "").trim()).find(Boolean) ?? "";
  return withVersion(
    {
      id: entry.id,
      frameworkId: framework.instance.id,
      templateId: framework.template.id,
      title: frameworkDisplayName(framework),
      summary,
      narrative: joinNonBlank([buildStrategyContextText(strategy), buildScqaNarrativeText(texts)]),
      updatedAt: version?.updatedAt ?? entry.updatedAt,
    },
    version,
  );
}

function frameworkNarrative(
  framework: ProjectFramework,
  version: PickedVersion | null,
  strategy: StrategyWorkspace | null,
): PlanningNarrative | null {
  const drafts = version?.draftsByKey;
  const body = renderFrameworkNarrative(framework, drafts);
  const summary =
    flattenSectionFields(framework.template.schema.sections)
      .map((field) => sectionText(framework, field.key, drafts).trim())
      .find(Boolean) ?? "";
  if (!body || !summary) return null;
  const latest = [framework.instance.updatedAt, ...framework.sections.map((section) => section.updatedAt)].reduce(
    (a, b) => (b > a ? b : a),
  );
  return withVersion(
    {
      id: framework.instance.id,
      frameworkId: framework.instance.id,
      templateId: framework.template.id,
      title: frameworkDisplayName(framework),
      summary,
      narrative: joinNonBlank([buildStrategyContextText(strategy), body]),
      updatedAt: version?.updatedAt ?? latest,
    },
    version,
  );
}

function withVersion(narrative: PlanningNarrative, version: PickedVersion | null): PlanningNarrative {
  return version ? { ...narrative, versionId: version.id, versionLabel: version.label } : narrative;
}

// Newest first by `updatedAt`; frameworks without text give no narrative.
export function buildPlanningNarratives(input: PlanningNarrativeInput): PlanningNarrative[] {
  const frameworks = input.frameworks ?? [];
  const strategy = input.strategyContext ?? null;
  const byId = new Map(frameworks.map((framework) => [framework.instance.id, framework]));
  const narratives: (PlanningNarrative | null)[] = [];
  for (const entry of input.scqaEntries ?? []) {
    const framework = byId.get(entry.frameworkInstanceId);
    if (!framework || framework.template.id !== scqaTemplateId) continue;
    narratives.push(
      scqaNarrative(entry, framework, pickNarrativeVersion(framework, input.versionPreference), strategy),
    );
  }
  for (const framework of frameworks) {
    if (framework.template.id === scqaTemplateId) continue;
    narratives.push(frameworkNarrative(framework, pickNarrativeVersion(framework, input.versionPreference), strategy));
  }
  return narratives
    .filter((narrative): narrative is PlanningNarrative => narrative !== null)
    .sort((a, b) => (a.updatedAt < b.updatedAt ? 1 : a.updatedAt > b.updatedAt ? -1 : 0));
}

// The frameworks that have versions, with their versions newest first.
export function listFrameworkVersionOptions(frameworks: readonly ProjectFramework[]): FrameworkVersionOption[] {
  return frameworks.flatMap((framework) => {
    const versions = frameworkVersions(framework);
    if (versions.length === 0) return [];
    return [
      {
        frameworkId: framework.instance.id,
        templateId: framework.template.id,
        title: frameworkDisplayName(framework),
        options: versions.map((version) => ({ id: version.id, label: version.label, updatedAt: version.updatedAt })),
      },
    ];
  });
}
