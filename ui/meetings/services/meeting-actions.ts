// Suggested tasks and risks of a meeting: the request sent to the model, the
// lenient reading of its reply (JSON lists, bullet and numbered lines,
// semicolon lists, placeholders such as "none", and "Tasks:" / "Risks:"
// sections of a reply that is not JSON), and the review of each suggestion.
import type { AssistantMessage } from "../../ai";
import { isPlainObject } from "../../data";
import { passMessages } from "./model-reply";
import { cleanReplyText, readReplyJson } from "./reply-json";

export type SuggestionKind = "task" | "risk";
export type SuggestionStatus = "draft" | "accepted" | "discarded";

export interface MeetingActionSuggestion {
  id: string;
  kind: SuggestionKind;
  text: string;
  draftText: string;
  status: SuggestionStatus;
  isEditing: boolean;
  // The project task or risk an accepted suggestion became.
  workItemId?: string;
}

const systemPrompt =
  "You extract project work items from meeting material. Review both the structured summary and the AI-refined transcript " +
  "so you do not miss tasks or risks that were mentioned in one but not the other. Return valid JSON only, with no markdown " +
  'fences and no commentary, in exactly this shape: { "tasks": string[], "risks": string[] }. Each array item must be a ' +
  "plain string. Use [] when no applicable tasks or risks are supported by the source material. Do not invent work items " +
  "that are not grounded in the summary or transcript.";

export function actionsMessages(sections: unknown, transcript: string): AssistantMessage[] {
  const user = [
    "Generate project tasks and risks from the meeting material below.",
    "Guidance:",
    "- Review both the structured summary and the AI-refined transcript before deciding what to include.",
    "- Tasks: only include concrete next steps, follow-ups, owners, commitments, or deliverables actually supported by the meeting material.",
    "- Risks: only include explicit blockers, dependencies, concerns, or watch-outs actually supported by the meeting material.",
    "- Keep each item concise and actionable.",
    "- If there are no applicable tasks or risks, return an empty array for that key.",
    "",
    "Structured summary JSON:",
    JSON.stringify(sections, null, 2),
    "",
    "AI-refined transcript:",
    "---",
    transcript,
    "---",
  ].join("\n");
  return passMessages("meeting-notes-actions", systemPrompt, user);
}

const placeholders = new Set([
  "",
  "n/a",
  "na",
  "none",
  "none identified",
  "no risks",
  "no tasks",
  "not applicable",
  "not applicable.",
  "no action items",
  "no action items identified",
  "no applicable risks",
  "no applicable tasks",
]);
const isPlaceholder = (item: string) => placeholders.has(item.trim().toLowerCase());

function cleanLine(line: string): string {
  return line
    .trim()
    .replace(/^[-*•]\s+/, "")
    .replace(/^\d+[.)]\s+/, "")
    .replace(/^"+|"+$/g, "")
    .trim();
}

function stringItems(value: string): string[] {
  const lines = cleanReplyText(value)
    .split(/\r?\n/)
    .map(cleanLine)
    .filter((line) => line !== "");
  const only = lines.length === 1 ? (lines[0] ?? "") : "";
  const pieces = only.includes(";") ? only.split(";").map(cleanLine) : lines;
  return [...new Set(pieces.filter((piece) => !isPlaceholder(piece)))];
}

const objectTextFields = ["text", "title", "item", "description", "task", "risk", "action", "name"];

export function itemList(value: unknown): string[] {
  if (Array.isArray(value)) return value.flatMap(itemList);
  if (typeof value === "string") return stringItems(value);
  if (typeof value === "number" || typeof value === "boolean")
    return isPlaceholder(String(value)) ? [] : [String(value)];
  if (isPlainObject(value)) {
    const field = objectTextFields.find((key) => value[key] !== undefined && value[key] !== null);
    return field ? itemList(value[field]) : [];
  }
  return [];
}

const taskKeys = ["tasks", "actionItems", "nextSteps"];
const riskKeys = ["risks", "blockers", "watchouts"];

function firstList(source: Record<string, unknown>, keys: readonly string[]): string[] {
  for (const key of keys) {
    const items = itemList(source[key]);
    if (items.length > 0) return items;
  }
  return [];
}

