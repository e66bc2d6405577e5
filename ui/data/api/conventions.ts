// Record conventions shared by every repository: identifiers, timestamps, JSON
// columns, flags and the short date text.
//
// Times are ISO 8601 UTC texts with milliseconds ("2024-05-01T09:30:00.000Z"), so
// comparing them as text orders them in time; several queries rely on that.
// JSON columns are stored as text and read back leniently: a damaged value reads
// as the empty value of its shape, never as a failure.

// A kind prefix, a hyphen and a random version 4 UUID ("project-<uuid>").
export function createId(prefix?: string): string {
  const cryptoSource = globalThis.crypto as Crypto | undefined;
  const uuid =
    typeof cryptoSource?.randomUUID === "function"
      ? cryptoSource.randomUUID()
      : `${Date.now()}-${Math.random().toString(16).slice(2)}`;
  return prefix ? `${prefix}-${uuid}` : uuid;
}

export function nowIso(): string {
  return new Date().toISOString();
}

export type JsonObject = Record<string, unknown>;

export function isPlainObject(value: unknown): value is JsonObject {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function stringifyJson(value: unknown): string {
  return value === null || value === undefined ? "{}" : JSON.stringify(value);
}

function tryParse(text: string): { ok: true; value: unknown } | { ok: false } {
  try {
    return { ok: true, value: JSON.parse(text) };
  } catch {
    return { ok: false };
  }
}

export function parseJsonObject(value: unknown): JsonObject {
  if (isPlainObject(value)) return value;
  if (typeof value !== "string" || value === "") return {};
  const parsed = tryParse(value);
  return parsed.ok && isPlainObject(parsed.value) ? parsed.value : {};
}

export function parseJsonArray(value: unknown): unknown[] {
  if (typeof value !== "string") return [];
  const parsed = tryParse(value);
  return parsed.ok && Array.isArray(parsed.value) ? parsed.value : [];
}

export function parseStringArray(value: unknown): string[] {
  return parseJsonArray(value).filter((item): item is string => typeof item === "string");
}

// The parsed value of whatever type, or the fallback when there is no text to
// parse or it does not parse.
export function parseJsonOr<T>(value: unknown, fallback: T): T {
  if (typeof value !== "string") return fallback;
  const parsed = tryParse(value);
  return parsed.ok ? (parsed.value as T) : fallback;
}

export function writeFlag(value: boolean): 0 | 1 {
  return value ? 1 : 0;
}

export function readFlag(value: unknown): boolean {
  return value !== 0 && value !== null && value !== undefined && value !== "";
}

const shortDate = new Intl.DateTimeFormat("en-US", { month: "short", day: "numeric", year: "numeric" });
const dateOnly = /^(\d{4})-(\d{2})-(\d{2})$/;

// "May 1, 2024", or "Unset" for an empty value. A date-only text names a calendar
// day, so it is read in local time: parsed as UTC midnight it would show the day
// before in every zone west of Greenwich.
export function formatShortDate(value: string | Date | null | undefined): string {
  if (value === null || value === undefined || value === "") return "Unset";
  let date: Date;
  if (typeof value === "string") {
    const parts = dateOnly.exec(value.trim());
    date = parts ? new Date(Number(parts[1]), Number(parts[2]) - 1, Number(parts[3])) : new Date(value);
  } else {
    date = value;
  }
  if (Number.isNaN(date.getTime())) return typeof value === "string" ? value : "Unset";
  return shortDate.format(date);
}

// A patch field counts as given when it is present and not undefined; null is
// a given value.
export function hasField<T extends object>(patch: T, key: keyof T): boolean {
  return Object.prototype.hasOwnProperty.call(patch, key) && patch[key] !== undefined;
}

export function textOr(value: unknown, fallback = ""): string {
  return typeof value === "string" ? value : fallback;
}

export function textOrNull(value: unknown): string | null {
  return typeof value === "string" ? value : null;
}

export function numberOrNull(value: unknown): number | null {
  if (value === null || value === undefined || value === "") return null;
  const number = Number(value);
  return Number.isFinite(number) ? number : null;
}
