// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { resetAppStore, useAppStore } from "../../stores/app-store";
import { uiPreferenceKeys } from "../../stores";
import { installMediaQueries, renderShell } from "../testing/render-shell";

beforeEach(() => {
  resetAppStore();
  localStorage.clear();
  installMediaQueries();
});
afterEach(() => cleanup());

const theme = () => document.documentElement.dataset.theme;
const tabTitles = () =>
  within(screen.getByRole("tablist"))
    .queryAllByRole("tab")
    .map((tab) => tab.textContent);

describe("the root layout outside the desktop shell", () => {
  it.each(["/", "/projects", "/notes", "/tasks", "/tavorin-tour"])("sends %s home", async (path) => {
    const shell = await renderShell(path);
    expect(shell.pathname()).toBe("/home");
    expect(await screen.findByRole("heading", { name: "Workspace overview" })).toBeTruthy();
  });

  it("shows an address without a page as not found, in the frame", async () => {
    await renderShell("/unknown/page");
    expect(await screen.findByText("Page not found")).toBeTruthy();
    expect(tabTitles()).toEqual(["Home"]);
  });

  it("opens the account page signed out, with its sign-in card, in the frame", async () => {
    await renderShell("/account?section=tolvan");
    expect(await screen.findByRole("heading", { name: "Sign in to Tavorin" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Continue with Google" })).toBeTruthy();
    expect(tabTitles()).toEqual(["Account"]);
  });

  it("makes the first click on Light mode show the light theme on a dark system", async () => {
    const media = installMediaQueries({ dark: true });
    await renderShell("/home");
    expect(theme()).toBe("dark");
    fireEvent.click(await screen.findByRole("button", { name: "Light mode" }));
    expect(theme()).toBe("light");
    expect(screen.getByRole("button", { name: "Dark mode" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Dark mode" }));
    expect(theme()).toBe("dark");
    media.set({ dark: false });
    expect(theme()).toBe("dark");
  });

  it("follows the system theme while the mode is system", async () => {
    const media = installMediaQueries({ dark: false });
    await renderShell("/home");
    expect(theme()).toBe("light");
    media.set({ dark: true });
    expect(theme()).toBe("dark");
  });

  it.each([
    [null, null, "system", "modal", false],
    ["dark", "window", "dark", "window", true],
    ["blue", "docked", "system", "modal", false],
  ])(
    "starts with the stored theme %j and panel behaviour %j",
    async (storedTheme, storedBehavior, mode, behavior, panelOpen) => {
      if (storedTheme) localStorage.setItem(uiPreferenceKeys.defaultTheme, storedTheme);
      if (storedBehavior) localStorage.setItem(uiPreferenceKeys.contextPanelBehavior, storedBehavior);
      await renderShell("/home");
      await waitFor(() => expect(useAppStore.getState().themeMode).toBe(mode));
      expect(useAppStore.getState()).toMatchObject({ contextPanelBehavior: behavior, miniChatPanelOpen: panelOpen });
      expect(localStorage.getItem(uiPreferenceKeys.contextPanelBehavior)).toBe(behavior);
    },
  );

  it("opens a tab per page, reuses it, and closes tabs back to the left neighbour", async () => {
    const shell = await renderShell("/home");
    await waitFor(() => expect(tabTitles()).toEqual(["Home"]));
    fireEvent.click(screen.getByRole("link", { name: "Settings" }));
    await waitFor(() => expect(tabTitles()).toEqual(["Settings", "Home"]));
    fireEvent.click(screen.getByRole("link", { name: "About" }));
    await waitFor(() => expect(tabTitles()).toEqual(["About", "Settings", "Home"]));
    expect(screen.queryByText("Find direction. Take action.", { selector: "header span" })).toBeNull();

    fireEvent.click(screen.getByRole("tab", { name: /Settings/ }));
    await waitFor(() => expect(shell.pathname()).toBe("/settings"));
    expect(tabTitles()).toEqual(["About", "Settings", "Home"]);

    fireEvent.click(screen.getByRole("button", { name: "Close Settings" }));
    await waitFor(() => expect(shell.pathname()).toBe("/about"));
    expect(tabTitles()).toEqual(["About", "Home"]);
    expect(screen.getByRole("tab", { name: /About/ }).getAttribute("aria-selected")).toBe("true");
    expect(screen.getByText("Find direction. Take action.", { selector: "header span" })).toBeTruthy();
  });

  it("draws no window buttons outside the desktop shell", async () => {
    await renderShell("/home");
    await screen.findByRole("tablist");
    expect(screen.queryByRole("button", { name: "Close window" })).toBeNull();
  });
});
