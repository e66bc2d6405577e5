// Loose model prose reshaped into readable Markdown: heading-like lines become
// headings, enumerations and short sentence runs become lists, and long runs
// are cut into short paragraphs. Text that already carries Markdown structure,
// and fenced code, is left exactly as written.

const fenceStart = /^(```|~~~)/;
const structureLine = /^(?:#{1,6}\s|[-*+]\s+\S|\d+[.)]\s+\S|>\s|\|.*\||```|~~~)/;
const ruleLine = /^(?:([-*_])\s*)(?:\1\s*){2,}$/;

const lines = (text: string) => text.split("\n");
const normalizeEndings = (text: string) => text.replace(/\r\n?/g, "\n");
const collapse = (text: string) => text.replace(/\s+/g, " ").trim();

export function isStructureLine(line: string): boolean {
  const trimmed = line.trim();
  return structureLine.test(trimmed) || ruleLine.test(trimmed);
}

const hasStructure = (paragraph: string) => lines(paragraph).some(isStructureLine);

const isUpperWord = (word: string) => /\p{L}/u.test(word) && word === word.toUpperCase();

export function looksLikeHeading(line: string): boolean {
  const trimmed = line.trim();
  if (!trimmed || trimmed.length > 80 || isStructureLine(trimmed)) return false;
  if (/[.!?]$/.test(trimmed) || trimmed.includes("://")) return false;
  const words = trimmed.split(/\s+/);
  return words.length >= 2 && words.length <= 12 && !words.every(isUpperWord);
}

const headingOf = (line: string) => `### ${line.trim().replace(/:+$/, "").trim()}`;

const bulletList = (items: string[]) => items.map((item) => `- ${collapse(item)}`).join("\n");

const leadingLabel =
  /^(examples?|warnings?|recommendations?|insights?|notes?|bottom line|key takeaway|takeaways|next steps?|why it matters)\s*:\s*(\S[\s\S]*)$/i;

const titleCase = (label: string) => label.toLowerCase().replace(/\b\p{L}/gu, (letter) => letter.toUpperCase());

function labelRun(text: string): string | null {
  const match = leadingLabel.exec(text);
  if (!match) return null;
  const label = titleCase(match[1]!);
  const rest = formatSentenceRun(match[2]!);
  if (/^examples?$/i.test(match[1]!)) return `> **${label}.** ${collapse(rest)}`;
  return `**${label}**\n\n${rest}`;
}

const enumerationMarker = /\(([a-z])\)/gi;

function enumerationRun(text: string): string | null {
  const markers = [...text.matchAll(enumerationMarker)];
  if (markers.length < 2 || markers[0]!.index === 0) return null;
  const intro = text
    .slice(0, markers[0]!.index)
    .replace(/[,\s]+$/, "")
    .replace(/\s+(?:and|or)$/i, "")
    .replace(/[,\s]+$/, "");
  const items = markers
    .map((marker, at) => {
      const end = at + 1 < markers.length ? markers[at + 1]!.index : text.length;
      return text
        .slice(marker.index + marker[0].length, end)
        .replace(/^[,;:\s]+/, "")
        .trimEnd()
        .replace(/(?:,\s*(?:and|or)|\s+(?:and|or))$/i, "")
        .replace(/[.;,\s]+$/, "");
    })
    .filter(Boolean);
  if (items.length < 2) return null;
  const introduced = formatSentenceRun(intro);
  return introduced ? `${introduced}\n\n${bulletList(items)}` : bulletList(items);
}

function semicolonRun(text: string): string | null {
  if (text.includes("://")) return null;
  const pieces = text
    .split(/;\s+/)
    .map((piece) => piece.replace(/[.;,\s]+$/, ""))
    .filter(Boolean);
  if (pieces.length < 3 || pieces.some((piece) => piece.length > 160)) return null;
  return bulletList(pieces);
}

