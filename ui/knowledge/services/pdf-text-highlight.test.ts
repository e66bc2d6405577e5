// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { highlightPdfText } from "./pdf-text-highlight";

function layerOf(...lines: string[]): HTMLElement {
  const layer = document.createElement("div");
  layer.innerHTML = lines
    .map((line) => `<span class="markedContent"><span role="presentation">${line}</span></span>`)
    .join("");
  return layer;
}
const marks = (layer: HTMLElement) => [...layer.querySelectorAll("mark.pdf-hit")].map((mark) => mark.textContent);
const lines = (layer: HTMLElement) =>
  [...layer.querySelectorAll("span[role=presentation]")].map((span) => span.textContent);

describe("highlighting the searched text on a PDF page", () => {
  it.each([
    [
      "the whole query, in any case, where the page has it",
      ["Launch window opens", "the LAUNCH WINDOW"],
      "launch window",
      ["Launch window", "LAUNCH WINDOW"],
    ],
    [
      "each word where the whole query is absent",
      ["Launch pad", "window frame"],
      "launch window",
      ["Launch", "window"],
    ],
    ["every occurrence within one span", ["a risk, a risk"], "risk", ["risk", "risk"]],
    ["the longer of two overlapping words", ["planning ahead"], "plan planning", ["planning"]],
    ["nothing for a blank query", ["Launch"], "  ", []],
  ])("marks %s", (_name, text, query, expected) => {
    const layer = layerOf(...text);
    highlightPdfText(layer, query);
    expect(marks(layer)).toEqual(expected);
    expect(lines(layer)).toEqual(text);
  });

  it("restores the plain text before marking the next query", () => {
    const layer = layerOf("Launch window");
    highlightPdfText(layer, "launch");
    highlightPdfText(layer, "window");
    expect(marks(layer)).toEqual(["window"]);
    highlightPdfText(layer, "");
    expect(layer.querySelectorAll("mark")).toHaveLength(0);
    expect(layer.querySelector("span[role=presentation]")!.innerHTML).toBe("Launch window");
  });
});
