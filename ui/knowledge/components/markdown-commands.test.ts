import { describe, expect, it } from "vitest";
import {
  applyMarkdownCommand,
  recordEdit,
  redoEdit,
  undoEdit,
  type EditHistory,
  type MarkdownCommand,
} from "./markdown-commands";

describe("applyMarkdownCommand", () => {
  it.each<[MarkdownCommand, string, number, number, string, string]>([
    ["bold", "a b", 2, 3, "a **b**", "b"],
    ["bold", "", 0, 0, "**bold text**", "bold text"],
    ["underline", "x", 0, 0, "<u>underlined text</u>x", "underlined text"],
    ["codeBlock", "", 0, 0, "```text\ncode\n```", "code"],
    ["h2", "one\n\ntwo", 0, 8, "## one\n\n## two", "## one\n\n## two"],
    ["numbered", "a\n\nb\nc", 0, 6, "1. a\n\n2. b\n3. c", "1. a\n\n2. b\n3. c"],
    ["checklist", "x\ntask", 3, 3, "x\n- [ ] task", "- [ ] task"],
    ["rule", "ab", 1, 1, "a\n---\nb", ""],
  ])("%s of %j", (command, value, start, end, expected, selected) => {
    const result = applyMarkdownCommand(command, value, start, end);
    expect(result.value).toBe(expected);
    if (selected) expect(result.value.slice(result.selectionStart, result.selectionEnd)).toBe(selected);
  });
});

describe("edit history", () => {
  it("keeps 100 values: 101 edits and 101 undos end at the value after the first edit", () => {
    let history: EditHistory = { undo: [], redo: [] };
    let value = "v0";
    for (let i = 1; i <= 101; i += 1) {
      history = recordEdit(history, value);
      value = `v${i}`;
    }
    for (let i = 0; i < 101; i += 1) {
      const step = undoEdit(history, value);
      if (!step) break;
      ({ history, value } = step);
    }
    expect(value).toBe("v1");
    const redone = redoEdit(history, value)!;
    expect(redone.value).toBe("v2");
    expect(recordEdit(redone.history, redone.value).redo).toEqual([]);
  });
});
