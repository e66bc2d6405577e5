// Strategy-aware progress notes, written by fixed rules from an artifact's
// mapped tasks and risks and the project's narratives (no model is asked):
// one note for an artifact, or one per task of a board or chart, or one per
// risk of a register. Also the reading of stored entries and run records.
import { isPlainObject, type Task } from "../../data";
import { statusLabel } from "../work-items/kanban-columns";
import { riskLikelihoodLabels } from "../work-items/risk-likelihood";
import {
  impactCategoryOf,
  impactLabels,
  initialRiskRating,
  mitigationOf,
  residualRiskRating,
  riskDescriptionOf,
} from "../work-items/risk-model";
import { readRiskLikelihood } from "../work-items/risk-likelihood";
import { localDayOf } from "./local-dates";
import { cutText, narrativeOverlap, plainText, type NarrativeContext } from "./narrative-context";
import { normalizedStatus, type ArtifactProgressRow, type ProgressArtifact } from "./progress-rows";

export const progressNoteFields = ["taskSummary", "howItRelates", "whyImportant", "risks", "waysToAccomplish"] as const;
export type ProgressNote = Record<(typeof progressNoteFields)[number], string>;

export type ProgressEntry =
  | { kind: "single"; note: ProgressNote }
  | { kind: "perTask"; notes: Record<string, ProgressNote> }
  | { kind: "perRisk"; notes: Record<string, ProgressNote> };

export type ReasoningLevel = "none" | "low" | "medium" | "high";

export interface GenerationRecord {
  lastGeneratedAt: string | null;
  modelValue: string;
  reasoningLevel: ReasoningLevel;
}

export const isProgressNote = (value: unknown): value is ProgressNote =>
  isPlainObject(value) && progressNoteFields.every((field) => typeof value[field] === "string");

function readNotes(value: unknown): Record<string, ProgressNote> {
  if (!isPlainObject(value)) return {};
  return Object.fromEntries(Object.entries(value).filter(([, note]) => isProgressNote(note))) as Record<
    string,
    ProgressNote
  >;
}

export function readProgressEntry(value: unknown): ProgressEntry | null {
  if (isProgressNote(value)) return { kind: "single", note: value };
  if (!isPlainObject(value)) return null;
  if (value.kind === "single") return isProgressNote(value.note) ? { kind: "single", note: value.note } : null;
  if (value.kind === "perTask" || value.kind === "perRisk") return { kind: value.kind, notes: readNotes(value.notes) };
  return null;
}

export function readProgressEntries(value: unknown): Record<string, ProgressEntry> {
  if (!isPlainObject(value)) return {};
  const entries: Record<string, ProgressEntry> = {};
  for (const [artifactId, stored] of Object.entries(value)) {
    const entry = readProgressEntry(stored);
    if (entry) entries[artifactId] = entry;
  }
  return entries;
}

const reasoningLevels: readonly ReasoningLevel[] = ["none", "low", "medium", "high"];

export function readGenerationRecord(value: unknown): GenerationRecord {
  const record = isPlainObject(value) ? value : {};
  return {
    lastGeneratedAt: typeof record.lastGeneratedAt === "string" ? record.lastGeneratedAt : null,
    modelValue: typeof record.modelValue === "string" ? record.modelValue : "",
    reasoningLevel: reasoningLevels.includes(record.reasoningLevel as ReasoningLevel)
      ? (record.reasoningLevel as ReasoningLevel)
      : "high",
  };
}

const quoted = (text: string) => `"${text}"`;
const ofArtifactTypes = ["kanban_board", "gantt_chart", "waterfall_chart"];
export const noteKindOf = (artifact: Pick<ProgressArtifact, "type">): ProgressEntry["kind"] =>
  artifact.type === "risk_register" ? "perRisk" : ofArtifactTypes.includes(artifact.type) ? "perTask" : "single";

