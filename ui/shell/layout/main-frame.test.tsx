// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { uiPreferenceKeys } from "../../stores";
import { MainFrame, type MainFrameProps } from "./main-frame";

function setWindowWidth(width: number) {
  act(() => {
    Object.defineProperty(window, "innerWidth", { configurable: true, value: width });
    window.dispatchEvent(new Event("resize"));
  });
}

const frame = (props: Partial<MainFrameProps> = {}) => (
  <MainFrame
    activeContentTabId="home"
    sidebarExpanded
    sidebar={<nav>Sidebar</nav>}
    titleBar={<header>Title</header>}
    rightPanel={<div>Panel</div>}
    rightPanelBehavior="window"
    rightPanelShown
    onCloseRightPanel={() => {}}
    {...props}
  >
    <p>Page</p>
  </MainFrame>
);

const columns = () => (screen.getByText("Page").closest(".grid") as HTMLElement).style.gridTemplateColumns;

beforeEach(() => {
  localStorage.clear();
  setWindowWidth(1440);
});
afterEach(() => cleanup());

describe("the main frame", () => {
  it("lays out the sidebar and a docked panel side by side from 1024 pixels, and neither below", () => {
    const { rerender } = render(frame());
    expect(screen.getByRole("complementary", { name: "Mini-chat panel" })).toBeTruthy();
    expect(screen.getByRole("separator", { name: "Resize navigation pane" })).toBeTruthy();
    expect(columns()).toBe("280px minmax(0, 1fr)");

    setWindowWidth(1000);
    expect(screen.queryByRole("complementary", { name: "Mini-chat panel" })).toBeNull();
    expect(columns()).toBe("minmax(0, 1fr)");

    // What the root layout passes while the narrow-window rule holds.
    setWindowWidth(900);
    rerender(frame({ sidebarExpanded: false, rightPanelShown: false }));
    expect(columns()).toBe("72px minmax(0, 1fr)");
    expect(screen.queryByText("Panel")).toBeNull();

    setWindowWidth(1440);
    rerender(frame());
    expect(screen.getByRole("complementary", { name: "Mini-chat panel" })).toBeTruthy();
  });

  it("floats a modal panel over the content with a backdrop that closes it", () => {
    let closed = 0;
    render(frame({ rightPanelBehavior: "modal", onCloseRightPanel: () => (closed += 1) }));
    expect(screen.queryByRole("complementary")).toBeNull();
    expect(screen.getByRole("separator", { name: "Resize mini-chat panel" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Close mini-chat panel" }));
    expect(closed).toBe(1);
  });

  it("starts from the stored widths, clamped, and writes them back", () => {
    localStorage.setItem(uiPreferenceKeys.rightPanelWidth, "900");
    localStorage.setItem(uiPreferenceKeys.expandedSidebarWidth, "100");
    render(frame({ rightPanelBehavior: "modal" }));
    expect(screen.getByRole("separator", { name: "Resize mini-chat panel" }).getAttribute("aria-valuenow")).toBe("640");
    expect(localStorage.getItem(uiPreferenceKeys.rightPanelWidth)).toBe("640");
    expect(localStorage.getItem(uiPreferenceKeys.expandedSidebarWidth)).toBe("220");
  });

  it("resizes the docked panel as the pointer moves left, within its bounds", () => {
    render(frame());
    const handle = screen.getByRole("separator", { name: "Resize context panel" });
    fireEvent.pointerDown(handle, { button: 0, clientX: 1000 });
    expect(document.body.style.cursor).toBe("col-resize");
    fireEvent.pointerMove(window, { clientX: 900 });
    expect(handle.getAttribute("aria-valuenow")).toBe("400");
    fireEvent.pointerMove(window, { clientX: 1400 });
    expect(handle.getAttribute("aria-valuenow")).toBe("260");
    fireEvent.pointerUp(window);
    expect(document.body.style.cursor).toBe("");
    expect(localStorage.getItem(uiPreferenceKeys.rightPanelWidth)).toBe("260");
  });

  it("keeps a failing panel inside its own error view, with a retry that draws it again", () => {
    let failing = true;
    const Sidebar = () => {
      if (failing) throw new Error("Could not read the recent pages.");
      return <nav>Sidebar</nav>;
    };
    const quiet = vi.spyOn(console, "error").mockImplementation(() => {});
    render(frame({ sidebar: <Sidebar /> }));
    quiet.mockRestore();

    const alert = screen.getByRole("alert");
    expect(alert.textContent).toContain("The navigation pane could not be shown");
    expect(alert.textContent).toContain("Could not read the recent pages.");
    expect(screen.getByText("Page")).toBeTruthy();
    expect(screen.getByText("Title")).toBeTruthy();

    failing = false;
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    expect(screen.getByText("Sidebar")).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
  });
});
