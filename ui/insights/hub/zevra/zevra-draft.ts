// The summary e-mail's subject and body, written by fixed rules from each
// selected project's next moves and momentum (the hub's own readings of its
// tasks). No model is asked. Variation, key-insight highlighting and emojis
// are preferences kept for the service; they do not change the text here.
import type { Project, Task } from "../../../data";
import { momentumOf, nextMoves } from "../hub-model";
import {
  intelScopeOptions,
  labelOf,
  sectionOptions,
  type ZevraEmailOptions,
  type ZevraSection,
} from "./zevra-schedule";

export interface ProjectSummary {
  projectName: string;
  priorities: string[];
  momentumLabel: "rising" | "flat" | "falling";
  overdueCount: number;
  inProgressCount: number;
  completedThisWeek: number;
}

export function projectSummaryOf(project: Project, tasks: readonly Task[], now: Date): ProjectSummary {
  const own = tasks.filter((task) => task.projectId === project.id);
  const momentum = momentumOf(own, now);
  return {
    projectName: project.name,
    priorities: nextMoves(own, [project], now).map((move) =>
      move.overdue ? `${move.task.title} (overdue)` : move.task.title,
    ),
    momentumLabel: momentum.trend,
    overdueCount: momentum.overdue,
    inProgressCount: momentum.inProgress,
    completedThisWeek: momentum.completedThisWeek,
  };
}

export interface ZevraDraft {
  subject: string;
  body: string;
}

const lengthLimits = { concise: 900, standard: 1800, detailed: 3600 } as const;

const leads: Partial<Record<ZevraEmailOptions["tone"], string>> = {
  executive_brief: "Executive brief:",
  casual: "Quick zevra:",
  direct: "Direct update:",
  critical: "Attention required:",
};
const objectivePhrases: Partial<Record<ZevraEmailOptions["objective"], string>> = {
  drive_action: "action-oriented update",
  flag_risk: "risk-focused update",
  stakeholder_update: "stakeholder update",
  inform: "status update",
};

const plural = (count: number, one: string, many: string) => (count === 1 ? one : many);

function formatItems(items: readonly string[], format: ZevraEmailOptions["outputFormat"]): string[] {
  if (format === "paragraphs") return [items.join(" ")];
  const marker = format === "bullets" ? "• " : "- ";
  return items.map((item) => marker + item);
}

function sectionItems(section: ZevraSection, summary: ProjectSummary, options: ZevraEmailOptions): string[] {
  switch (section) {
    case "project_snapshot":
      return [
        `Momentum: ${summary.momentumLabel}`,
        `In progress: ${summary.inProgressCount}`,
        `Completed this week: ${summary.completedThisWeek}`,
        `Overdue: ${summary.overdueCount}`,
      ];
    case "progress_since_last":
      return [
        summary.completedThisWeek > 0
          ? `${summary.completedThisWeek} tasks completed since the last update`
          : "Limited completed work since the last update",
      ];
    case "sustains_improves":
      return [
        summary.momentumLabel === "rising"
          ? "Delivery pace is improving week over week"
          : "Maintain current cadence to sustain progress",
      ];
    case "risks_watchlist":
      return [
        summary.overdueCount > 0
          ? `${summary.overdueCount} overdue ${plural(summary.overdueCount, "task requires", "tasks require")} attention`
          : "No critical overdue risks detected",
      ];
    case "recommendations":
      return summary.priorities.length
        ? summary.priorities.map((title) => `Prioritize: ${title}`)
        : ["Review active tasks and assign owners for the top items"];
    case "quick_wins":
      return summary.priorities.length
        ? summary.priorities.slice(0, 2).map((title) => `Quick win candidate: ${title}`)
        : ["Identify one low-effort task to close today"];
    case "intel":
      return [
        `Intel scope: ${labelOf(intelScopeOptions, options.intelScope)}`,
        "Signals drawn from Zivezed priorities and project activity (no extra Zevra searches queued).",
      ];
  }
}

const shortDate = (now: Date) => now.toLocaleDateString("en-US", { month: "short", day: "numeric", year: "numeric" });

export function buildZevraDraft(
  summaries: readonly ProjectSummary[],
  options: ZevraEmailOptions,
  now: Date,
): ZevraDraft {
  if (summaries.length === 0)
    return { subject: "Zevra summary", body: "No project context available for this summary." };
  const consolidated = summaries.length > 1;
  const subject = consolidated
    ? `Zevra · ${summaries.length} projects · ${shortDate(now)}`
    : `Zevra · ${summaries[0]!.projectName || "Project"} · ${shortDate(now)}`;
  const lines: string[] = [];
  if (options.includeExecutiveSummary) {
    const completed = summaries.reduce((sum, summary) => sum + summary.completedThisWeek, 0);
    const overdue = summaries.reduce((sum, summary) => sum + summary.overdueCount, 0);
    const scope = consolidated ? `${summaries.length} active projects` : summaries[0]!.projectName || "your project";
    lines.push(
      `${leads[options.tone] ?? "Summary:"} This ${objectivePhrases[options.objective] ?? "weekly summary"} covers ${scope}. ` +
        `${completed} tasks completed this week${overdue ? `; ${overdue} items need attention` : ""}.`,
      "",
    );
  }
  if (consolidated) {
    const late = summaries.filter((summary) => summary.overdueCount > 0).length;
    const rising = summaries
      .filter((summary) => summary.momentumLabel === "rising")
      .map((summary) => summary.projectName);
    lines.push(
      "## Cross-project highlights",
      ...formatItems(
        [
          late
            ? `${late} ${plural(late, "project has", "projects have")} overdue work`
            : "No overdue work across scoped projects",
          rising.length ? `Momentum rising on ${rising.join(", ")}` : "Momentum is steady or mixed across projects",
        ],
        options.outputFormat,
      ),
      "",
    );
  }
  for (const summary of summaries) {
    if (consolidated) lines.push(`## ${summary.projectName}`);
    for (const section of options.sections) {
      lines.push(
        `### ${labelOf(sectionOptions, section)}`,
        ...formatItems(sectionItems(section, summary, options), options.outputFormat),
        "",
      );
    }
    lines.push("");
  }
  const limit = lengthLimits[options.length];
  const body = lines.join("\n").trim();
  return { subject, body: body.length > limit ? `${body.slice(0, limit - 3)}...` : body };
}
