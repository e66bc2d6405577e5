// Zevra's status, search and e-mail credits and session history, read from the
// general usage answer in its strict form or in any looser shape.
import {
  first,
  leftOf,
  readBoolean,
  readList,
  readNumber,
  readObject,
  readText,
  serviceStatusWord,
  sessionStatusWord,
  type JsonObject,
  type ServiceStatusWord,
  type SessionStatusWord,
} from "./usage-values";

export interface ZevraStatus {
  status: ServiceStatusWord;
  serviceEnabled: boolean;
  message: string;
}

export interface ZevraUsage {
  searchCreditsLimit: number | null;
  searchCreditsRemaining: number | null;
  searchCreditsUsed: number;
  emailSendsLimit: number | null;
  emailSendsRemaining: number | null;
  emailSendsUsed: number;
  usageWindowLabel: string;
  renewsAtLabel: string;
  sessionsSucceeded: number;
  sessionsFailed: number;
  lastActivityLabel: string;
}

export type ZevraSessionKind = "web_search" | "email" | "unknown";

export interface ZevraSession {
  id: string;
  kind: ZevraSessionKind;
  status: SessionStatusWord;
  query?: string;
  subject?: string;
  requestedAt: string;
  message: string;
}

export const defaultZevraStatus: ZevraStatus = {
  status: "not_configured",
  serviceEnabled: false,
  message: "Zevra status has not been loaded yet.",
};

export const defaultZevraUsage: ZevraUsage = {
  searchCreditsLimit: null,
  searchCreditsRemaining: null,
  searchCreditsUsed: 0,
  emailSendsLimit: null,
  emailSendsRemaining: null,
  emailSendsUsed: 0,
  usageWindowLabel: "Not applicable",
  renewsAtLabel: "Not applicable",
  sessionsSucceeded: 0,
  sessionsFailed: 0,
  lastActivityLabel: "None yet this period",
};

const usageKeys = ["searchCredits", "reminderEmails", "tolvanMinutes", "marluxRequests"] as const;
const allNumbers = (o: JsonObject | undefined) => !!o && usageKeys.every((key) => typeof o[key] === "number");

// The general usage answer exactly as the service documents it: under
// `usage` what is left of each allowance, under `limits` the allowance.
export function strictUsageSnapshot(answer: unknown): { usage: JsonObject; limits: JsonObject } | undefined {
  const a = readObject(answer);
  const usage = readObject(a?.usage);
  const limits = readObject(a?.limits);
  if (!a || typeof a.subject !== "string" || !allNumbers(usage) || !allNumbers(limits)) return undefined;
  if (a.channels !== undefined && !readObject(a.channels)) return undefined;
  if (a.recentEvents !== undefined && !readList(a.recentEvents)?.every((e) => readObject(e))) return undefined;
  return { usage: usage!, limits: limits! };
}

export function readZevraStatus(answer: unknown): ZevraStatus {
  if (strictUsageSnapshot(answer))
    return { status: "active", serviceEnabled: true, message: "Zevra is available for this account." };
  const a = readObject(answer);
  if (!a) return defaultZevraStatus;
  const n: JsonObject = first(readObject(a.usage), readObject(a.zevra)) ?? a;
  const z: JsonObject = readObject(a.zevra) ?? n;
  const word = serviceStatusWord(first(readText(a.status), readText(z.status), readText(n.status)));
  const enabled =
    first(
      readBoolean(a.serviceEnabled),
      readBoolean(z.serviceEnabled),
      readBoolean(n.serviceEnabled),
      readBoolean(a.zevraEnabled),
    ) ?? word === "active";
  return {
    status: enabled && word === "not_configured" ? "active" : word,
    serviceEnabled: enabled,
    message:
      first(readText(a.message), readText(z.message), readText(n.message)) ??
      (enabled ? "Zevra is available for this account." : "Zevra is not active for this account."),
  };
}

