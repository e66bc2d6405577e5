// The fixed checks over one project (description, narratives, artifacts,
// tasks, knowledge, feeds, trend keywords and insight runs) that produce its
// rule recommendations, in rule order. No model is involved.
import type { Task } from "../../data";
import type { PlanningNarrative } from "../planning/planning-types";
import { followUpDateOf } from "../work-items/work-item-metadata";
import { stackAssignments } from "../work-items/kanban-columns";
import { daysCounter, wholeDaysSince } from "./local-dates";
import type { NarrativeContext } from "./narrative-context";
import { countStatuses, normalizedStatus, type ProgressArtifact } from "./progress-rows";
import { runToEnd } from "./sliced-work";

export type RecommendationCategory = "project" | "planning" | "artifacts" | "tasks" | "insights" | "knowledge";
export type RecommendationSeverity = "warning" | "notice" | "info";
export type InsightPanelId = "progress" | "news-feed" | "trends" | "recommendations";

export type RecommendationLink =
  | { kind: "section"; section: "planning" | "actions" | "knowledge" }
  | { kind: "planning"; frameworkId: string }
  | { kind: "artifact"; artifactId: string }
  | { kind: "insights"; panel: InsightPanelId };

export interface RuleRecommendation {
  id: string;
  title: string;
  body: string;
  category: RecommendationCategory;
  severity: RecommendationSeverity;
  link?: RecommendationLink;
  approach?: string;
}

export interface RuleInputs {
  projectId: string;
  projectDescription: string;
  narratives: readonly PlanningNarrative[];
  context: NarrativeContext;
  artifacts: readonly ProgressArtifact[];
  tasks: readonly Task[];
  documentCount: number;
  documentsUpdatedAt: string | null;
  noteCount: number;
  notesUpdatedAt: string | null;
  newsSourceCount: number;
  newsKeywords: readonly string[];
  cachedArticleCount: number | null;
  trendKeywords: readonly string[];
  progressLastGeneratedAt: string | null;
  analysisLastGeneratedAt: string | null;
  now?: Date;
}

const staleDays = { narrative: 14, narrativeWarning: 28, runs: 14, knowledge: 30 };
const upcomingDays = 7;

export function recommendationHref(projectId: string, link: RecommendationLink): string {
  const base = `/projects/${encodeURIComponent(projectId)}`;
  switch (link.kind) {
    case "section":
      return `${base}/${link.section}`;
    case "planning":
      return `${base}/planning/${encodeURIComponent(link.frameworkId)}`;
    case "artifact":
      return `${base}/actions/${encodeURIComponent(link.artifactId)}`;
    case "insights":
      return `${base}/insights/${link.panel}`;
  }
}

export const recommendationLinkLabel = (link: RecommendationLink) =>
  link.kind === "planning" ? "Open strategy" : link.kind === "artifact" ? "Open artifact" : "Open";

const isOpen = (task: Task) => normalizedStatus(task.status) !== "done" && task.status !== "cancelled";
const plural = (count: number, word: string) => `${count} ${word}(s)`;

export function buildTaskApproach(task: Task, context: NarrativeContext): string {
  const parts: string[] = [];
  if (normalizedStatus(task.status) === "blocked")
    parts.push(
      "Unblock first: name the dependency, assign an owner, and set a short deadline to resolve the constraint.",
    );
  if (task.priority === "critical" || task.priority === "high")
    parts.push(
      "Protect calendar time for this item: define one clear outcome per work block and limit context switching.",
    );
  const description = task.description.trim();
  if (description.length > 400)
    parts.push("If execution keeps stalling, split this into smaller tasks with separate owners or checkpoints.");
  else if (!description) parts.push("Add a brief description with acceptance criteria so “done” is objective.");
  if (context.hasNarratives && context.keyRecommendations) {
    const recs =
      context.keyRecommendations.length > 180
        ? `${context.keyRecommendations.slice(0, 180).trim()}...`
        : context.keyRecommendations;
    parts.push(`Align work with strategy direction: ${recs}`);
  } else if (context.hasNarratives)
    parts.push("Cross-check the strategy narrative for the objective that best matches this task.");
  else parts.push("Capture intent in strategy so this task stays tied to project priorities.");
  return parts.join(" ");
}

function listed(words: readonly string[], count: number): string {
  return words.slice(0, count).join(", ") + (words.length > count ? "…" : "");
}

function timeOf(text: string | null | undefined): number | null {
  if (!text) return null;
  const time = Date.parse(text);
  return Number.isNaN(time) ? null : time;
}

// The rules in steps: the work pauses after every `tasksPerStep` tasks, so a
// project of thousands can be read a slice at a time (sliced-work.ts).
export const tasksPerStep = 1000;

export function buildRuleRecommendations(input: RuleInputs): RuleRecommendation[] {
  return runToEnd(ruleRecommendationSteps(input));
}

