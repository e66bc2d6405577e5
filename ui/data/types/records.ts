// The workspace records as the front end sees them: camelCase fields mapped from
// the snake_case columns by one mapper per table. JSON columns arrive parsed,
// flags as booleans, times as ISO 8601 texts.
import type { JsonObject } from "../api/conventions";

export type ProjectStatus = "active" | "archived" | "completed";
export type ExperienceMode = "standard" | "momentum";

export interface Project {
  id: string;
  name: string;
  description: string;
  status: ProjectStatus;
  experienceMode: ExperienceMode;
  createdAt: string;
  updatedAt: string;
  metadata: JsonObject;
  // Only on records of the project list.
  noteCount?: number;
  taskCount?: number;
}

export interface Note {
  id: string;
  title: string;
  content: string;
  projectId: string | null;
  createdAt: string;
  updatedAt: string;
  metadata: JsonObject;
}

export type DocumentKind =
  | "png"
  | "jpg"
  | "pdf"
  | "docx"
  | "doc"
  | "odt"
  | "pages"
  | "pptx"
  | "ppt"
  | "odp"
  | "key"
  | "xlsx"
  | "xls"
  | "ods"
  | "csv"
  | "numbers"
  | "txt"
  | "md";

export interface Document {
  id: string;
  projectId: string;
  name: string;
  // "tavorin-files://document/<asset id>" once the bytes are stored.
  filePath: string;
  mimeType: string;
  kind: DocumentKind;
  extractedText: string;
  summary: string;
  createdAt: string;
  updatedAt: string;
}

export type LinkEntityType = "project" | "note" | "task" | "framework_instance";

export interface Link {
  id: string;
  sourceType: LinkEntityType;
  sourceId: string;
  targetType: LinkEntityType;
  targetId: string;
  linkType: string;
  createdAt: string;
  metadata: JsonObject;
}

export type TaskStatus = "todo" | "in_progress" | "in_review" | "done" | "blocked" | "cancelled";
export type TaskPriority = "low" | "medium" | "high" | "critical";

export interface Task {
  id: string;
  projectId: string;
  title: string;
  description: string;
  status: TaskStatus;
  priority: TaskPriority;
  owner: string;
  parentId: string | null;
  startDate: string | null;
  dueDate: string | null;
  completedAt: string | null;
  impactScore: number | null;
  effortPoints: number | null;
  sortOrder: number;
  groupField: string;
  createdAt: string;
  updatedAt: string;
  metadata: JsonObject;
}

export interface FrameworkSectionDefinition {
  key: string;
  label: string;
  hint: string;
  required: boolean;
  type?: "group";
  children?: FrameworkSectionDefinition[];
  placeholder?: string;
  input?: "textarea" | "list" | "short-text";
  structured?: boolean;
  prominence?: "hero" | "high";
}

export interface FrameworkSchema {
  sections: FrameworkSectionDefinition[];
  allowCustomSections: boolean;
}

export interface FrameworkTemplate {
  id: string;
  name: string;
  description: string;
  schema: FrameworkSchema;
  isBuiltin: boolean;
  createdAt: string;
  updatedAt: string;
}

export interface FrameworkInstance {
  id: string;
  templateId: string;
  projectId: string | null;
  noteId: string | null;
  title: string;
  createdAt: string;
  updatedAt: string;
}

export interface FrameworkSection {
  id: string;
  instanceId: string;
  sectionKey: string;
  content: string;
  sortOrder: number;
  metadata: JsonObject;
  createdAt: string;
  updatedAt: string;
}

export interface FrameworkBundle {
  instance: FrameworkInstance;
  template: FrameworkTemplate;
  sections: FrameworkSection[];
}

export interface MeetingNoteSession {
  id: string;
  projectId: string;
  title: string;
  createdAt: string;
  updatedAt: string;
}

export interface MeetingTranscriptSegment {
  startMs: number;
  endMs: number;
  text: string;
  speakerId?: number;
}

// One per session; the record itself carries no session id.
export interface MeetingNoteTranscript {
  rawSegments: MeetingTranscriptSegment[];
  rawTranscriptStartedAt?: string;
  refinedTranscript: string;
  structuredSummarySections: JsonObject;
  generatedActionItems: unknown[];
  hasTranscriptProcessingCompleted: boolean;
  hasSummaryGenerated: boolean;
  hasActionsGenerated: boolean;
  identifySpeakersEnabled: boolean;
  liveTranscriptionEnabled: boolean;
  selectedTranscriptionModel?: string;
  // The recording's files URI ("tavorin-files://recording/<asset id>").
  audioPath?: string;
  updatedAt: string;
}

export interface NewsArticle {
  // The feed's own article id.
  id: string;
  title: string;
  link: string;
  publishedAt: string | null;
  summary: string;
  author: string | null;
  feedTitle: string;
  feedUrl: string;
  firstFetchedAt: string;
  lastSeenAt: string;
}

export const scqaTextFields = [
  "context",
  "currentState",
  "stakeholders",
  "scope",
  "assets",
  "constraints",
  "timeline",
  "situationNotes",
  "problems",
  "risks",
  "unknowns",
  "dependencies",
  "tradeoffs",
  "complicationNotes",
  "coreQuestion",
  "successCriteria",
  "decisionConstraints",
  "alternatives",
  "questionNotes",
  "recommendation",
  "rationale",
  "keyActions",
  "risksMitigation",
  "nextSteps",
  "answerNotes",
  "executiveSummary",
] as const;

export type ScqaTextField = (typeof scqaTextFields)[number];

export type ScqaEntry = {
  id: string;
  projectId: string;
  frameworkInstanceId: string;
  createdAt: string;
  updatedAt: string;
} & Record<ScqaTextField, string>;
