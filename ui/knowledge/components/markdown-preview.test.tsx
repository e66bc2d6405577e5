// @vitest-environment jsdom
// A note's remote images used to load the moment it was shown, telling their
// host when and how often it was opened. It renders the Underline tool's <u>
// pairs and nothing else of a note's raw HTML.
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { showRemoteImagesLabel, useRemoteImageConsent } from "../stores/remote-image-consent";
import { MarkdownPreview } from "./markdown-preview";

afterEach(() => {
  cleanup();
  useRemoteImageConsent.setState({ allowed: {} });
});

const note = "# Trip\n![harbour map](https://images.example/map.png)\n![local](pictures/crane.png)";
const sources = () => Array.from(document.querySelectorAll("img")).map((image) => image.getAttribute("src"));

describe("MarkdownPreview", () => {
  it("holds remote images back until they are asked for on that note, and remembers the answer for it", () => {
    const { rerender } = render(<MarkdownPreview value={note} isDarkTheme={false} imagesKey="note-1" />);
    expect(sources()).toEqual(["pictures/crane.png"]);
    expect(screen.getByText("harbour map")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: showRemoteImagesLabel }));
    expect(sources()).toEqual(["https://images.example/map.png", "pictures/crane.png"]);
    expect(screen.queryByRole("button", { name: showRemoteImagesLabel })).toBeNull();

    rerender(<MarkdownPreview value={note} isDarkTheme={false} imagesKey="note-2" />);
    expect(sources()).toEqual(["pictures/crane.png"]);
    rerender(<MarkdownPreview value={note} isDarkTheme={false} imagesKey="note-1" />);
    expect(sources()).toEqual(["https://images.example/map.png", "pictures/crane.png"]);
  });

  it("shows no notice for a note without remote images", () => {
    render(<MarkdownPreview value="![local](pictures/crane.png)" isDarkTheme={false} imagesKey="note-3" />);
    expect(screen.queryByRole("button", { name: showRemoteImagesLabel })).toBeNull();
  });
});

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
