// Lenient reading of a model's JSON answer: reasoning blocks and code fences
// are removed; the text is read whole, else from its first "{" to its last "}".
import { splitReasoning } from "../../ai";

export function stripModelAnswer(content: string): string {
  return splitReasoning(content)
    .answerText.replace(/^```(?:json)?\s*/i, "")
    .replace(/\s*```$/, "")
    .trim();
}

export function objectSpan(text: string): string | null {
  const start = text.indexOf("{");
  const end = text.lastIndexOf("}");
  return start < 0 || end < start ? null : text.slice(start, end + 1);
}

// The parsed value, or undefined when neither the whole text nor its object span is JSON.
export function readModelJson(content: string): unknown {
  const text = stripModelAnswer(content);
  try {
    return JSON.parse(text) as unknown;
  } catch {
    const span = objectSpan(text);
    if (span === null) return undefined;
    try {
      return JSON.parse(span) as unknown;
    } catch {
      return undefined;
    }
  }
}
