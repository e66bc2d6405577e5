// The hosted transcription service answers its own JSON; the final pass reads
// it like any engine's result. Reading is lenient: the text may come as
// transcriptText or text, and a segment without numeric times or a string
// text is left out rather than failing the whole transcript. Segments that
// pass are kept whole, so speaker ids and word timings stay with them.
import type { TranscriptSegment, TranscriptionResult } from "./transcript-types";

export const unexpectedTolvanReply = "Tolvan returned an unexpected transcription response.";

type Fields = Record<string, unknown>;

const isObject = (value: unknown): value is Fields =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const isNumber = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

function isSegment(value: unknown): value is TranscriptSegment {
  return isObject(value) && isNumber(value.startMs) && isNumber(value.endMs) && typeof value.text === "string";
}

export function normaliseTolvanReply(reply: unknown): TranscriptionResult {
  if (!isObject(reply)) throw new Error(unexpectedTolvanReply);
  const text =
    typeof reply.transcriptText === "string" ? reply.transcriptText : typeof reply.text === "string" ? reply.text : "";
  const segments = Array.isArray(reply.segments) ? reply.segments.filter(isSegment) : [];
  return {
    text,
    segments,
    ...(isNumber(reply.durationSeconds) ? { durationMs: Math.round(reply.durationSeconds * 1000) } : {}),
    ...(typeof reply.language === "string" ? { language: reply.language } : {}),
  };
}
