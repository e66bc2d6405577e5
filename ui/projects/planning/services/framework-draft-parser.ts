// Reading a model's drafting answer into field texts. Models wrap JSON in
// fences, leave trailing commas, put raw line breaks inside strings or give up
// on JSON and write "key: value" lines, so the reader tries the answer as it
// is, then a repaired copy, then a scan for the known keys. Each text is then
// cleaned into sentences or "- " bullets, so every page stores one shape.
export const noJsonObject = "The AI response did not include a JSON object.";
export const unparsableJson = "The AI response could not be parsed as JSON.";

export type DraftFieldNormalizer = (key: string, value: string) => string;

// The JSON candidate of an answer: the first fenced block, else the span from
// the first "{" to the last "}", else the whole text.
export function draftAnswerCandidate(text: string): string {
  const trimmed = text.trim();
  const fenced = /```(?:json)?[^\S\n]*\n?([\s\S]*?)```/i.exec(trimmed);
  if (fenced) return fenced[1]!.trim();
  const open = trimmed.indexOf("{");
  const close = trimmed.lastIndexOf("}");
  if (open >= 0 && close > open) return trimmed.slice(open, close + 1);
  return trimmed;
}

// Escapes raw control characters inside double-quoted strings only.
function escapeRawBreaksInStrings(text: string): string {
  let out = "";
  let inString = false;
  for (let i = 0; i < text.length; i += 1) {
    const char = text[i]!;
    if (inString && char === "\\") {
      out += char + (text[i + 1] ?? "");
      i += 1;
      continue;
    }
    if (char === '"') inString = !inString;
    if (inString && char === "\n") out += "\\n";
    else if (inString && char === "\t") out += "\\t";
    else if (!(inString && char === "\r")) out += char;
  }
  return out;
}

export function repairJsonText(text: string): string {
  let repaired = text.trim().replace(/^\uFEFF/, "");
  repaired = repaired.replace(/[\u201C\u201D]/g, '"').replace(/[\u2018\u2019]/g, "'");
  repaired = repaired.replace(/,\s*([}\]])/g, "$1");
  repaired = repaired.replace(/([{,]\s*)'([^'\\\n]*)'\s*:/g, '$1"$2":');
  return escapeRawBreaksInStrings(repaired);
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

function cleanScannedValue(raw: string): string {
  let value = raw.trim().replace(/,$/, "").replace(/\}$/, "").trim();
  const first = value[0];
  if (value.length >= 2 && (first === '"' || first === "'") && value.endsWith(first)) value = value.slice(1, -1);
  value = value.replace(/\\(["'nt\\r])/g, (_, escaped: string) =>
    escaped === "n" ? "\n" : escaped === "t" ? "\t" : escaped === "r" ? "" : escaped,
  );
  return value.trim();
}

// The values of answer keys written as "key: value" lines (quoted or not), or
// null when no key occurs. A key repeated later wins.
export function scanKeyedValues(text: string, keys: readonly string[]): Record<string, string> | null {
  if (keys.length === 0) return null;
  const names = [...keys]
    .sort((a, b) => b.length - a.length)
    .map(escapeRegExp)
    .join("|");
  const pattern = new RegExp(`(^|[\\n\\r,{])[ \\t]*(["']?)(${names})\\2[ \\t]*:`, "g");
  const matches: { key: string; start: number; valueStart: number }[] = [];
  for (let match = pattern.exec(text); match; match = pattern.exec(text)) {
    matches.push({ key: match[3]!, start: match.index + match[1]!.length, valueStart: match.index + match[0].length });
  }
  if (matches.length === 0) return null;
  const values: Record<string, string> = {};
  matches.forEach((match, index) => {
    const end = index + 1 < matches.length ? matches[index + 1]!.start : text.length;
    values[match.key] = cleanScannedValue(text.slice(match.valueStart, end));
  });
  return values;
}

function parseObject(text: string): Record<string, unknown> | null {
  try {
    const value: unknown = JSON.parse(text);
    return value !== null && typeof value === "object" && !Array.isArray(value)
      ? (value as Record<string, unknown>)
      : null;
  } catch {
    return null;
  }
}

// The answer as an object: JSON, repaired JSON, then the key scan. Throws the
// two reading failures.
export function readDraftAnswerObject(text: string, keys: readonly string[]): Record<string, unknown> {
  const candidate = draftAnswerCandidate(text);
  if (candidate === "") throw new Error(noJsonObject);
  const repaired = repairJsonText(candidate);
  const parsed =
    parseObject(candidate) ??
    parseObject(repaired) ??
    scanKeyedValues(candidate, keys) ??
    scanKeyedValues(repaired, keys);
  if (!parsed) throw new Error(unparsableJson);
  return parsed;
}

// Every answer key: the answer's text through the normaliser, "" otherwise.
export function parseFrameworkDraftResponse(
  text: string,
  keys: readonly string[],
  normalize: DraftFieldNormalizer,
): Record<string, string> {
  const parsed = readDraftAnswerObject(text, keys);
  const result: Record<string, string> = {};
  for (const key of keys) {
    const value = parsed[key];
    result[key] = typeof value === "string" ? normalize(key, value) : "";
  }
  return result;
}

export function ensureSentenceEnd(text: string): string {
  const trimmed = text.trim();
  if (trimmed === "" || /[.!?:)]$/.test(trimmed)) return trimmed;
  return `${trimmed}.`;
}

