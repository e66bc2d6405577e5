// The planning records that live outside the workspace tables: a framework as
// the pages work on it, the saved versions of its texts, the planning
// narratives built from a project's frameworks, and the strategy brief kept in
// the project's metadata.
import type { FrameworkBundle } from "../../data";

// One framework with its template and its sections in ascending sort order.
export type ProjectFramework = FrameworkBundle;

// The version store and the framework pages name a built-in template by kind.
export type FrameworkKind = "scqa" | "opord" | "swot";

export type FrameworkVersionSource = "generate" | "revise" | "manual";

export interface FrameworkVersion {
  id: string;
  label: string;
  source: FrameworkVersionSource;
  createdAt: string;
  updatedAt: string;
  // Field key to text: template field keys, or the SCQA entry's text keys.
  draftsByKey: Record<string, string>;
}

export interface FrameworkVersionHistory {
  activeVersionId: string | null;
  versions: FrameworkVersion[];
}

export interface PlanningNarrative {
  // The SCQA entry's id for an SCQA framework, the framework's otherwise.
  id: string;
  frameworkId: string;
  templateId: string;
  title: string;
  summary: string;
  narrative: string;
  updatedAt: string;
  // Present when the narrative was built from a saved version.
  versionId?: string;
  versionLabel?: string;
}

export interface VersionPreference {
  defaultMode?: "latest";
  selectedVersionIdsByFrameworkId?: Record<string, string>;
}

export interface FrameworkVersionOption {
  frameworkId: string;
  templateId: string;
  title: string;
  options: { id: string; label: string; updatedAt: string }[];
}

export type StrategySectionId = "intent" | "situation" | "gapsNeeds";

export interface StrategyIntent {
  goals: string;
  desiredOutcome: string;
  successCriteria: string;
  purpose: string;
  stakeholders: string;
  constraints: string;
}

export interface StrategySituation {
  currentState: string;
  knownFacts: string;
  availableResources: string;
  existingKnowledge: string;
  progress: string;
  assumptions: string;
}

export interface StrategyGapsNeeds {
  missingInformation: string;
  blockers: string;
  risks: string;
  dependencies: string;
  openDecisions: string;
  neededResources: string;
}

export interface StrategyWorkspace {
  version: 1;
  intent: StrategyIntent;
  situation: StrategySituation;
  gapsNeeds: StrategyGapsNeeds;
}

// The answers of the framework Generate wizards.
export interface ProjectBrief {
  who: string;
  what: string;
  where: string;
  when: string;
  why: string;
  how: string;
  misc: string;
}
