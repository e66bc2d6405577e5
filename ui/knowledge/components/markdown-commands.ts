// The formatting commands of the Markdown editor. Each takes the text and the
// selection and answers the new text and the selection to show: wrapping
// commands select the inner text (a placeholder when nothing was selected),
// line commands the changed block of whole lines.
export interface EditResult {
  value: string;
  selectionStart: number;
  selectionEnd: number;
}

export type MarkdownCommand =
  | "bold"
  | "italic"
  | "underline"
  | "strikethrough"
  | "inlineCode"
  | "codeBlock"
  | "h1"
  | "h2"
  | "h3"
  | "h4"
  | "h5"
  | "h6"
  | "bullet"
  | "numbered"
  | "checklist"
  | "quote"
  | "rule"
  | "table";

const wrappers: Partial<Record<MarkdownCommand, [string, string, string]>> = {
  bold: ["**", "**", "bold text"],
  italic: ["*", "*", "italic text"],
  underline: ["<u>", "</u>", "underlined text"],
  strikethrough: ["~~", "~~", "struck text"],
  inlineCode: ["`", "`", "code"],
  codeBlock: ["```text\n", "\n```", "code"],
};

const tableText = "| Column 1 | Column 2 |\n|----------|----------|\n| Value 1  | Value 2  |";

function replaceRange(value: string, start: number, end: number, text: string): EditResult {
  return {
    value: value.slice(0, start) + text + value.slice(end),
    selectionStart: start + text.length,
    selectionEnd: start + text.length,
  };
}

function prefixLines(value: string, start: number, end: number, prefix: (index: number) => string): EditResult {
  const lineStart = value.lastIndexOf("\n", start - 1) + 1;
  const nextBreak = value.indexOf("\n", end > start && value[end - 1] === "\n" ? end - 1 : end);
  const lineEnd = nextBreak < 0 ? value.length : nextBreak;
  let counted = 0;
  const block = value
    .slice(lineStart, lineEnd)
    .split("\n")
    .map((line) => (line.trim() === "" ? line : `${prefix(counted++)}${line}`))
    .join("\n");
  return {
    value: value.slice(0, lineStart) + block + value.slice(lineEnd),
    selectionStart: lineStart,
    selectionEnd: lineStart + block.length,
  };
}

export function applyMarkdownCommand(command: MarkdownCommand, value: string, start: number, end: number): EditResult {
  const wrapper = wrappers[command];
  if (wrapper) {
    const [before, after, placeholder] = wrapper;
    const inner = start === end ? placeholder : value.slice(start, end);
    const next = value.slice(0, start) + before + inner + after + value.slice(end);
    return { value: next, selectionStart: start + before.length, selectionEnd: start + before.length + inner.length };
  }
  const heading = /^h([1-6])$/.exec(command);
  if (heading) return prefixLines(value, start, end, () => `${"#".repeat(Number(heading[1]))} `);
  switch (command) {
    case "bullet":
      return prefixLines(value, start, end, () => "- ");
    case "numbered":
      return prefixLines(value, start, end, (index) => `${index + 1}. `);
    case "checklist":
      return prefixLines(value, start, end, () => "- [ ] ");
    case "quote":
      return prefixLines(value, start, end, () => "> ");
    case "rule":
      return replaceRange(value, start, end, "\n---\n");
    case "table":
      return replaceRange(value, start, end, tableText);
    default:
      return { value, selectionStart: start, selectionEnd: end };
  }
}

// Undo and redo lists of earlier values, at most 100 entries each.
export interface EditHistory {
  undo: string[];
  redo: string[];
}

export const historyLimit = 100;

export function recordEdit(history: EditHistory, previous: string): EditHistory {
  return { undo: [...history.undo, previous].slice(-historyLimit), redo: [] };
}

export function undoEdit(history: EditHistory, current: string): { history: EditHistory; value: string } | null {
  const value = history.undo[history.undo.length - 1];
  if (value === undefined) return null;
  return {
    value,
    history: { undo: history.undo.slice(0, -1), redo: [current, ...history.redo].slice(0, historyLimit) },
  };
}

export function redoEdit(history: EditHistory, current: string): { history: EditHistory; value: string } | null {
  const value = history.redo[0];
  if (value === undefined) return null;
  return { value, history: { undo: [...history.undo, current].slice(-historyLimit), redo: history.redo.slice(1) } };
}
