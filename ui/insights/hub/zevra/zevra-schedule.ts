// The summary e-mail's stored preferences (which projects, the content
// options, the recipients and the recurring schedule), kept under one
// local-storage key, and the two calculations the schedule rests on: the
// recipients typed into the dialog, and the next send time of a cadence.
import { isPlainObject, readStoredJson, writeStoredJson } from "../../../data";

export const zevraScheduleKey = "tavorin-zevra-email-schedule";

export const objectiveOptions = [
  ["inform", "Inform"],
  ["drive_action", "Drive Action"],
  ["flag_risk", "Flag Risk"],
  ["weekly_summary", "Weekly Summary"],
  ["stakeholder_update", "Stakeholder Update"],
] as const;
export const audienceOptions = [
  ["internal_team", "Internal Team"],
  ["executive_leadership", "Executive Leadership"],
  ["external_stakeholders", "External Stakeholders"],
  ["clients", "Clients"],
] as const;
export const sectionOptions = [
  ["project_snapshot", "Project Snapshot"],
  ["progress_since_last", "Progress Since Last Update"],
  ["sustains_improves", "Sustains / Improves"],
  ["risks_watchlist", "Risks & Watchlist"],
  ["recommendations", "Recommendations"],
  ["quick_wins", "Quick Wins"],
  ["intel", "Intel"],
] as const;
export const intelScopeOptions = [
  ["relevant", "Relevant (top all-time)"],
  ["trending", "Trending (past year)"],
  ["emerging", "Emerging (recent)"],
] as const;
export const lengthOptions = [
  ["concise", "Concise (≤150 words)"],
  ["standard", "Standard (150–300 words)"],
  ["detailed", "Detailed (300–600 words)"],
] as const;
export const toneOptions = [
  ["professional", "Professional"],
  ["executive_brief", "Executive Brief"],
  ["casual", "Casual"],
  ["direct", "Direct"],
  ["critical", "Critical"],
] as const;
export const variationOptions = [
  ["none", "None (deterministic)"],
  ["subtle", "Subtle variation"],
  ["creative", "Creative variation"],
] as const;
export const outputFormatOptions = [
  ["bullets", "Bullets"],
  ["hybrid", "Hybrid"],
  ["paragraphs", "Paragraphs"],
] as const;
export const cadenceOptions = [
  ["daily", "Daily"],
  ["weekly", "Weekly"],
  ["biweekly", "Biweekly"],
] as const;

type ValueOf<T extends ReadonlyArray<readonly [string, string]>> = T[number][0];
export type ZevraObjective = ValueOf<typeof objectiveOptions>;
export type ZevraAudience = ValueOf<typeof audienceOptions>;
export type ZevraSection = ValueOf<typeof sectionOptions>;
export type ZevraIntelScope = ValueOf<typeof intelScopeOptions>;
export type ZevraLength = ValueOf<typeof lengthOptions>;
export type ZevraTone = ValueOf<typeof toneOptions>;
export type ZevraVariation = ValueOf<typeof variationOptions>;
export type ZevraOutputFormat = ValueOf<typeof outputFormatOptions>;
export type ZevraCadence = ValueOf<typeof cadenceOptions>;

export interface ZevraEmailOptions {
  objective: ZevraObjective;
  audience: ZevraAudience;
  sections: ZevraSection[];
  intelScope: ZevraIntelScope;
  length: ZevraLength;
  tone: ZevraTone;
  variation: ZevraVariation;
  outputFormat: ZevraOutputFormat;
  includeExecutiveSummary: boolean;
  highlightKeyInsights: boolean;
  allowEmojis: boolean;
}

// The window whose e-mail the hosted service has accepted to send: its time
// and the request id it was booked under. A repeat booking of the same window
// reuses the id, and reaching that time does not send the e-mail again.
export interface ZevraScheduledWindow {
  scheduleAt: string;
  requestId: string;
}

export interface ZevraEmailSchedule {
  selectedProjectIds: string[];
  options: ZevraEmailOptions;
  recipients: string[];
  cadence: ZevraCadence;
  sendTimeLocal: string;
  enabled: boolean;
  lastSentAt: string | null;
  nextSendAt: string | null;
  explicitProjectSelection: boolean;
  scheduledWindow: ZevraScheduledWindow | null;
}