const listLine = /^\s*(?:[-*]|\d+[.)])\s/;
const listMarker = /^\s*(?:[-*]|\d+[.)])\s+/;

function applyListRule(text: string): string {
  const lines = text.split("\n").map((line) => {
    const trimmed = line.trim();
    if (trimmed === "") return "";
    if (listLine.test(trimmed)) return `- ${ensureSentenceEnd(trimmed.replace(listMarker, ""))}`;
    if (trimmed.endsWith(":")) return trimmed;
    return ensureSentenceEnd(trimmed);
  });
  return lines
    .join("\n")
    .replace(/\n{3,}/g, "\n\n")
    .trim();
}

function applyParagraphRule(text: string): string {
  if (text.split("\n").some((line) => listLine.test(line))) return applyListRule(text);
  return text
    .split(/\n\s*\n/)
    .map((paragraph) =>
      ensureSentenceEnd(
        paragraph
          .split("\n")
          .map((line) => line.trim())
          .filter(Boolean)
          .join(" "),
      ),
    )
    .filter(Boolean)
    .join("\n\n");
}

// One field's text as sentences, or as "- " bullets for list-friendly keys.
export function normalizeDraftField(value: string, listFriendly: boolean): string {
  const text = value
    .replace(/\r\n?/g, "\n")
    .replace(/[ \t]+\n/g, "\n")
    .replace(/\n{3,}/g, "\n\n")
    .trim();
  if (text === "") return "";
  if (!listFriendly) return applyParagraphRule(text);
  if (text.split("\n").some((line) => listLine.test(line))) return applyListRule(text);
  const parts = text
    .split(";")
    .map((part) => part.trim())
    .filter(Boolean);
  if (parts.length > 1) return parts.map((part) => `- ${ensureSentenceEnd(part)}`).join("\n");
  return applyParagraphRule(text);
}

// The normaliser of a page with the given list-friendly keys.
export function draftFieldNormalizer(listFriendlyKeys: readonly string[]): DraftFieldNormalizer {
  const lists = new Set(listFriendlyKeys);
  return (key, value) => normalizeDraftField(value, lists.has(key));
}

// The Ollama `format` of an answer over the given keys.
export function draftAnswerSchema(keys: readonly string[]): Record<string, unknown> {
  return {
    type: "object",
    properties: Object.fromEntries(keys.map((key) => [key, { type: "string" }])),
    required: [...keys],
  };
}
