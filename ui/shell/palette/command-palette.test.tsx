// @vitest-environment jsdom
import { useState } from "react";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { CommandPalette, quickActions } from "./command-palette";
import { usePaletteShortcut } from "./use-palette-shortcut";

afterEach(() => cleanup());

describe("quickActions", () => {
  it.each([
    [null, ["/home", "/search", "/home"]],
    ["p1", ["/home", "/projects/p1/actions", "/projects/p1/actions"]],
  ])("with active project %j go to %j", (projectId, targets) => {
    expect(quickActions(projectId).map((action) => action.to)).toEqual(targets);
  });
});

function Harness({ visits }: { visits: string[] }) {
  const [open, setOpen] = useState(false);
  usePaletteShortcut(open, setOpen);
  return (
    <>
      <input aria-label="Some field" />
      <CommandPalette
        open={open}
        onClose={() => setOpen(false)}
        activeProjectId={null}
        navigate={(to) => visits.push(to)}
      />
    </>
  );
}

const dialog = () => screen.queryByRole("dialog", { name: "Command palette" });
const ctrlK = (target: Element | Window = window) => fireEvent.keyDown(target, { key: "K", ctrlKey: true });

describe("the command palette", () => {
  it("opens with Ctrl+K outside text fields, closes with Escape and with Ctrl+K", () => {
    render(<Harness visits={[]} />);
    ctrlK(screen.getByLabelText("Some field"));
    expect(dialog()).toBeNull();
    ctrlK(document.body);
    expect(dialog()).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByRole("textbox", { name: "Command palette" }));
    fireEvent.keyDown(window, { key: "Escape" });
    expect(dialog()).toBeNull();
    ctrlK(document.body);
    ctrlK(screen.getByRole("textbox", { name: "Command palette" }));
    expect(dialog()).toBeNull();
  });

  it("closes first, then goes to the chosen action's target", () => {
    const visits: string[] = [];
    render(<Harness visits={visits} />);
    ctrlK(document.body);
    fireEvent.click(screen.getByRole("button", { name: /Open artifact/ }));
    expect(dialog()).toBeNull();
    expect(visits).toEqual(["/search"]);
  });

  it("stays open when a press inside the box is released over the backdrop", () => {
    render(<Harness visits={[]} />);
    ctrlK(document.body);
    const backdrop = dialog()!.parentElement!;
    fireEvent.mouseDown(screen.getByText("Quick actions"));
    fireEvent.mouseUp(backdrop);
    expect(dialog()).toBeTruthy();
    fireEvent.mouseDown(backdrop);
    fireEvent.mouseUp(backdrop);
    expect(dialog()).toBeNull();
  });
});
