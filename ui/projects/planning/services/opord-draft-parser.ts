// Reading an OPORD drafting answer. Models nest the order's paragraphs as
// objects, name fields by their labels instead of their keys, give lists as
// arrays and repeat the label at the start of a value; the reader flattens the
// answer, maps every name it knows onto a field key and strips such prefixes,
// then cleans each text by the field's input kind.
import type { FrameworkSectionDefinition } from "../../../data";
import { ensureSentenceEnd, readDraftAnswerObject } from "./framework-draft-parser";

export const noOpordFields = "The AI response did not include any recognizable OPORD fields.";

const normalizeName = (name: string) => name.toLowerCase().replace(/[^a-z0-9]/g, "");
const lastSegment = (key: string) => (key.split(".").pop() ?? key).replace(/_/g, " ");

// The names a field is known by besides its key, most specific first.
function fieldNames(field: FrameworkSectionDefinition): string[] {
  const names = [field.key, field.label, lastSegment(field.key)];
  const { key, label } = field;
  if (key.startsWith("execution.commanders_intent.")) {
    names.push(`commander intent ${label}`, `commanders intent ${label}`, `commander's intent ${label}`);
  }
  if (key.startsWith("execution.coordinating_instructions.")) names.push(`coordinating instructions ${label}`);
  if (key.startsWith("command_signal.command.")) names.push(`command ${label}`);
  if (key.startsWith("command_signal.control.")) names.push(`control ${label}`);
  if (key.startsWith("command_signal.")) names.push(`command and signal ${label}`, `command & signal ${label}`);
  return names;
}

// Normalised name to field key; an earlier field keeps a name it claimed.
export function opordFieldAliases(fields: readonly FrameworkSectionDefinition[]): Map<string, string> {
  const aliases = new Map<string, string>();
  for (const field of fields) {
    for (const name of fieldNames(field)) {
      const normalized = normalizeName(name);
      if (normalized && !aliases.has(normalized)) aliases.set(normalized, field.key);
    }
  }
  return aliases;
}

function flatten(value: Record<string, unknown>, prefix = "", into: [string, unknown][] = []): [string, unknown][] {
  for (const [key, entry] of Object.entries(value)) {
    const dotted = prefix ? `${prefix}.${key}` : key;
    if (entry !== null && typeof entry === "object" && !Array.isArray(entry))
      flatten(entry as Record<string, unknown>, dotted, into);
    else into.push([dotted, entry]);
  }
  return into;
}

function rawText(value: unknown): string {
  if (typeof value === "string") return value.trim();
  if (Array.isArray(value)) {
    return value
      .map((item) =>
        item === null || item === undefined
          ? ""
          : typeof item === "string"
            ? item
            : typeof item === "object"
              ? JSON.stringify(item)
              : String(item),
      )
      .map((item) => item.trim())
      .filter(Boolean)
      .join("\n");
  }
  return "";
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
const tidyLines = (text: string) =>
  text
    .replace(/\r\n?/g, "\n")
    .replace(/[ \t]+\n/g, "\n")
    .replace(/\n{3,}/g, "\n\n")
    .trim();

function stripLabelPrefixes(text: string, field: FrameworkSectionDefinition): string {
  const prefixes = fieldNames(field).slice(1);
  if (field.key === "mission.statement") prefixes.push("mission statement", "mission");
  const alternatives = [...new Set(prefixes)]
    .sort((a, b) => b.length - a.length)
    .map(escapeRegExp)
    .join("|");
  const pattern = new RegExp(`^(?:${alternatives})(?:[ \\t]*[-:\\u2013\\u2014]|[ \\t]*\\n+)\\s*`, "i");
  let current = text.replace(/^\(U\)\s*/, "");
  for (let next = current.replace(pattern, ""); next !== current; next = current.replace(pattern, "")) current = next;
  return current;
}

export function normalizeOpordField(field: FrameworkSectionDefinition, value: string): string {
  const text = tidyLines(stripLabelPrefixes(tidyLines(value.replace(/•/g, "\n- ")), field));
  if (text === "") return "";
  const joinLines = () =>
    ensureSentenceEnd(
      text
        .split("\n")
        .map((line) => line.trim())
        .filter(Boolean)
        .join(" "),
    );
  if (field.key === "mission.statement") return joinLines();
  if (field.input === "list") return listRule(text);
  if (field.input === "short-text") return /^[A-Z0-9/+\- ]{2,20}$/.test(text) ? text : joinLines();
  return narrativeRule(text);
}

const stepPatterns = [
  /^[-*]\s/,
  /^\d+[.)]\s/,
  /^(?:phase|step)\s*\d+\s*[:.-]/i,
  /^(?:first|next|then|finally|main effort|supporting effort)\s*[:.-]/i,
  /^[a-z][a-z /&]{2,40}:\s/i,
];
const looksLikeStep = (line: string) => stepPatterns.some((pattern) => pattern.test(line));

function narrativeRule(text: string): string {
  return text
    .split(/\n\s*\n/)
    .map((paragraph) => {
      const lines = paragraph
        .split("\n")
        .map((line) => line.trim())
        .filter(Boolean);
      if (lines.length > 1 && lines.every(looksLikeStep)) return lines.map(ensureSentenceEnd).join("\n");
      return ensureSentenceEnd(lines.join(" "));
    })
    .filter(Boolean)
    .join("\n\n");
}

function listRule(text: string): string {
  return text
    .split("\n")
    .flatMap((line) => line.split(";"))
    .map((part) =>
      part
        .trim()
        .replace(/^(?:[-*]|\d+[.)])\s*/, "")
        .trim(),
    )
    .filter(Boolean)
    .flatMap((part) => part.split(/(?<=[.!?])\s+(?=[A-Z0-9(])/))
    .map(ensureSentenceEnd)
    .filter(Boolean)
    .join("\n");
}

// Every field key with its cleaned text. Throws the reading failures, and
// `noOpordFields` when no field came out with text.
export function parseOpordDraftResponse(
  text: string,
  fields: readonly FrameworkSectionDefinition[],
): Record<string, string> {
  const keys = fields.map((field) => field.key);
  const flat = flatten(readDraftAnswerObject(text, keys));
  const aliases = opordFieldAliases(fields);
  const exact = new Map(flat);
  const filed = new Map<string, unknown>();
  const file = (name: string, value: unknown) => {
    if (!filed.has(name)) filed.set(name, value);
    const alias = aliases.get(name);
    if (alias && !filed.has(alias)) filed.set(alias, value);
  };
  for (const [key, value] of flat) file(normalizeName(key), value);
  // A nested answer may name a field only by its inner key ("Mission" >
  // "Mission statement"); those names count after every full name.
  for (const [key, value] of flat) if (key.includes(".")) file(normalizeName(key.split(".").pop()!), value);
  const result: Record<string, string> = {};
  for (const field of fields) {
    const raw = exact.has(field.key)
      ? exact.get(field.key)
      : filed.has(normalizeName(field.key))
        ? filed.get(normalizeName(field.key))
        : filed.get(field.key);
    result[field.key] = normalizeOpordField(field, rawText(raw));
  }
  if (!Object.values(result).some((value) => value !== "")) throw new Error(noOpordFields);
  return result;
}
