// Reads a model's answer to a work-item generation request. The answer is
// data from outside: it is only ever handed to JSON.parse, and every field is
// checked and normalised here before anything is stored or shown (as text).
import {
  isRiskLikelihood,
  riskLikelihoodPoints,
  type RiskLikelihood,
} from "../../../../workspace/work-items/risk-likelihood";

export type GeneratedWorkItemKind = "task" | "risk";
type RiskLikelihoodValue = RiskLikelihood;

export const generationPriorities = ["low", "medium", "high", "critical"] as const;
export type GenerationPriority = (typeof generationPriorities)[number];

export const noTaskListMessage = "The selected model did not return a task list.";
export const noUsableItemsMessage = "No usable tasks were returned by the selected model.";

export interface GenerationDateOptions {
  includeDueTargetDates: boolean;
  includeFollowUpDates: boolean;
  // The local date, "YYYY-MM-DD"; dates before it are dropped.
  today: string;
}

export interface GeneratedTaskItem {
  title: string;
  description: string;
  priority: GenerationPriority;
  owner: string;
  effortPoints: number | null;
  impactScore: number | null;
  dueDate: string | null;
  targetDate: string | null;
  followUpDate: string | null;
}

export interface GeneratedRiskItem extends GeneratedTaskItem {
  riskDescription: string;
  mitigation: string;
  evaluation: string;
  likelihood: RiskLikelihoodValue;
  residualImpactScore: number | null;
  residualLikelihood: RiskLikelihoodValue;
}

const reasoningBlocks = /<(reasoning|thinking|think)\b[^>]*>[\s\S]*?<\/\1\s*>\s*/gi;
const wholeFence = /^```(?:json)?[ \t]*\r?\n?([\s\S]*?)\r?\n?[ \t]*```$/i;
const calendarDay = /^(\d{4})-(\d{2})-(\d{2})$/;

// The JSON text inside an answer: reasoning blocks removed, a fence around the
// whole answer unwrapped, then the slice from the first "{" to the last "}".
export function generationJsonText(content: string): string {
  let text = content.replace(reasoningBlocks, "").trim();
  const fenced = wholeFence.exec(text);
  if (fenced) text = (fenced[1] ?? "").trim();
  const open = text.indexOf("{");
  const close = text.lastIndexOf("}");
  if (open >= 0 && close > open) text = text.slice(open, close + 1);
  return text;
}

function textOf(value: unknown): string {
  if (typeof value === "string") return value.trim();
  if (typeof value === "number" || typeof value === "boolean") return String(value);
  return "";
}

// A whole number in low..high, or null (absent, blank, unreadable or outside).
export function boundedScore(value: unknown, low: number, high: number): number | null {
  if (value === null || value === undefined || value === "") return null;
  if (typeof value !== "number" && typeof value !== "string") return null;
  const number = Math.round(Number(value));
  return Number.isFinite(number) && number >= low && number <= high ? number : null;
}

function validDate(value: unknown, today: string): string | null {
  if (typeof value !== "string") return null;
  const text = value.trim();
  const parts = calendarDay.exec(text);
  if (!parts) return null;
  const date = new Date(Date.UTC(Number(parts[1]), Number(parts[2]) - 1, Number(parts[3])));
  if (date.getUTCFullYear() !== Number(parts[1]) || date.getUTCMonth() !== Number(parts[2]) - 1) return null;
  if (date.getUTCDate() !== Number(parts[3])) return null;
  return text < today ? null : text;
}

export function readGeneratedLikelihood(value: unknown): RiskLikelihoodValue {
  const text = textOf(value).toLowerCase();
  if (text === "almost_certain") return "extremely_likely";
  return isRiskLikelihood(text) ? text : "possible";
}

function readPriority(value: unknown): GenerationPriority {
  const text = textOf(value).toLowerCase();
  return (generationPriorities as readonly string[]).includes(text) ? (text as GenerationPriority) : "medium";
}

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

export function normaliseTaskElement(element: unknown, dates: GenerationDateOptions): GeneratedTaskItem | null {
  if (!isObject(element)) return null;
  const title = textOf(element.title);
  if (title === "") return null;
  const due = validDate(element.dueDate, dates.today);
  const target = validDate(element.targetDate, dates.today);
  return {
    title,
    description: textOf(element.description),
    priority: readPriority(element.priority),
    owner: textOf(element.owner),
    effortPoints: boundedScore(element.effortPoints, 1, 13),
    impactScore: boundedScore(element.impactScore, 1, 10),
    dueDate: dates.includeDueTargetDates ? (due ?? target) : null,
    targetDate: dates.includeDueTargetDates ? (target ?? due) : null,
    followUpDate: dates.includeFollowUpDates ? validDate(element.followUpDate, dates.today) : null,
  };
}

export function normaliseRiskElement(element: unknown): GeneratedRiskItem | null {
  if (!isObject(element)) return null;
  const title = textOf(element.title) || textOf(element.riskName);
  if (title === "") return null;
  const description = textOf(element.riskDescription) || textOf(element.description);
  const likelihood = readGeneratedLikelihood(element.likelihood);
  return {
    title,
    description,
    priority: "medium",
    owner: textOf(element.owner),
    effortPoints: riskLikelihoodPoints[likelihood],
    impactScore: boundedScore(element.impactScore, 1, 10),
    dueDate: null,
    targetDate: null,
    followUpDate: null,
    riskDescription: description,
    mitigation: textOf(element.mitigation),
    evaluation: textOf(element.evaluation),
    likelihood,
    residualImpactScore: boundedScore(element.residualImpactScore, 1, 10),
    residualLikelihood: readGeneratedLikelihood(element.residualLikelihood),
  };
}

// Throws the JSON parser's own message for text that is not JSON, and the two
// sentences above for a missing list or a list without one usable item.
export function parseGeneratedWorkItems(
  content: string,
  kind: "risk",
  count: number,
  dates: GenerationDateOptions,
): GeneratedRiskItem[];
export function parseGeneratedWorkItems(
  content: string,
  kind: "task",
  count: number,
  dates: GenerationDateOptions,
): GeneratedTaskItem[];
export function parseGeneratedWorkItems(
  content: string,
  kind: GeneratedWorkItemKind,
  count: number,
  dates: GenerationDateOptions,
): GeneratedTaskItem[] | GeneratedRiskItem[];
export function parseGeneratedWorkItems(
  content: string,
  kind: GeneratedWorkItemKind,
  count: number,
  dates: GenerationDateOptions,
): GeneratedTaskItem[] {
  const parsed: unknown = JSON.parse(generationJsonText(content));
  const list = isObject(parsed) ? parsed.tasks : undefined;
  if (!Array.isArray(list)) throw new Error(noTaskListMessage);
  const items = list
    .map((element) => (kind === "risk" ? normaliseRiskElement(element) : normaliseTaskElement(element, dates)))
    .filter((item): item is GeneratedTaskItem => item !== null)
    .slice(0, Math.max(0, count));
  if (items.length === 0) throw new Error(noUsableItemsMessage);
  return items;
}