export function singleNote(row: ArtifactProgressRow, context: NarrativeContext): ProgressNote {
  const { statusCounts: counts, tasks } = row;
  const titles = context.narrativeTitles.join(", ");
  const hasTasks = counts.total > 0;
  const risks = hasTasks
    ? (counts.blocked > 0 ? `${counts.blocked} blocked tasks may become schedule bottlenecks. ` : "") +
      (counts.todo > counts.done
        ? "Todo volume exceeds completed work, which may indicate slippage risk if priorities are not tightened. "
        : "") +
      (context.keyRisks
        ? `Strategy risk factors include: ${cutText(context.keyRisks, 180)}`
        : "Review task dependencies and ownership to avoid silent delivery risk.")
    : "Risk: strategy is not connected to executable tasks, so progress cannot be measured. Map at least one task to this artifact and keep statuses current.";
  return {
    taskSummary: hasTasks
      ? `Top task focus: ${tasks[0]?.title ?? ""}. This artifact currently tracks ${counts.total} mapped tasks with ${counts.done} completed and ${counts.todo} still in todo.`
      : "No tasks are currently mapped to this artifact. Add task assignments to make progress tracking and guidance more accurate.",
    howItRelates: context.hasNarratives
      ? `This artifact supports strategy narratives (${titles}) by translating strategy into execution status. ` +
        (context.projectScope
          ? `The narrative scope highlights: ${cutText(context.projectScope, 220)}`
          : "Its role is to operationalize the direction captured in strategy.")
      : "No strategy narrative is available yet, so relation is inferred from artifact/task status only. Add a strategy narrative to improve alignment analysis.",
    whyImportant: context.hasNarratives
      ? `Execution artifacts are where strategy intent becomes delivery behavior. If this artifact aligns to recommendations such as ${context.keyRecommendations ? cutText(context.keyRecommendations, 180) : "the words documenting concrete actions and next steps"}, it reduces narrative-to-execution drift and improves decision traceability.`
      : "This artifact is important because it is the visible execution layer. Once strategy narratives are completed, it can be used to validate whether work is aligned with strategy.",
    risks,
    waysToAccomplish: hasTasks
      ? `Prioritize the next 3 high-impact tasks, convert ambiguous task descriptions into clear outcomes, and ensure each task maps to a strategy narrative objective. Run a weekly artifact review to close gaps between ${counts.inProgress} in-progress items and planned milestones.`
      : "Create a starter task set from the strategy narrative recommendations, assign owners, and set due dates. Then review weekly against narrative goals.",
  };
}

