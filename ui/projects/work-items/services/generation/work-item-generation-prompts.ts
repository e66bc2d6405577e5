// The request of a work-item generation run: the answer schema handed to Ollama
// as its response format, the system message and the user message with the
// project, the chosen existing items, narratives and documents, each cut to its
// share of a character budget.
import { riskLikelihoods } from "../../../../workspace/work-items/risk-likelihood";
import type { GeneratedWorkItemKind } from "./work-item-generation-parser";

export const generationCountMax = 5;

export interface GenerationScheduling {
  setStartDateToday: boolean;
  includeDueTargetDates: boolean;
  includeFollowUpDates: boolean;
  today: string;
}

// The count field's text as 1..5; anything unreadable gives 5.
export function readGenerationCount(text: string | number): number {
  const number = typeof text === "number" ? text : text.trim() === "" ? NaN : Number(text);
  if (!Number.isFinite(number)) return generationCountMax;
  return Math.min(generationCountMax, Math.max(1, Math.round(number)));
}

const nullable = (type: string) => ({ type: [type, "null"] });

export function generationAnswerSchema(kind: GeneratedWorkItemKind, scheduling: GenerationScheduling) {
  let item: Record<string, unknown>;
  if (kind === "risk") {
    item = {
      type: "object",
      additionalProperties: false,
      required: [
        "title",
        "riskDescription",
        "impactScore",
        "likelihood",
        "mitigation",
        "residualImpactScore",
        "residualLikelihood",
      ],
      properties: {
        title: { type: "string" },
        riskDescription: { type: "string" },
        impactScore: nullable("number"),
        likelihood: { type: "string", enum: [...riskLikelihoods] },
        mitigation: { type: "string" },
        residualImpactScore: nullable("number"),
        residualLikelihood: { type: "string", enum: [...riskLikelihoods] },
        evaluation: { type: "string" },
        owner: { type: "string" },
      },
    };
  } else {
    const required = ["title", "description", "priority"];
    const properties: Record<string, unknown> = {
      title: { type: "string" },
      description: { type: "string" },
      priority: { type: "string", enum: ["low", "medium", "high", "critical"] },
      owner: { type: "string" },
      effortPoints: nullable("number"),
      impactScore: nullable("number"),
    };
    if (scheduling.includeDueTargetDates) {
      required.push("dueDate");
      properties.dueDate = nullable("string");
      properties.targetDate = nullable("string");
    }
    if (scheduling.includeFollowUpDates) {
      required.push("followUpDate");
      properties.followUpDate = nullable("string");
    }
    item = { type: "object", additionalProperties: false, required, properties };
  }
  return {
    type: "object",
    additionalProperties: false,
    required: ["tasks"],
    properties: { tasks: { type: "array", minItems: 1, items: item } },
  };
}

export function generationSystemMessage(
  kind: GeneratedWorkItemKind,
  count: number,
  scheduling: GenerationScheduling,
): string {
  if (kind === "risk") {
    return [
      "You generate actionable project risk register entries.",
      `Return exactly ${count} risk objects in JSON with the shape {"tasks":[...]}.`,
      "Return JSON only. Do not include markdown, code fences, or commentary.",
      "Each risk must be specific, practical, and grounded in the supplied context.",
      "Avoid duplicating or lightly rewording risks that are already tracked.",
      "Use concise risk titles.",
      "riskDescription should describe the threat, trigger, and potential effect in 1 to 3 sentences.",
      "impactScore should be a whole number from 1 to 10 when present.",
      "likelihood and residualLikelihood must each be one of: rare, unlikely, possible, likely, extremely_likely.",
      "residualImpactScore should be a whole number from 1 to 10 when present.",
      "mitigation and evaluation should be practical and concise.",
      "Use an empty string for owner when no owner is obvious.",
    ].join("\n");
  }
  const { today } = scheduling;
  const lines = [
    "You generate actionable project-management tasks for a kanban board.",
    `Return exactly ${count} task objects in JSON with the shape {"tasks":[...]}.`,
    "Return JSON only. Do not include markdown, code fences, or commentary.",
    "Every task must be specific, execution-ready, and grounded in the supplied context.",
    "Avoid duplicating or lightly rewording tasks that are already tracked.",
    "Use concise outcome-oriented titles.",
    "Descriptions should explain the objective, relevant context, and expected result in 1 to 3 sentences.",
    "Use one of these priorities only: low, medium, high, critical.",
    "Use an empty string for owner when the context does not identify an owner.",
    "Use null for effortPoints or impactScore when you cannot estimate confidently.",
    "effortPoints should be a whole number from 1 to 13 when present.",
    "impactScore should be a whole number from 1 to 10 when present.",
  ];
  if (scheduling.includeDueTargetDates) {
    lines.push(
      "Include dueDate for every task as a YYYY-MM-DD string. Use targetDate as the same YYYY-MM-DD string unless the context clearly distinguishes due versus target.",
      `Do not choose dueDate or targetDate earlier than ${today}.`,
    );
  }
  if (scheduling.includeFollowUpDates) {
    lines.push(
      "Include followUpDate for every task as a YYYY-MM-DD string when follow-up timing is requested.",
      `Do not choose followUpDate earlier than ${today}.`,
    );
  }
  const anyDates = scheduling.includeDueTargetDates || scheduling.includeFollowUpDates;
  if (scheduling.setStartDateToday && anyDates) {
    lines.push(
      `The task start date will be set to ${today}; generated dueDate, targetDate, and followUpDate values must be on or after that date.`,
    );
  }
  if (!anyDates) lines.push("Do not include date fields in the returned task objects.");
  return lines.join("\n");
}