// The items of a "Tasks:" or "Risks:" section of prose, up to the other
// section's heading line. A heading is the word at the start of a line or
// followed by a colon, so a sentence such as "no tasks were found" is none.
function section(text: string, word: "task" | "risk", other: "task" | "risk"): string[] {
  const heading = new RegExp(`(?:^|\\n)[ \\t]*${word}s?\\b[ \\t]*:?|\\b${word}s?[ \\t]*:`, "i").exec(text);
  if (!heading) return [];
  const rest = text.slice(heading.index + heading[0].length);
  const end = new RegExp(`\\n[ \\t]*${other}s?[ \\t]*:`, "i").exec(rest);
  return itemList(end ? rest.slice(0, end.index) : rest);
}

export interface ActionLists {
  tasks: string[];
  risks: string[];
}

export function readActionsReply(reply: string): ActionLists {
  const parsed = readReplyJson(reply);
  if (isPlainObject(parsed)) {
    const lists = { tasks: firstList(parsed, taskKeys), risks: firstList(parsed, riskKeys) };
    // A JSON answer with its lists, even empty ones, is taken as it is.
    if (lists.tasks.length > 0 || lists.risks.length > 0 || [...taskKeys, ...riskKeys].some((key) => key in parsed))
      return lists;
  }
  const text = cleanReplyText(reply);
  return { tasks: section(text, "task", "risk"), risks: section(text, "risk", "task") };
}

export function suggestionsOf(
  lists: ActionLists,
  newId: () => string = () => crypto.randomUUID(),
): MeetingActionSuggestion[] {
  const make =
    (kind: SuggestionKind) =>
    (text: string, index: number): MeetingActionSuggestion => ({
      id: `${kind}-${newId()}-${index}`,
      kind,
      text,
      draftText: text,
      status: "draft",
      isEditing: false,
    });
  return [...lists.tasks.map(make("task")), ...lists.risks.map(make("risk"))];
}

// The stored suggestions, well-formed ones only, never left in editing.
export function storedSuggestions(stored: readonly unknown[] | null | undefined): MeetingActionSuggestion[] {
  const suggestions: MeetingActionSuggestion[] = [];
  for (const entry of stored ?? []) {
    if (!isPlainObject(entry) || typeof entry.id !== "string" || typeof entry.text !== "string") continue;
    if (entry.kind !== "task" && entry.kind !== "risk") continue;
    const status: SuggestionStatus =
      entry.status === "accepted" || entry.status === "discarded" ? entry.status : "draft";
    suggestions.push({
      id: entry.id,
      kind: entry.kind,
      text: entry.text,
      draftText: typeof entry.draftText === "string" ? entry.draftText : entry.text,
      status,
      isEditing: false,
      ...(typeof entry.workItemId === "string" ? { workItemId: entry.workItemId } : {}),
    });
  }
  return suggestions;
}

const replace = (
  items: readonly MeetingActionSuggestion[],
  id: string,
  change: (item: MeetingActionSuggestion) => MeetingActionSuggestion,
) => items.map((item) => (item.id === id ? change(item) : item));

export const acceptSuggestion = (items: readonly MeetingActionSuggestion[], id: string, workItemId: string) =>
  replace(items, id, (item) => ({ ...item, status: "accepted", isEditing: false, workItemId }));

export const discardSuggestion = (items: readonly MeetingActionSuggestion[], id: string) =>
  replace(items, id, (item) => ({ ...item, status: "discarded", isEditing: false }));

// A blank draft keeps the text it had.
export const saveSuggestionEdit = (items: readonly MeetingActionSuggestion[], id: string, draft: string) =>
  replace(items, id, (item) => {
    const text = draft.trim() || item.text;
    return { ...item, text, draftText: text, isEditing: false };
  });

export const itemCount = (count: number) => `${count} ${count === 1 ? "item" : "items"}`;

const columnTexts: Record<SuggestionKind, { before: string; discarded: string; none: string }> = {
  task: {
    before: "Summary-driven tasks will appear here once action generation is available.",
    discarded: "All generated task items have been discarded.",
    none: "No applicable task items were identified from this summary.",
  },
  risk: {
    before: "Summary-derived risk items will appear here after action generation.",
    discarded: "All generated risk items have been discarded.",
    none: "No applicable risk items were identified from this summary.",
  },
};

// What an empty column says, or null when it lists something.
export function emptyColumnText(
  kind: SuggestionKind,
  items: readonly MeetingActionSuggestion[],
  generated: boolean,
): string | null {
  const ofKind = items.filter((item) => item.kind === kind);
  if (ofKind.some((item) => item.status !== "discarded")) return null;
  if (!generated) return columnTexts[kind].before;
  return ofKind.length > 0 ? columnTexts[kind].discarded : columnTexts[kind].none;
}
