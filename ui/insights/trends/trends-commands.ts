// The native Google Trends commands as the Trends tab calls them: the
// interest of one keyword, the rolling request limit, and the Python package
// the helper needs, checked and installed in the app's own environment.
import { invokeChecked, z } from "../../bridge";

export interface RateLimitStatus {
  maxRequestsPerHour: number;
  remainingRequests: number | null;
  resetsAt: number | null;
}

export interface DependencyStatus {
  available: boolean;
  pythonCommand: string | null;
  moduleName: string | null;
  message: string | null;
}

const numberOf = (value: unknown): number | null => {
  const number =
    typeof value === "number" ? value : typeof value === "string" && value.trim() !== "" ? Number(value) : Number.NaN;
  return Number.isFinite(number) ? number : null;
};

// The core writes `resetsAt` as a text of UNIX seconds; both forms are read.
export function readRateLimitStatus(value: unknown): RateLimitStatus {
  const record = typeof value === "object" && value !== null ? (value as Record<string, unknown>) : {};
  return {
    maxRequestsPerHour: numberOf(record.maxRequestsPerHour) ?? 5,
    remainingRequests: numberOf(record.remainingRequests),
    resetsAt: numberOf(record.resetsAt),
  };
}

const dependencySchema = z.object({
  available: z.boolean(),
  pythonCommand: z.optional(z.nullable(z.string())),
  moduleName: z.optional(z.nullable(z.string())),
  message: z.optional(z.nullable(z.string())),
});

const dependencyOf = (status: z.output<typeof dependencySchema>): DependencyStatus => ({
  available: status.available,
  pythonCommand: status.pythonCommand ?? null,
  moduleName: status.moduleName ?? null,
  message: status.message ?? null,
});

export const fetchRateLimitStatus = async () =>
  readRateLimitStatus(await invokeChecked("get_google_search_trends_rate_limit_status", {}, z.unknown()));

export const fetchDependencyStatus = async () =>
  dependencyOf(await invokeChecked("get_google_search_trends_dependency_status", {}, dependencySchema));

export const installDependencies = async () =>
  dependencyOf(await invokeChecked("install_google_search_trends_dependencies", {}, dependencySchema));

export const fetchSearchTrends = (keyword: string, timeframe: string, geo: string) =>
  invokeChecked("get_google_search_trends", { keywords: [keyword], timeframe, geo }, z.unknown());

// A native rejection is shown unchanged: its text when it is one, else its message.
export function trendsErrorText(error: unknown): string {
  if (typeof error === "string" && error.trim() !== "") return error;
  if (error instanceof Error && error.message.trim() !== "") return error.message;
  return "Failed to fetch trends.";
}

// "Resets at HH:MM." for a positive time in UNIX seconds, else nothing.
export function rateBannerText(status: RateLimitStatus | undefined, loading: boolean, failed: boolean): string {
  if (loading) return "Checking trend request availability...";
  if (failed || !status || status.remainingRequests === null) return "Could not load the trend request limit status.";
  const text = `${status.remainingRequests} of ${status.maxRequestsPerHour} trend requests remaining this hour.`;
  if (status.resetsAt === null || status.resetsAt <= 0) return text;
  const time = new Date(status.resetsAt * 1000).toLocaleTimeString(undefined, { hour: "numeric", minute: "2-digit" });
  return `${text} Resets at ${time}.`;
}
