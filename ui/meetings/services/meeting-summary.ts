// The meeting summary in six sections: the request sent to the model and the
// reading of its reply, which accepts the usual aliases of each key and keeps a
// reply of plain prose as the executive summary.
import type { AssistantMessage } from "../../ai";
import { isPlainObject } from "../../data";
import { passMessages } from "./model-reply";
import { readReplyJson } from "./reply-json";

export const summarySectionKeys = [
  "executiveSummary",
  "attendees",
  "purposeDecision",
  "risks",
  "openQuestions",
  "wayForward",
] as const;
export type SummarySectionKey = (typeof summarySectionKeys)[number];
export type MeetingSummarySections = Record<SummarySectionKey, string>;

export const notApplicable = "Not applicable.";

export const summaryCards: readonly { key: SummarySectionKey; label: string; hint: string }[] = [
  {
    key: "executiveSummary",
    label: "Executive Summary",
    hint: "Condense the meeting into a decision-ready synopsis for leaders and stakeholders.",
  },
  { key: "attendees", label: "Attendees", hint: "List the people or roles who participated in the meeting." },
  {
    key: "purposeDecision",
    label: "Purpose / Decision Made",
    hint: "Capture why the meeting happened and what decision, if any, was made.",
  },
  {
    key: "risks",
    label: "Risks",
    hint: "Call out the execution risks, blockers, or watch-outs surfaced in the discussion.",
  },
  {
    key: "openQuestions",
    label: "Open / Unanswered Questions",
    hint: "Track open questions that still need answers after the meeting.",
  },
  {
    key: "wayForward",
    label: "Way Forward / Action Items",
    hint: "Turn the meeting into concrete next steps, ownership, and timing.",
  },
];

const systemPrompt =
  "You convert meeting transcripts into structured meeting summaries. Return valid JSON only, with no markdown fences and no commentary. " +
  "Use exactly these keys: executiveSummary, attendees, purposeDecision, risks, openQuestions, wayForward. " +
  "Each value must be a plain string written as clean natural prose, not nested JSON. " +
  'If a section is genuinely not relevant or not supported by the transcript, set it to "Not applicable."';

export function summaryMessages(transcript: string): AssistantMessage[] {
  const user = [
    "Create a structured meeting summary from this transcript.",
    "Guidance:",
    "- Executive summary: 2-4 concise sentences in plain English.",
    "- Attendees: list names or roles mentioned.",
    "- Purpose / decision made: explain why the meeting happened and any decision reached.",
    '- Risks: only include actual blockers or risks; otherwise use "Not applicable."',
    '- Open questions: only include unresolved questions; otherwise use "Not applicable."',
    '- Way forward: include next steps only if they were discussed; otherwise use "Not applicable."',
    "",
    "Transcript:",
    "---",
    transcript,
    "---",
  ].join("\n");
  return passMessages("meeting-notes-summary", systemPrompt, user);
}

function sectionText(value: unknown): string {
  if (typeof value === "string") return value.trim();
  if (Array.isArray(value))
    return value
      .map(sectionText)
      .filter((text) => text !== "")
      .join("\n");
  if (typeof value === "number" || typeof value === "boolean") return String(value);
  if (value !== null && typeof value === "object") return JSON.stringify(value, null, 2);
  return "";
}

const firstText = (source: Record<string, unknown>, ...keys: string[]) => {
  for (const key of keys) {
    const text = sectionText(source[key]);
    if (text) return text;
  }
  return "";
};

const orNotApplicable = (text: string) => text || notApplicable;

function looksLikeJson(text: string): boolean {
  const lower = text.trim().toLowerCase();
  return (
    lower.startsWith("{") ||
    lower.startsWith("[") ||
    lower.startsWith("json") ||
    ['"executivesummary"', '"attendees"', '"wayforward"'].some((key) => lower.includes(key))
  );
}

export function emptySections(): MeetingSummarySections {
  return Object.fromEntries(summarySectionKeys.map((key) => [key, notApplicable])) as MeetingSummarySections;
}

export function readSummaryReply(reply: string): MeetingSummarySections {
  const parsed = readReplyJson(reply);
  if (parsed === undefined || parsed === null) {
    const prose = reply.trim();
    return { ...emptySections(), executiveSummary: prose && !looksLikeJson(prose) ? prose : notApplicable };
  }
  const source: Record<string, unknown> = isPlainObject(parsed) ? parsed : {};
  const purposeDecision =
    firstText(source, "purposeDecision") ||
    [sectionText(source.purpose), sectionText(source.decision)].filter((text) => text !== "").join("\n");
  return {
    executiveSummary: orNotApplicable(firstText(source, "executiveSummary", "summary")),
    attendees: orNotApplicable(firstText(source, "attendees", "participants")),
    purposeDecision: orNotApplicable(purposeDecision),
    risks: orNotApplicable(firstText(source, "risks")),
    openQuestions: orNotApplicable(firstText(source, "openQuestions", "questions")),
    wayForward: orNotApplicable(firstText(source, "wayForward", "nextSteps", "actionItems")),
  };
}

// The stored sections as the cards read them; a missing or odd value is empty.
export function storedSections(stored: unknown): Partial<MeetingSummarySections> {
  if (!isPlainObject(stored)) return {};
  const sections: Partial<MeetingSummarySections> = {};
  for (const key of summarySectionKeys) if (typeof stored[key] === "string") sections[key] = stored[key];
  return sections;
}

export function hasSummarySections(stored: unknown): boolean {
  return isPlainObject(stored) && Object.keys(stored).length > 0;
}

// What one card shows: the text once a summary exists ("Not applicable." for an
// empty one), the hint before.
export function cardText(
  card: { key: SummarySectionKey; hint: string },
  sections: Partial<MeetingSummarySections>,
  generated: boolean,
): string {
  if (!generated) return card.hint;
  return sections[card.key]?.trim() || notApplicable;
}