const defaultSections: ZevraSection[] = [
  "project_snapshot",
  "progress_since_last",
  "risks_watchlist",
  "recommendations",
  "intel",
];

export const defaultZevraOptions: ZevraEmailOptions = {
  objective: "weekly_summary",
  audience: "internal_team",
  sections: defaultSections,
  intelScope: "trending",
  length: "standard",
  tone: "professional",
  variation: "subtle",
  outputFormat: "hybrid",
  includeExecutiveSummary: true,
  highlightKeyInsights: true,
  allowEmojis: false,
};

export const defaultZevraSchedule: ZevraEmailSchedule = {
  selectedProjectIds: [],
  options: defaultZevraOptions,
  recipients: [],
  cadence: "weekly",
  sendTimeLocal: "09:00",
  enabled: false,
  lastSentAt: null,
  nextSendAt: null,
  explicitProjectSelection: false,
  scheduledWindow: null,
};

const oneOf = <T extends string>(choices: ReadonlyArray<readonly [T, string]>, value: unknown, fallback: T): T =>
  choices.some(([choice]) => choice === value) ? (value as T) : fallback;
const flag = (value: unknown, fallback: boolean) => (typeof value === "boolean" ? value : fallback);
const texts = (value: unknown) =>
  Array.isArray(value) ? value.filter((entry): entry is string => typeof entry === "string") : [];
const trimmedOrNull = (value: unknown) => (typeof value === "string" && value.trim() ? value.trim() : null);

export const labelOf = (choices: ReadonlyArray<readonly [string, string]>, value: string) =>
  choices.find(([choice]) => choice === value)?.[1] ?? value;

export function normalizeZevraOptions(value: unknown): ZevraEmailOptions {
  const given = isPlainObject(value) ? value : {};
  const defaults = defaultZevraOptions;
  const sections = texts(given.sections).filter((entry): entry is ZevraSection =>
    sectionOptions.some(([id]) => id === entry),
  );
  return {
    objective: oneOf(objectiveOptions, given.objective, defaults.objective),
    audience: oneOf(audienceOptions, given.audience, defaults.audience),
    sections: sections.length ? [...new Set(sections)] : [...defaultSections],
    intelScope: oneOf(intelScopeOptions, given.intelScope, defaults.intelScope),
    length: oneOf(lengthOptions, given.length, defaults.length),
    tone: oneOf(toneOptions, given.tone, defaults.tone),
    variation: oneOf(variationOptions, given.variation, defaults.variation),
    outputFormat: oneOf(outputFormatOptions, given.outputFormat, defaults.outputFormat),
    includeExecutiveSummary: flag(given.includeExecutiveSummary, defaults.includeExecutiveSummary),
    highlightKeyInsights: flag(given.highlightKeyInsights, defaults.highlightKeyInsights),
    allowEmojis: flag(given.allowEmojis, defaults.allowEmojis),
  };
}

function normalizeWindow(value: unknown): ZevraScheduledWindow | null {
  if (!isPlainObject(value)) return null;
  const scheduleAt = trimmedOrNull(value.scheduleAt);
  const requestId = trimmedOrNull(value.requestId);
  return scheduleAt && requestId ? { scheduleAt, requestId } : null;
}

export function normalizeZevraSchedule(value: unknown): ZevraEmailSchedule {
  const given = isPlainObject(value) ? value : {};
  return {
    selectedProjectIds: texts(given.selectedProjectIds),
    options: normalizeZevraOptions(given.options),
    recipients: texts(given.recipients),
    cadence: given.cadence === "daily" || given.cadence === "biweekly" ? given.cadence : "weekly",
    sendTimeLocal: trimmedOrNull(given.sendTimeLocal) ?? "09:00",
    enabled: given.enabled === true,
    lastSentAt: trimmedOrNull(given.lastSentAt),
    nextSendAt: trimmedOrNull(given.nextSendAt),
    explicitProjectSelection: given.explicitProjectSelection === true,
    scheduledWindow: normalizeWindow(given.scheduledWindow),
  };
}

