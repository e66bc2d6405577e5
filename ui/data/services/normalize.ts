// Small value rules shared by the settings normalisers. Each takes whatever the
// stored JSON holds and answers a value of the field's type.

// Absent or null gives the default; a number is used as is and a text converted
// (an empty text converts to 0); anything else, or a result that is no finite
// number, gives the default. Then rounded, halves upward, and clamped.
export function clampInt(value: unknown, fallback: number, min: number, max: number): number {
  if (value === undefined || value === null) return fallback;
  const number = typeof value === "number" ? value : typeof value === "string" ? Number(value) : Number.NaN;
  if (!Number.isFinite(number)) return fallback;
  return Math.min(max, Math.max(min, Math.round(number)));
}

export function numericValue(value: unknown): number | null {
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  if (typeof value !== "string" || value.trim() === "") return null;
  const number = Number(value);
  return Number.isFinite(number) ? number : null;
}

export function roundTo(value: number, decimals: number): number {
  const factor = 10 ** decimals;
  return Math.round((value + Number.EPSILON * Math.sign(value)) * factor) / factor;
}

export function oneOf<T extends string>(value: unknown, allowed: readonly T[], fallback: T): T {
  return typeof value === "string" && (allowed as readonly string[]).includes(value) ? (value as T) : fallback;
}

export function booleanOr(value: unknown, fallback: boolean): boolean {
  return typeof value === "boolean" ? value : fallback;
}

export function trimmedText(value: unknown, fallback = ""): string {
  return typeof value === "string" ? value.trim() : fallback;
}

// A trimmed text cut to `max` characters, or undefined when nothing is left.
export function optionalText(value: unknown, max = 200): string | undefined {
  if (typeof value !== "string") return undefined;
  const text = value.trim().slice(0, max);
  return text === "" ? undefined : text;
}

export function optionalTrimmed(value: unknown): string | undefined {
  if (typeof value !== "string") return undefined;
  const text = value.trim();
  return text === "" ? undefined : text;
}

// The known items in the given order without repeats, then every missing known
// item in default order; no array gives the default.
export function orderList<T extends string>(value: unknown, defaults: readonly T[]): T[] {
  if (!Array.isArray(value)) return [...defaults];
  const seen = new Set<T>();
  for (const item of value) if ((defaults as readonly unknown[]).includes(item)) seen.add(item as T);
  for (const item of defaults) seen.add(item);
  return [...seen];
}

// Copies the defined members only, so an optional field ends up absent rather
// than present with undefined.
export function withoutUndefined<T extends object>(record: T): T {
  return Object.fromEntries(Object.entries(record).filter(([, value]) => value !== undefined)) as T;
}
