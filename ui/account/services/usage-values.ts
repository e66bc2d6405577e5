// The value readers every hosted-usage reader shares. The services' answers are
// matched loosely, so each figure is read from a chain of candidate fields: a
// text counts only when it is a string that is not blank (and is then
// trimmed), a number when it is finite or a string that reads as one, a
// boolean, object or list only when it is one. `first` takes the first
// candidate that counted.
export type JsonObject = Record<string, unknown>;

export function readText(value: unknown): string | undefined {
  return typeof value === "string" && value.trim() !== "" ? value.trim() : undefined;
}

export function readNumber(value: unknown): number | undefined {
  if (typeof value === "number") return Number.isFinite(value) ? value : undefined;
  if (typeof value === "string" && value.trim() !== "") {
    const parsed = Number(value);
    return Number.isFinite(parsed) ? parsed : undefined;
  }
  return undefined;
}

export function readBoolean(value: unknown): boolean | undefined {
  return typeof value === "boolean" ? value : undefined;
}

export function readObject(value: unknown): JsonObject | undefined {
  return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as JsonObject) : undefined;
}

export function readList(value: unknown): unknown[] | undefined {
  return Array.isArray(value) ? value : undefined;
}

export function first<T>(...candidates: (T | undefined)[]): T | undefined {
  return candidates.find((candidate) => candidate !== undefined);
}

export type ServiceStatusWord = "active" | "inactive" | "error" | "not_configured";

export function serviceStatusWord(value: string | undefined): ServiceStatusWord {
  switch (value?.toLowerCase()) {
    case "active":
    case "enabled":
    case "ok":
      return "active";
    case "inactive":
    case "disabled":
      return "inactive";
    case "error":
    case "failed":
      return "error";
    default:
      return "not_configured";
  }
}

export type SessionStatusWord = "success" | "pending" | "error";

export function sessionStatusWord(value: string | undefined): SessionStatusWord {
  switch (value?.toLowerCase()) {
    case "error":
    case "failed":
      return "error";
    case "pending":
    case "running":
      return "pending";
    default:
      return "success";
  }
}

// The remaining figure a limit leaves, never below 0.
export const leftOf = (limit: number, used: number) => Math.max(0, limit - used);

export const randomId = (prefix: string) => `${prefix}-${crypto.randomUUID()}`;
