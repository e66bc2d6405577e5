// Lenient readers of the hosted service's answers: a text counts when it is
// non-empty after trimming, a number when it is finite or a numeric text.
import { isPlainObject, type JsonObject } from "../data";

export const asObject = (value: unknown): JsonObject => (isPlainObject(value) ? value : {});

export function textField(value: unknown): string | undefined {
  if (typeof value !== "string") return undefined;
  const trimmed = value.trim();
  return trimmed ? trimmed : undefined;
}

export function numberField(value: unknown): number | undefined {
  if (typeof value === "number") return Number.isFinite(value) ? value : undefined;
  if (typeof value === "string" && value.trim() !== "") {
    const parsed = Number(value);
    return Number.isFinite(parsed) ? parsed : undefined;
  }
  return undefined;
}

// The message of whatever a step threw: an Error's message, a command's sentence as it is.
export function failureText(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === "string" ? error : String(error);
}