export function riskNote(risk: Task, artifact: ProgressArtifact, context: NarrativeContext): ProgressNote {
  const status = normalizedStatus(risk.status);
  const state =
    status === "done"
      ? "tracked as closed or mitigated"
      : risk.status === "in_review"
        ? "under review"
        : status === "in_progress"
          ? "mitigation in progress"
          : "still open in the register";
  const owner = risk.owner.trim();
  const ownerSentence = owner
    ? `Owner: ${owner}.`
    : "No owner is assigned yet, which weakens accountability for response.";
  const impact = impactLabels[impactCategoryOf(risk)];
  const likelihood = riskLikelihoodLabels[readRiskLikelihood(risk)];
  const description = plainText(riskDescriptionOf(risk));
  const mitigation = plainText(mitigationOf(risk));
  const title = quoted(risk.title);
  const scope = context.projectScope;
  const overlap = context.hasNarratives
    ? narrativeOverlap([risk.title, description, mitigation].join(" "), context.combinedNarrative)
    : [];
  let howItRelates: string;
  if (!context.hasNarratives) {
    howItRelates =
      "Without a strategy narrative, document drivers, triggers, and assumptions for this risk in the register so the team shares the same story.";
  } else if (overlap.length) {
    howItRelates =
      `This entry aligns with narrative language around: ${overlap.slice(0, 4).join(", ")}. Keep ${title} explicitly tied to ${quoted(artifact.title)} so scope and assumptions stay traceable.` +
      (scope ? ` Scope context: ${cutText(scope, 180)}` : "");
  } else {
    howItRelates =
      `Keyword overlap with the current strategy narrative is limited; still compare ${title} to stated risks in ${context.narrativeTitles.join(", ")} so it does not drift from the plan.` +
      (scope ? ` Scope: ${cutText(scope, 160)}` : "");
  }
  return {
    taskSummary:
      `${title} is ${state}. ${ownerSentence} Impact ${impact}, likelihood ${likelihood}; rating ${initialRiskRating(risk)}. ` +
      (description
        ? `Scenario: ${cutText(description, 220)}`
        : "Add a clearer risk description to strengthen strategy alignment."),
    howItRelates,
    whyImportant: context.hasNarratives
      ? `${title} is part of how narrative risk themes become owned work. ` +
        (context.keyRisks
          ? `Strategy text highlights: ${cutText(context.keyRisks, 200)} Check whether this entry covers or complements those themes.`
          : "Use the narrative to justify why this risk deserves attention now versus later.")
      : "This risk captures concrete exposure that can block delivery if unmanaged, even before a full strategy narrative exists.",
    risks:
      status === "done"
        ? `Residual rating reads ${residualRiskRating(risk)}. Confirm closure reflects accepted residual exposure or true mitigation—not only administrative completion.`
        : (mitigation
            ? `Mitigation captured: ${cutText(mitigation, 260)} `
            : "Mitigation detail is thin; without concrete response steps, exposure can grow unnoticed.") +
          (context.keyRisks ? ` Broader strategy risks include: ${cutText(context.keyRisks, 170)}` : ""),
    waysToAccomplish: mitigation
      ? `Operationalize the mitigation for ${title}: dated checkpoints, measurable leading indicators, and a named reviewer. ` +
        (status === "todo"
          ? "Move to in progress when execution starts."
          : "Refresh status as mitigations land and residual scores change.")
      : `Define mitigation for ${title}: trigger signals, owner, review date, and done criteria. Use ${impact} impact and ${likelihood} likelihood to prioritize against other register items.`,
  };
}

const statusLabels: Record<string, string> = {
  blocked: "Blocked",
  cancelled: "Cancelled",
  done: "Done",
  in_progress: "In progress",
  in_review: "In review",
  todo: "Todo",
};

export function isOverdue(task: Pick<Task, "dueDate" | "status">, now: Date): boolean {
  const due = localDayOf(task.dueDate);
  if (!due || task.status === "done" || task.status === "cancelled") return false;
  return due.getTime() < new Date(now.getFullYear(), now.getMonth(), now.getDate()).getTime();
}