export const loadZevraSchedule = (): ZevraEmailSchedule => normalizeZevraSchedule(readStoredJson(zevraScheduleKey));

// Saving always stores the whole record, normalised.
export function saveZevraSchedule(record: ZevraEmailSchedule): ZevraEmailSchedule {
  const normalized = normalizeZevraSchedule(record);
  writeStoredJson(zevraScheduleKey, normalized);
  return normalized;
}

export const recipientLimit = 10;

// Split at commas, semicolons and line breaks; the first spelling of an
// address that differs only in case stays.
export function parseRecipients(text: string): string[] {
  const seen = new Set<string>();
  const result: string[] = [];
  for (const part of text.split(/[,;\r\n]+/)) {
    const address = part.trim();
    if (!address || seen.has(address.toLowerCase())) continue;
    seen.add(address.toLowerCase());
    result.push(address);
    if (result.length === recipientLimit) break;
  }
  return result;
}

// The stored ids that still name a project, else every project.
export function effectiveProjectIds(
  record: Pick<ZevraEmailSchedule, "selectedProjectIds">,
  projectIds: readonly string[],
): string[] {
  const existing = new Set(projectIds);
  const kept = record.selectedProjectIds.filter((id) => existing.has(id));
  return kept.length ? kept : [...projectIds];
}

// A record without an explicit choice follows the project list; an explicit
// one keeps its chosen projects that still exist.
export function withCurrentSelection(record: ZevraEmailSchedule, projectIds: readonly string[]): ZevraEmailSchedule {
  const existing = new Set(projectIds);
  const selectedProjectIds = record.explicitProjectSelection
    ? record.selectedProjectIds.filter((id) => existing.has(id))
    : [...projectIds];
  return { ...record, selectedProjectIds };
}

const dayCounts: Record<ZevraCadence, number> = { daily: 1, weekly: 7, biweekly: 14 };

const addDays = (date: Date, days: number) => {
  const next = new Date(date);
  next.setDate(next.getDate() + days);
  return next;
};

// The first time of day `sendTimeLocal` (local "HH:MM", 09:00 when unreadable)
// later than `from` on a day the cadence allows: any day for daily; the
// weekday of `from`, or Monday, for weekly; only the weekday of `from` for
// biweekly.
export function nextSendTime(cadence: ZevraCadence, sendTimeLocal: string, from: Date): Date {
  const [hourText, minuteText] = sendTimeLocal.split(":");
  const hour = Number(hourText);
  const minute = Number(minuteText);
  const usable = hourText?.trim() && minuteText?.trim() && Number.isInteger(hour) && Number.isInteger(minute);
  const weekday = from.getDay();
  const allowed = (date: Date) =>
    cadence === "daily" || date.getDay() === weekday || (cadence === "weekly" && date.getDay() === 1);
  let candidate = new Date(
    from.getFullYear(),
    from.getMonth(),
    from.getDate(),
    usable ? hour : 9,
    usable ? minute : 0,
    0,
    0,
  );
  if (candidate.getTime() <= from.getTime()) candidate = addDays(candidate, 1);
  while (candidate.getTime() <= from.getTime() || !allowed(candidate)) candidate = addDays(candidate, 1);
  return candidate;
}

// The next time after a send at `sentAt`: counted from one cadence later.
export const nextSendTimeAfterSend = (cadence: ZevraCadence, sendTimeLocal: string, sentAt: Date) =>
  nextSendTime(cadence, sendTimeLocal, addDays(sentAt, dayCounts[cadence]));

// The window after `windowAt`, whose e-mail the service sent: the same time
// one cadence later. `from` is moved back a moment so that time itself counts
// as later than it; a window that has also passed gives the next one from now.
export function windowAfter(cadence: ZevraCadence, sendTimeLocal: string, windowAt: Date, now: Date): Date {
  const following = nextSendTime(
    cadence,
    sendTimeLocal,
    new Date(addDays(windowAt, dayCounts[cadence]).getTime() - 1000),
  );
  return following.getTime() > now.getTime() ? following : nextSendTime(cadence, sendTimeLocal, now);
}
