// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { isMacPlatform, startWindowDrag } from "./window-drag";

const calls: string[] = [];

beforeEach(() => {
  calls.length = 0;
  window.__TAVORIN_IPC__ = {
    invoke: async (command: string) => void calls.push(command),
    listen: () => () => {},
    channel: () => "__CHANNEL__:0",
  };
});
afterEach(() => {
  cleanup();
  delete window.__TAVORIN_IPC__;
});

function TitleBarStandIn() {
  return (
    <header onMouseDown={startWindowDrag}>
      <span>Empty title bar</span>
      <div role="tab" data-window-drag-disabled="true">
        <span>Home tab</span>
      </div>
      <button type="button">
        <span>Button label</span>
      </button>
      <a href="/settings">Settings</a>
      <input aria-label="Field" />
      <div contentEditable="true" suppressContentEditableWarning>
        Editable
      </div>
    </header>
  );
}

describe("dragging the window by its title bar", () => {
  it("starts from the empty title bar with the primary button only", () => {
    render(<TitleBarStandIn />);
    fireEvent.mouseDown(screen.getByText("Empty title bar"), { button: 2 });
    expect(calls).toEqual([]);
    fireEvent.mouseDown(screen.getByText("Empty title bar"), { button: 0 });
    expect(calls).toEqual(["plugin:window|start_dragging"]);
  });

  it.each(["Home tab", "Button label", "Settings", "Editable"])("does not start from %j", (text) => {
    render(<TitleBarStandIn />);
    fireEvent.mouseDown(screen.getByText(text), { button: 0 });
    expect(calls).toEqual([]);
  });

  it("does not start from a field", () => {
    render(<TitleBarStandIn />);
    fireEvent.mouseDown(screen.getByLabelText("Field"), { button: 0 });
    expect(calls).toEqual([]);
  });

  it.each([
    [{ platform: "MacIntel", userAgent: "" }, true],
    [{ platform: "iPad", userAgent: "" }, true],
    [{ platform: "Linux x86_64", userAgent: "Mozilla/5.0 (Macintosh; Intel Mac OS X)" }, true],
    [{ platform: "Linux x86_64", userAgent: "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15" }, false],
  ])("reads %j as a Mac: %s", (nav, mac) => {
    expect(isMacPlatform(nav)).toBe(mac);
  });
});