export function* ruleRecommendationSteps(input: RuleInputs): Generator<void, RuleRecommendation[], void> {
  const now = input.now ?? new Date();
  const nowMs = now.getTime();
  const out: RuleRecommendation[] = [];
  const analysisHint = " Open Trends & Analysis and switch to the Analysis tab.";

  if (!input.projectDescription.trim()) {
    out.push({
      id: "project-description",
      category: "project",
      severity: "notice",
      title: "Add a project description",
      body: "A short description helps recommendations, search, and AI context stay aligned with what this project is for.",
      link: { kind: "section", section: "planning" },
    });
  }
  if (input.narratives.length === 0) {
    out.push({
      id: "planning-missing",
      category: "planning",
      severity: "warning",
      title: "Create a strategy narrative",
      body: "Strategy narratives anchor tasks, artifacts, and insights. Add a framework such as SCQA or OPORD to capture intent.",
      link: { kind: "section", section: "planning" },
    });
  }
  for (const narrative of input.narratives) {
    const updated = timeOf(narrative.updatedAt);
    if (updated === null) continue;
    const days = wholeDaysSince(updated, nowMs);
    if (days < staleDays.narrative) continue;
    out.push({
      id: `planning-stale-${narrative.id}`,
      category: "planning",
      severity: days >= staleDays.narrativeWarning ? "warning" : "notice",
      title: "Review strategy narrative",
      body: `“${narrative.title}” was last updated ${days} days ago. Review assumptions, risks, and next steps so execution stays credible.`,
      link: { kind: "planning", frameworkId: narrative.frameworkId },
    });
  }

  if (input.artifacts.length === 0) {
    out.push({
      id: "artifacts-missing",
      category: "artifacts",
      severity: "notice",
      title: "Add an execution artifact",
      body: "Add a Kanban board or Gantt chart so tasks and delivery map to something visible in Progress and Analysis.",
      link: { kind: "section", section: "actions" },
    });
  }
  const stacks = new Map<string, ReturnType<typeof stackAssignments>>();
  let anyMapped = false;
  for (const [index, task] of input.tasks.entries()) {
    if (index > 0 && index % tasksPerStep === 0) yield;
    const assigned = stackAssignments(task);
    stacks.set(task.id, assigned);
    if (!anyMapped) anyMapped = input.artifacts.some((artifact) => assigned[artifact.id] !== undefined);
  }
  const allToOne = !anyMapped && input.artifacts.length === 1;
  for (const artifact of input.artifacts) {
    yield;
    const mapped = input.tasks.filter((task) => allToOne || stacks.get(task.id)![artifact.id] !== undefined);
    const link: RecommendationLink = { kind: "artifact", artifactId: artifact.id };
    if (mapped.length === 0) {
      out.push({
        id: `artifact-no-tasks-${artifact.id}`,
        category: "artifacts",
        severity: "warning",
        title: "Map tasks to artifact",
        body: `“${artifact.title}” has no mapped tasks. Seed work items so progress and due dates are meaningful.`,
        approach:
          "Start from your strategy next steps: create 3–5 tasks with owners and dates, then map them to this artifact.",
        link,
      });
      continue;
    }
    const counts = countStatuses(mapped);
    if (counts.done < counts.total && counts.todo > counts.done + counts.inProgress) {
      out.push({
        id: `artifact-backlog-${artifact.id}`,
        category: "artifacts",
        severity: "notice",
        title: "Rebalance artifact workload",
        body: `“${artifact.title}” has ${counts.todo} todo items vs ${counts.done} done. Tighten priorities so WIP matches narrative goals.`,
        link,
      });
    }
  }

  const openTasks = input.tasks.filter(isOpen);
  const daysUntil = daysCounter(now);
  for (const [index, task] of openTasks.entries()) {
    if (index % tasksPerStep === 0) yield;
    // Written only for a task that gets an item: most open tasks get none.
    let written: string | undefined;
    const approachText = () => (written ??= buildTaskApproach(task, input.context));
    const due = daysUntil(task.dueDate);
    if (due !== null && due < 0) {
      out.push({
        id: `task-past-due-${task.id}`,
        category: "tasks",
        severity: "warning",
        title: `Overdue: ${task.title}`,
        body: `Past due (${plural(-due, "day")} ago). Update the date if scope changed, or close it out if work finished.`,
        approach: approachText(),
      });
    } else if (due !== null && due <= upcomingDays) {
      out.push({
        id: `task-due-soon-${task.id}`,
        category: "tasks",
        severity: due === 0 ? "warning" : "notice",
        title: `Due soon: ${task.title}`,
        body: `${due === 0 ? "Due today." : `Due in ${plural(due, "day")}.`} Confirm scope and block time if it is still committed.`,
        approach: approachText(),
      });
    }
    const followUp = daysUntil(followUpDateOf(task)?.trim() || null);
    if (followUp !== null && followUp < 0) {
      out.push({
        id: `task-followup-past-${task.id}`,
        category: "tasks",
        severity: "notice",
        title: `Follow up overdue: ${task.title}`,
        body: "Follow-up date passed. Check status with stakeholders and set the next touchpoint.",
        approach: approachText(),
      });
    } else if (followUp !== null && followUp <= upcomingDays) {
      out.push({
        id: `task-followup-soon-${task.id}`,
        category: "tasks",
        severity: "info",
        title: `Follow up coming: ${task.title}`,
        body: `${followUp === 0 ? "Follow-up is today." : `Follow-up in ${plural(followUp, "day")}.`} Use it to unblock or confirm direction.`,
        approach: approachText(),
      });
    }
  }

  if (input.newsSourceCount === 0) {
    out.push({
      id: "insights-news-empty",
      category: "insights",
      severity: "info",
      title: "Configure News Feed sources",
      body: "Subscribe to RSS feeds to monitor external changes that could affect your plan.",
      link: { kind: "insights", panel: "news-feed" },
    });
  } else {
    const articles =
      input.cachedArticleCount === null
        ? " Open the feed to scan headlines."
        : ` ${plural(input.cachedArticleCount, "article")} in the current cached feed.`;
    const keywords = input.newsKeywords.length ? ` Saved keywords: ${listed(input.newsKeywords, 5)}.` : "";
    out.push({
      id: "insights-news-review",
      category: "insights",
      severity: "info",
      title: "Skim News Feed for project-relevant signal",
      body: `You have ${plural(input.newsSourceCount, "feed source")}.${articles}${keywords}`,
      link: { kind: "insights", panel: "news-feed" },
    });
  }
  if (input.trendKeywords.length === 0) {
    out.push({
      id: "insights-trends-keywords",
      category: "insights",
      severity: "info",
      title: "Set up Trends keywords",
      body: "Add trend keywords to monitor search interest over time alongside your narrative.",
      link: { kind: "insights", panel: "trends" },
    });
  } else {
    out.push({
      id: "insights-trends-review",
      category: "insights",
      severity: "info",
      title: "Review Trends and Analysis",
      body: `Keywords saved: ${listed(input.trendKeywords, 6)}. Refresh charts periodically.`,
      link: { kind: "insights", panel: "trends" },
    });
  }

  const runRule = (
    last: string | null,
    panel: InsightPanelId,
    never: RuleRecommendation,
    staleId: string,
    staleTitle: string,
    hint: string,
  ) => {
    const time = timeOf(last);
    if (last === null) out.push(never);
    else if (time !== null && wholeDaysSince(time, nowMs) >= staleDays.runs) {
      out.push({
        id: staleId,
        category: "insights",
        severity: "notice",
        title: staleTitle,
        body: `Last run was ${wholeDaysSince(time, nowMs)} days ago. Refreshing helps catch drift between strategy and execution.${hint}`,
        link: { kind: "insights", panel },
      });
    }
  };
  runRule(
    input.progressLastGeneratedAt,
    "progress",
    {
      id: "insights-progress-never",
      category: "insights",
      severity: "notice",
      title: "Run Progress notes",
      body: "Progress notes has not been generated for this project yet. Running it once establishes a baseline you can revisit.",
      link: { kind: "insights", panel: "progress" },
    },
    "insights-progress-stale",
    "Refresh Progress notes",
    "",
  );
  runRule(
    input.analysisLastGeneratedAt,
    "trends",
    {
      id: "insights-analysis-never",
      category: "insights",
      severity: "notice",
      title: "Run Project analysis",
      body: `Project analysis has not been generated for this project yet. Running it once establishes a baseline you can revisit.${analysisHint}`,
      link: { kind: "insights", panel: "trends" },
    },
    "insights-analysis-stale",
    "Refresh Project analysis",
    analysisHint,
  );

  if (input.documentCount === 0 && input.noteCount === 0) {
    out.push({
      id: "knowledge-empty",
      category: "knowledge",
      severity: "notice",
      title: "Populate the Knowledge Base",
      body: "Upload documents or add notes so decisions and evidence are not trapped in chat or email.",
      link: { kind: "section", section: "knowledge" },
    });
  } else {
    const newest = Math.max(timeOf(input.documentsUpdatedAt) ?? -Infinity, timeOf(input.notesUpdatedAt) ?? -Infinity);
    if (Number.isFinite(newest) && wholeDaysSince(newest, nowMs) >= staleDays.knowledge) {
      out.push({
        id: "knowledge-stale",
        category: "knowledge",
        severity: "info",
        title: "Review Knowledge Base freshness",
        body: `No knowledge updates in about ${wholeDaysSince(newest, nowMs)} days. Refresh key references as the plan evolves.`,
        link: { kind: "section", section: "knowledge" },
      });
    }
  }

  const blocked = openTasks.filter((task) => task.status === "blocked").length;
  if (blocked > 0) {
    out.push({
      id: "tasks-blocked-summary",
      category: "tasks",
      severity: "warning",
      title: "Address blocked tasks",
      body: `${plural(blocked, "task")} are blocked. Clearing blockers often unlocks multiple downstream items.`,
      link: { kind: "section", section: "actions" },
    });
  }
  return out;
}