export function readZevraUsage(answer: unknown): ZevraUsage {
  const strict = strictUsageSnapshot(answer);
  if (strict) {
    const searchLimit = strict.limits.searchCredits as number;
    const searchLeft = strict.usage.searchCredits as number;
    const emailLimit = strict.limits.reminderEmails as number;
    const emailLeft = strict.usage.reminderEmails as number;
    return {
      ...defaultZevraUsage,
      searchCreditsLimit: searchLimit,
      searchCreditsRemaining: searchLeft,
      searchCreditsUsed: leftOf(searchLimit, searchLeft),
      emailSendsLimit: emailLimit,
      emailSendsRemaining: emailLeft,
      emailSendsUsed: leftOf(emailLimit, emailLeft),
      usageWindowLabel: "Billing period",
    };
  }
  const a = readObject(answer);
  if (!a) return defaultZevraUsage;
  const r: JsonObject = readObject(a.usage) ?? a;
  const z: JsonObject = first(readObject(a.zevra), readObject(r.zevra)) ?? {};
  const limits: JsonObject = first(readObject(r.limits), readObject(z.limits), readObject(a.limits)) ?? {};
  const n = (...values: unknown[]) => first(...values.map(readNumber));
  const t = (...values: unknown[]) => first(...values.map(readText));
  const searchLimit =
    n(z.searchCreditsLimit, r.searchCreditsLimit, limits.searchCredits, limits.searchCreditsLimit) ?? null;
  const searchUsed = n(z.searchCreditsUsed, r.searchCreditsUsed, r.searchUsed) ?? 0;
  const emailLimit = n(z.emailSendsLimit, r.emailSendsLimit, limits.emailSends, limits.emailSendsLimit) ?? null;
  const emailUsed = n(z.emailSendsUsed, r.emailSendsUsed) ?? 0;
  return {
    searchCreditsLimit: searchLimit,
    searchCreditsUsed: searchUsed,
    searchCreditsRemaining:
      n(z.searchCreditsRemaining, r.searchCreditsRemaining) ??
      (searchLimit === null ? null : leftOf(searchLimit, searchUsed)),
    emailSendsLimit: emailLimit,
    emailSendsUsed: emailUsed,
    emailSendsRemaining:
      n(z.emailSendsRemaining, r.emailSendsRemaining) ?? (emailLimit === null ? null : leftOf(emailLimit, emailUsed)),
    usageWindowLabel: t(r.usageWindowLabel, z.usageWindowLabel) ?? "Billing period",
    renewsAtLabel: t(r.planRenewsOn, z.planRenewsOn, r.renewsAt) ?? "Not applicable",
    sessionsSucceeded: n(r.sessionsSucceeded, z.sessionsSucceeded) ?? 0,
    sessionsFailed: n(r.sessionsFailed, z.sessionsFailed) ?? 0,
    lastActivityLabel: t(r.lastActivity, z.lastActivity) ?? "None yet this period",
  };
}

function sessionKind(value: string | undefined): ZevraSessionKind {
  const kind = value?.toLowerCase() ?? "";
  if (kind.includes("email") || kind.includes("mail") || kind === "send") return "email";
  if (kind.includes("search") || kind.includes("web") || kind.includes("zevra")) return "web_search";
  return "unknown";
}

function defaultMessage(kind: ZevraSessionKind, status: SessionStatusWord): string {
  if (kind === "email") return `Email ${status === "success" ? "sent" : status}`;
  if (kind === "web_search") return `Web search ${status === "success" ? "completed" : status}`;
  return "Zevra session";
}

export function readZevraSessions(answer: unknown, now: () => Date = () => new Date()): ZevraSession[] {
  const a = readObject(answer);
  if (!a) return [];
  const n: JsonObject = readObject(a.usage) ?? a;
  const z: JsonObject = readObject(a.zevra) ?? n;
  const list =
    first(readList(z.sessions), readList(n.sessions), readList(a.sessions), readList(z.recentSessions)) ?? [];
  const sessions = list.flatMap((entry): ZevraSession[] => {
    const s = readObject(entry);
    if (!s) return [];
    const kind = sessionKind(first(readText(s.kind), readText(s.type), readText(s.sessionType)));
    const status = sessionStatusWord(first(readText(s.status), readText(s.state)));
    const query = first(readText(s.query), readText(s.searchQuery));
    const subject = readText(s.subject);
    return [
      {
        id: first(readText(s.id), readText(s.requestId)) ?? crypto.randomUUID(),
        kind,
        status,
        ...(query ? { query } : {}),
        ...(subject ? { subject } : {}),
        requestedAt:
          first(readText(s.requestedAt), readText(s.createdAt), readText(s.timestamp)) ?? now().toISOString(),
        message: first(readText(s.message), readText(s.summary)) ?? defaultMessage(kind, status),
      },
    ];
  });
  return sessions.sort((x, y) => y.requestedAt.localeCompare(x.requestedAt));
}

export type ZevraSessionFilter = "all" | "web_search" | "emails";

export function filterZevraSessions(
  sessions: readonly ZevraSession[],
  filter: ZevraSessionFilter | string,
): ZevraSession[] {
  if (filter === "all") return [...sessions];
  if (filter === "web_search") return sessions.filter((s) => s.kind === "web_search");
  return sessions.filter((s) => s.kind === "email");
}

// A credits bar: filled by used / limit when the limit is above 0, at 0.35
// when something was used against no limit, else empty.
export function zevraCreditBar(
  limit: number | null,
  remaining: number | null,
  used: number,
): { fill: number; text: string } {
  const fill = limit !== null && limit > 0 ? Math.min(1, Math.max(0, used / limit)) : used > 0 ? 0.35 : 0;
  const text = limit !== null ? `${remaining ?? leftOf(limit, used)} of ${limit} remaining` : `${used} used`;
  return { fill, text };
}

// The header's "Search credits" fact.
export const zevraSearchCreditsFact = (usage: ZevraUsage) =>
  usage.searchCreditsLimit !== null
    ? `${usage.searchCreditsRemaining ?? leftOf(usage.searchCreditsLimit, usage.searchCreditsUsed)} left`
    : `${usage.searchCreditsUsed} used`;
