// @vitest-environment jsdom
// The note preview renders the Underline tool's <u> pairs and nothing else of
// a note's raw HTML.
import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { MarkdownPreview } from "./markdown-preview";

afterEach(() => cleanup());

const preview = (value: string) => render(<MarkdownPreview value={value} isDarkTheme={false} />).container;

describe("the note preview", () => {
  it.each([
    ["a pair inside a sentence", "Ship <u>before</u> Friday", ["before"], "Ship before Friday"],
    ["a pair around bold text", "<u>**now**</u>", ["now"], "now"],
    ["two pairs in a list item", "- <u>a</u> and <u>b</u>", ["a", "b"], "a and b"],
    ["an unmatched opening tag", "keep <u>open", [], "keep <u>open"],
    ["a closing tag alone", "stray </u> tag", [], "stray </u> tag"],
  ])("underlines %s", (_name, source, underlined, text) => {
    const root = preview(source);
    expect([...root.querySelectorAll("u")].map((element) => element.textContent)).toEqual(underlined);
    expect(root.textContent?.replace(/\s+/g, " ").trim()).toBe(text);
  });

  it("shows every other raw HTML as text", () => {
    const root = preview('<b>bold</b> <script>alert(1)</script> <u onclick="x()">u</u>');
    expect(root.querySelectorAll("b, script, u")).toHaveLength(0);
    expect(root.textContent).toContain("<script>alert(1)</script>");
    expect(root.textContent).toContain('<u onclick="x()">u</u>');
  });
});
