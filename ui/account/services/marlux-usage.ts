// Marlux Engine's status, usage, sessions and model count as the account page
// shows them, read from whatever shape the hosted service answers.
import {
  first,
  leftOf,
  randomId,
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

export interface MarluxStatus {
  status: ServiceStatusWord;
  serviceEnabled: boolean;
  message: string;
  fallbackEnabled?: boolean;
}

export interface MarluxUsage {
  requestsRemaining: number | null;
  requestsLimit: number | null;
  requestsUsed: number;
  requestsToday: number;
  requestsMonth: number;
  inputTokens24h: number;
  outputTokens24h: number;
  estimatedSpendToday: number;
  latencyMs24h: number;
  errorRate24h: number;
  usageWindowLabel: string;
  lastActivityLabel: string;
}

export interface MarluxSession {
  id: string;
  status: SessionStatusWord;
  provider?: string;
  model?: string;
  requestedAt: string;
  message: string;
}

export const defaultMarluxStatus: MarluxStatus = {
  status: "not_configured",
  serviceEnabled: false,
  message: "Marlux Engine status has not been loaded yet.",
};

export const defaultMarluxUsage: MarluxUsage = {
  requestsRemaining: null,
  requestsLimit: null,
  requestsUsed: 0,
  requestsToday: 0,
  requestsMonth: 0,
  inputTokens24h: 0,
  outputTokens24h: 0,
  estimatedSpendToday: 0,
  latencyMs24h: 0,
  errorRate24h: 0,
  usageWindowLabel: "Calendar month (UTC)",
  lastActivityLabel: "None yet",
};

export function readMarluxStatus(answer: unknown): MarluxStatus {
  const a = readObject(answer);
  if (!a) return defaultMarluxStatus;
  const word = serviceStatusWord(first(readText(a.status), readText(a.state)));
  const enabled =
    first(readBoolean(a.serviceEnabled), readBoolean(a.enabled), readBoolean(a.active)) ?? word === "active";
  const fallbackEnabled = first(readBoolean(a.fallbackEnabled), readBoolean(a.fallback));
  return {
    status: enabled && word === "not_configured" ? "active" : word,
    serviceEnabled: enabled,
    message:
      readText(a.message) ??
      (enabled ? "Marlux Engine is available for this account." : "Marlux Engine is not active for this account."),
    ...(fallbackEnabled === undefined ? {} : { fallbackEnabled }),
  };
}

export function readMarluxUsage(answer: unknown): MarluxUsage {
  const a = readObject(answer);
  if (!a) return defaultMarluxUsage;
  const u: JsonObject = readObject(a.usage) ?? a;
  const limits: JsonObject = first(readObject(u.limits), readObject(a.limits)) ?? {};
  const n = (...values: unknown[]) => first(...values.map(readNumber));
  const t = (...values: unknown[]) => first(...values.map(readText));
  const requestsLimit = n(u.requestsLimit, u.requestLimit, limits.requests, limits.marluxRequests) ?? null;
  const requestsUsed = n(u.requestsUsed, u.usedRequests, u.marluxRequests, a.requestsUsed) ?? 0;
  return {
    requestsLimit,
    requestsUsed,
    requestsRemaining:
      n(u.requestsRemaining, a.requestsRemaining) ??
      (requestsLimit === null ? null : leftOf(requestsLimit, requestsUsed)),
    requestsToday: n(u.requestsToday, u.requests24h, a.requestsToday) ?? 0,
    requestsMonth: n(u.requestsMonth, u.monthRequests) ?? requestsUsed,
    inputTokens24h: n(u.inputTokens24h, u.promptTokens24h, a.inputTokens24h) ?? 0,
    outputTokens24h: n(u.outputTokens24h, u.completionTokens24h, a.outputTokens24h) ?? 0,
    estimatedSpendToday: n(u.estimatedSpendToday, u.spendToday, a.estimatedSpendToday) ?? 0,
    latencyMs24h: n(u.latencyMs24h, u.averageLatencyMs, a.latencyMs24h) ?? 0,
    errorRate24h: n(u.errorRate24h, u.errorRate, a.errorRate24h) ?? 0,
    usageWindowLabel: t(u.usageWindowLabel, u.windowLabel, a.usageWindowLabel) ?? "Calendar month (UTC)",
    lastActivityLabel: t(u.lastActivityLabel, u.lastActivity, a.lastActivityLabel) ?? "None yet",
  };
}

export function readMarluxSessions(answer: unknown, now: () => Date = () => new Date()): MarluxSession[] {
  const a = readObject(answer);
  if (!a) return [];
  const list = first(readList(a.sessions), readList(readObject(a.usage)?.sessions), readList(a.events)) ?? [];
  return list.flatMap((entry) => {
    const s = readObject(entry);
    if (!s) return [];
    const status = sessionStatusWord(readText(s.status));
    const provider = readText(s.provider);
    const model = readText(s.model);
    return [
      {
        id: first(readText(s.id), readText(s.requestId)) ?? randomId("marlux-session"),
        status,
        ...(provider ? { provider } : {}),
        ...(model ? { model } : {}),
        requestedAt:
          first(readText(s.requestedAt), readText(s.createdAt), readText(s.timestamp)) ?? now().toISOString(),
        message:
          readText(s.message) ??
          (status === "error" ? "Marlux Engine request failed." : "Marlux Engine routed a metadata-only request."),
      },
    ];
  });
}

export function countMarluxModels(answer: unknown): number {
  if (Array.isArray(answer)) return answer.length;
  const a = readObject(answer);
  const models = readList(a?.models);
  if (models) return models.length;
  return readNumber(a?.modelCount) ?? 0;
}

// The "Requests remaining" bar: its fill in whole percent and its text.
export function marluxRequestsBar(usage: MarluxUsage): { percent: number; text: string } {
  const limit = usage.requestsLimit ?? Math.max(usage.requestsUsed, 1);
  const used =
    usage.requestsLimit === null && usage.requestsRemaining !== null
      ? Math.max(0, limit - usage.requestsRemaining)
      : usage.requestsUsed;
  const percent = Math.min(100, Math.round((used / Math.max(limit, 1)) * 100));
  let text: string;
  if (usage.requestsLimit !== null) {
    text = `${usage.requestsRemaining ?? leftOf(usage.requestsLimit, usage.requestsUsed)} of ${usage.requestsLimit} remaining`;
  } else {
    text =
      usage.requestsRemaining !== null ? `${usage.requestsRemaining} requests remaining` : "Usage limit unavailable";
  }
  return { percent, text };
}

// "Latency / error rate (24h)" and "Estimated spend today" as the panel writes them.
export const marluxLatencyAndErrorRate = (usage: MarluxUsage) =>
  `${Math.round(usage.latencyMs24h)} ms / ${usage.errorRate24h.toFixed(1)}%`;
export const marluxSpendToday = (usage: MarluxUsage) => `$${usage.estimatedSpendToday.toFixed(4)}`;
