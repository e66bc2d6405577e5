// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { ZoomFrame } from "./document-preview";

afterEach(() => cleanup());

const percent = () => screen.getByRole("button", { name: "Reset zoom" }).textContent;
const press = (name: string, times = 1) => {
  for (let i = 0; i < times; i += 1) fireEvent.click(screen.getByRole("button", { name }));
};

describe("a zoomable preview frame", () => {
  it("zooms in tens within its bounds, resets to 100 and fits to its fit level", () => {
    render(
      <ZoomFrame title="Word Preview" min={60} max={200} start={90} fit={110}>
        <p>Body</p>
      </ZoomFrame>,
    );
    expect(percent()).toBe("90%");
    press("Zoom out", 5);
    expect(percent()).toBe("60%");
    press("Fit");
    expect(percent()).toBe("110%");
    press("Zoom in", 12);
    expect(percent()).toBe("200%");
    press("Reset zoom");
    expect(percent()).toBe("100%");
  });

  it("offers Fit only where a fit level is given", () => {
    render(
      <ZoomFrame title="Embedded Preview" min={50} max={200} start={90}>
        <p>Body</p>
      </ZoomFrame>,
    );
    expect(screen.queryByRole("button", { name: "Fit" })).toBeNull();
  });
});
