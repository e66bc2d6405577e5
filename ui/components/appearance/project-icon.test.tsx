// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { ProjectIconEffect } from "./project-appearance";
import { ProjectIcon } from "./project-icon";

afterEach(() => cleanup());

const customProperties = (element: HTMLElement) => [...element.style].filter((name) => name.startsWith("--"));

describe("the project badge", () => {
  it.each<[string, { effect: ProjectIconEffect; muted?: boolean }, string[]]>([
    ["a pulsing badge", { effect: "pulse-border" }, ["--badge-color"]],
    ["a plain badge", { effect: "none" }, []],
    ["a badge with another effect", { effect: "gradient-border" }, []],
    ["a muted badge whose effect is off", { effect: "pulse-border", muted: true }, []],
  ])("carries the colour as a custom property only where its glow reads it: %s", (_, props, expected) => {
    render(<ProjectIcon icon="rocket" color="blue" label="Atlas" {...props} />);
    const badge = screen.getByRole("img", { name: "Atlas" });
    expect(customProperties(badge)).toEqual(expected);
    expect(badge.style.width).toBe("40px");
  });
});