// Line endings tidied and the text trimmed; longer than `max` keeps its first
// max - 3 characters (trailing spaces removed) and "...".
export function cutText(text: string, max: number): string {
  if (max <= 0) return "";
  const tidy = text
    .replace(/\r/g, "")
    .replace(/[ \t]+\n/g, "\n")
    .replace(/\n{3,}/g, "\n\n")
    .trim();
  if (tidy.length <= max) return tidy;
  return `${tidy.slice(0, Math.max(0, max - 3)).replace(/[ \t]+$/, "")}...`;
}

export interface GenerationSources {
  project: { name: string; description: string };
  brief: string;
  existingItems: { title: string; description: string }[];
  narratives: { title: string; summary: string; narrative: string }[];
  documents: { name: string; summary: string; extractedText: string }[];
}

const sharedBudget = 12_000;

// Each excerpt takes at most `each` of what is left of the shared budget.
function budgeted<T>(items: T[], each: number, excerpt: (item: T) => string): string[] {
  let left = sharedBudget;
  return items.map((item) => {
    const cut = cutText(excerpt(item), Math.min(each, left));
    left -= cut.length;
    return cut;
  });
}

function existingBlock(kind: GeneratedWorkItemKind, items: GenerationSources["existingItems"]): string {
  const plural = kind === "risk" ? "risks" : "tasks";
  const heading = `[SELECTED EXISTING ${plural.toUpperCase()}]`;
  if (items.length === 0) return `${heading}\nNo existing ${plural} were selected.`;
  const entries = items.slice(0, 30).map((item, index) => {
    const context = item.description.trim() ? `\nContext: ${cutText(item.description, 220)}` : "";
    return `${index + 1}. ${item.title}${context}`;
  });
  return `${heading}\n${entries.join("\n\n")}`;
}

function narrativesBlock(narratives: GenerationSources["narratives"]): string {
  if (narratives.length === 0) return "[SELECTED PLANNING NARRATIVES]\n\nNo strategy narratives were selected.";
  const excerpts = budgeted(narratives, 2400, (n) => n.narrative);
  const entries = narratives.map((n, i) => {
    const lines = [`Narrative ${i + 1}: ${n.title}`];
    if (n.summary.trim()) lines.push(`Summary: ${cutText(n.summary, 260)}`);
    lines.push(`Excerpt: ${excerpts[i] || "(no narrative content available)"}`);
    return lines.join("\n");
  });
  return `[SELECTED PLANNING NARRATIVES]\n\n${entries.join("\n\n")}`;
}

function documentsBlock(documents: GenerationSources["documents"]): string {
  if (documents.length === 0) return "[SELECTED KNOWLEDGE DOCUMENTS]\n\nNo knowledge documents were selected.";
  const excerpts = budgeted(documents, 2200, (d) => d.extractedText);
  const entries = documents.map((d, i) =>
    [
      `Document ${i + 1}: ${d.name}`,
      `Summary: ${cutText(d.summary, 320)}`,
      `Excerpt: ${excerpts[i] || "(no extracted text available)"}`,
    ].join("\n"),
  );
  return `[SELECTED KNOWLEDGE DOCUMENTS]\n\n${entries.join("\n\n")}`;
}

export function generationUserMessage(
  kind: GeneratedWorkItemKind,
  count: number,
  scheduling: GenerationScheduling,
  sources: GenerationSources,
): string {
  const yesNo = (on: boolean) => (on ? "yes" : "no");
  const blocks = [
    kind === "risk"
      ? `Generate exactly ${count} new risks for this project's risk register.`
      : `Generate exactly ${count} new tasks for this project's kanban board.`,
    kind === "risk"
      ? "Prefer risks that are realistic, material, and mitigation-ready, based on selected strategy narratives and documents."
      : "Prefer tasks that move the plan into execution, sequence work logically, and reflect the selected strategy narratives and documents.",
  ];
  if (kind === "task") {
    const lines = [
      "[SCHEDULING OPTIONS]",
      `Today: ${scheduling.today || "(not provided)"}`,
      `Set start date as today: ${yesNo(scheduling.setStartDateToday)}`,
      `Set due/target dates: ${yesNo(scheduling.includeDueTargetDates)}`,
      `Add follow-up dates: ${yesNo(scheduling.includeFollowUpDates)}`,
    ];
    if (scheduling.includeDueTargetDates || scheduling.includeFollowUpDates) {
      lines.push(
        "Choose dates from the project brief and selected context. If no exact dates are supplied, infer practical dates from task sequencing and scope.",
      );
    }
    blocks.push(lines.join("\n"));
  }
  const description = sources.project.description.trim();
  blocks.push(
    `[GENERATION BRIEF]\n${sources.brief.trim()}`,
    ["[PROJECT]", `Name: ${sources.project.name}`, `Description: ${description || "(not provided)"}`].join("\n"),
    existingBlock(kind, sources.existingItems),
    narrativesBlock(sources.narratives),
    documentsBlock(sources.documents),
  );
  return blocks.join("\n\n");
}
