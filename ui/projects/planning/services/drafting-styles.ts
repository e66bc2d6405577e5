// The response-style labels every planning wizard writes into its prompts, and
// the question texts of the Generate wizards.
import type { OutputFormat, VerbosityLevel } from "../../../data";
import type { ProjectBrief } from "../../../workspace/planning/planning-types";

export interface StyleLabelOptions {
  reviseHigh?: boolean;
  opordHybrid?: boolean;
}

export function detailLabel(level: VerbosityLevel | string, options: StyleLabelOptions = {}): string {
  if (level === "low") return "Low (terse, only load-bearing facts)";
  if (level === "high") {
    return options.reviseHigh
      ? "High (expanded explanation grounded in the existing content)"
      : "High (expanded explanation grounded in the brief)";
  }
  return "Medium (essential points with key supporting context)";
}

export function formatLabel(format: OutputFormat | string, options: StyleLabelOptions = {}): string {
  if (format === "sentences") return "Sentences (narrative-first prose)";
  if (format === "tables-lists") return "Tables & Lists (structured, scannable lines)";
  return options.opordHybrid
    ? "Hybrid (prose for narratives, lists for list-typed fields)"
    : "Hybrid (prose for narratives, lists where helpful)";
}

export interface BriefQuestion {
  key: keyof ProjectBrief;
  label: string;
  description: string;
  placeholder: string;
  required: boolean;
}

type Row = [keyof ProjectBrief, string, string, string];
export const briefQuestions = (rows: Row[]): BriefQuestion[] =>
  rows.map(([key, label, description, placeholder]) => ({
    key,
    label,
    description,
    placeholder,
    required: key !== "misc",
  }));

export const defaultBriefQuestions: readonly BriefQuestion[] = briefQuestions([
  [
    "who",
    "Who",
    "Identify the people, teams, and decision-makers who influence outcomes, approve changes, or are impacted by results.",
    "Who is involved?",
  ],
  [
    "what",
    "What",
    "Describe the initiative or problem in concrete terms—scope, deliverable, and what will materially change for users.",
    "What is the project?",
  ],
  [
    "where",
    "Where",
    "Specify the operating context: team, system, market, workflow, or region where the work happens and decisions occur.",
    "Where does this happen?",
  ],
  [
    "when",
    "When",
    "Call out timing and pressure points: deadlines, launch windows, audits, approvals, or urgency that shapes priorities.",
    "When does it matter?",
  ],
  [
    "why",
    "Why",
    "Explain the business or mission stakes—what success means and why solving this matters now to the org.",
    "Why does it matter?",
  ],
  [
    "how",
    "How",
    "Outline the current or intended approach—process, constraints, partners, and how decisions get made day to day.",
    "How will it be done?",
  ],
  [
    "misc",
    "Misc",
    "Add constraints and preferences: terminology, examples, known risks, audience notes, or boundaries the AI should respect.",
    "Any extra context?",
  ],
]);

export const emptyProjectBrief = (): ProjectBrief => ({
  who: "",
  what: "",
  where: "",
  when: "",
  why: "",
  how: "",
  misc: "",
});

// "Who: ..." to "Misc: ..." with "(not provided)" for blank answers.
export function briefPromptLines(brief: ProjectBrief): string[] {
  return defaultBriefQuestions.map(
    (question) => `${question.label}: ${brief[question.key].trim() || "(not provided)"}`,
  );
}