export function sentencesOf(text: string): string[] {
  const sentences: string[] = [];
  const ending = /[\s\S]*?[.!?](?=\s|$)/g;
  let last = 0;
  for (const match of text.matchAll(ending)) {
    const sentence = match[0].trim();
    if (sentence) sentences.push(sentence);
    last = match.index + match[0].length;
  }
  const rest = text.slice(last).trim();
  if (rest) sentences.push(rest);
  return sentences;
}

const listCue =
  /(?:include|includes|fall into|options|alternatives|consider|recommend|warning|warnings|steps|reasons|ways|watch for|look for)\b/i;

function sentenceListRun(text: string, sentences: string[]): string | null {
  if (sentences.length < 3 || sentences.length > 6) return null;
  const average = sentences.reduce((sum, sentence) => sum + sentence.length, 0) / sentences.length;
  if (average > 120) return null;
  const cued = listCue.test(sentences[0]!) || text.includes(":");
  return sentences.length >= 4 || cued ? bulletList(sentences) : null;
}

function shortParagraphs(sentences: string[]): string {
  const paragraphs: string[][] = [];
  for (const sentence of sentences) {
    const current = paragraphs.at(-1);
    if (current && current.length < 2 && [...current, sentence].join(" ").length <= 180) current.push(sentence);
    else paragraphs.push([sentence]);
  }
  return paragraphs.map((paragraph) => paragraph.join(" ")).join("\n\n");
}

export function formatSentenceRun(raw: string): string {
  const text = collapse(raw);
  if (!text) return "";
  const shaped = labelRun(text) ?? enumerationRun(text) ?? semicolonRun(text);
  if (shaped !== null) return shaped;
  const sentences = sentencesOf(text);
  return sentenceListRun(text, sentences) ?? shortParagraphs(sentences);
}

function formatPart(part: string[], manyParts: boolean): string {
  const [first, ...rest] = part;
  if (rest.length === 0) return manyParts && looksLikeHeading(first!) ? headingOf(first!) : formatSentenceRun(first!);
  if (looksLikeHeading(first!)) {
    const body = formatSentenceRun(rest.join(" "));
    return body ? `${headingOf(first!)}\n\n${body}` : headingOf(first!);
  }
  return formatSentenceRun(part.join(" "));
}

function reshapeParagraph(paragraph: string): string {
  if (hasStructure(paragraph)) return paragraph;
  const filled = lines(paragraph)
    .map((line) => line.trim())
    .filter(Boolean);
  const parts: string[][] = [];
  for (const line of filled) {
    if (parts.length === 0 || (filled.length >= 3 && looksLikeHeading(line))) parts.push([line]);
    else parts.at(-1)!.push(line);
  }
  return parts
    .map((part) => formatPart(part, parts.length > 1))
    .filter(Boolean)
    .join("\n\n");
}

function reshapeProse(prose: string): string {
  return prose
    .split(/\n{2,}/)
    .map((paragraph) => paragraph.trim())
    .filter(Boolean)
    .map(reshapeParagraph)
    .filter(Boolean)
    .join("\n\n");
}

export function normalizeMarkdown(text: string): string {
  const source = normalizeEndings(text).trim();
  if (!source) return "";
  const parts: string[] = [];
  let prose: string[] = [];
  let fence: { marker: string; lines: string[] } | null = null;
  const flushProse = () => {
    const shaped = reshapeProse(prose.join("\n"));
    if (shaped) parts.push(shaped);
    prose = [];
  };
  for (const line of lines(source)) {
    if (fence) {
      fence.lines.push(line);
      if (line.trim().startsWith(fence.marker) && fence.lines.length > 1) {
        parts.push(fence.lines.join("\n").trim());
        fence = null;
      }
      continue;
    }
    const opened = fenceStart.exec(line.trim());
    if (opened) {
      flushProse();
      fence = { marker: opened[1]!, lines: [line] };
    } else prose.push(line);
  }
  // An unclosed fence runs to the end, as Markdown renders it.
  if (fence) parts.push(fence.lines.join("\n").trim());
  flushProse();
  return parts.join("\n\n");
}