export function taskNote(task: Task, row: ArtifactProgressRow, context: NarrativeContext, now: Date): ProgressNote {
  const artifact = quoted(row.artifact.title);
  const title = quoted(task.title);
  const owner = task.owner.trim();
  const description = plainText(task.description);
  const status = normalizedStatus(task.status);
  const label = statusLabels[task.status] ?? statusLabel(task.status);
  const scope = context.projectScope;
  const alignment = context.narrativeTitles[0]
    ? ` Align with ${context.narrativeTitles[0]} objectives where relevant.`
    : "";
  const overlap = context.hasNarratives
    ? narrativeOverlap(`${task.title} ${description}`, context.combinedNarrative)
    : [];
  let howItRelates: string;
  if (!context.hasNarratives) {
    howItRelates =
      "Without a strategy narrative, capture the outcome, dependencies, and assumptions for this task so the team shares the same definition of done.";
  } else if (overlap.length) {
    howItRelates =
      `This task echoes narrative themes around: ${overlap.slice(0, 4).join(", ")}. Keep it explicitly mapped to ${artifact} so execution stays traceable to the plan.` +
      (scope ? ` Scope context: ${cutText(scope, 180)}` : "");
  } else {
    howItRelates =
      `Keyword overlap with ${context.narrativeTitles.join(", ")} is limited; still compare ${title} to stated objectives so work does not drift.` +
      (scope ? ` Scope: ${cutText(scope, 160)}` : "");
  }
  let risks: string;
  if (status === "blocked")
    risks = "This task is blocked; unblock dependencies or clarify decision rights before dates slip.";
  else if (isOverdue(task, now))
    risks = "The due date is in the past; re-baseline the date, split the work, or close the task if it is obsolete.";
  else if (status === "todo" && row.statusCounts.inProgress > 2)
    risks = "Many tasks are in progress elsewhere; confirm this item is still prioritized relative to active work.";
  else if (context.keyRisks) risks = `Strategy risk context: ${cutText(context.keyRisks, 170)}`;
  else risks = "Watch for dependency chains and unclear ownership that could stall delivery.";
  let waysToAccomplish: string;
  if (status === "done")
    waysToAccomplish =
      "Validate acceptance criteria with stakeholders and capture any follow-on tasks or documentation updates.";
  else if (status === "blocked")
    waysToAccomplish =
      "Run a short unblock session: list blockers, assign an owner, and set the next decision or dependency resolution date.";
  else if (status === "todo")
    waysToAccomplish = `Break ${title} into the next concrete action, assign ownership if missing, and move to in progress when execution starts.${alignment}`;
  else
    waysToAccomplish = `Drive ${title} to done with visible checkpoints: shorten feedback loops and update status as milestones land.${alignment}`;
  return {
    taskSummary:
      `${title} is ${label.toLowerCase()} on ${artifact}. ${owner ? `Owner: ${owner}.` : "No owner is assigned yet."} Priority: ${task.priority}.` +
      (description
        ? ` Details: ${cutText(description, 220)}`
        : " Add a short description so strategy alignment is easier to judge."),
    howItRelates,
    whyImportant: context.hasNarratives
      ? `${title} is how strategy intent becomes concrete work. ` +
        (context.keyRecommendations
          ? `Narrative guidance includes: ${cutText(context.keyRecommendations, 200)} Check whether this task advances those recommendations.`
          : "Tie the task to a narrative objective so priorities stay legible under load.")
      : "This task is part of the visible delivery path; keeping status and scope current reduces silent slippage.",
    risks,
    waysToAccomplish,
  };
}

export interface ProgressStep {
  artifactId: string;
  label: string;
}

// The steps of a run, one per mapped task or risk (one for an artifact without
// any, and one for an artifact of another type).
export function progressSteps(rows: readonly ArtifactProgressRow[]): ProgressStep[] {
  return rows.flatMap((row) => {
    const kind = noteKindOf(row.artifact);
    if (kind === "single")
      return [{ artifactId: row.artifact.id, label: `Artifact: ${cutText(row.artifact.title, 46)}` }];
    const prefix = kind === "perRisk" ? "Risk: " : "Task: ";
    if (row.taskRecords.length === 0) {
      return [
        {
          artifactId: row.artifact.id,
          label: `${cutText(row.artifact.title, 42)}: no ${kind === "perRisk" ? "risks" : "tasks"} mapped`,
        },
      ];
    }
    return row.taskRecords.map((task) => ({
      artifactId: row.artifact.id,
      label: `${prefix}${cutText(task.title, 46)}`,
    }));
  });
}

export function buildProgressEntry(row: ArtifactProgressRow, context: NarrativeContext, now: Date): ProgressEntry {
  const kind = noteKindOf(row.artifact);
  if (kind === "single") return { kind, note: singleNote(row, context) };
  const notes: Record<string, ProgressNote> = {};
  for (const task of row.taskRecords) {
    notes[task.id] = kind === "perRisk" ? riskNote(task, row.artifact, context) : taskNote(task, row, context, now);
  }
  return { kind, notes };
}
