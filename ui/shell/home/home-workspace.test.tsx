// @vitest-environment jsdom
import { cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { resetAppStore } from "../../stores/app-store";
import { installMediaQueries, renderShell } from "../testing/render-shell";
import { homeDashboardStorageKey } from "./home-dashboard-layout";

beforeEach(() => {
  resetAppStore();
  localStorage.clear();
  installMediaQueries();
});
afterEach(() => cleanup());

const stacks = () => screen.queryAllByRole("region", { name: "Card stack" });
const storedTemplates = () =>
  (JSON.parse(localStorage.getItem(homeDashboardStorageKey) ?? "[]") as { cards: { templateId: string }[] }[]).map(
    (stack) => stack.cards.map((card) => card.templateId),
  );

describe("the home page", () => {
  it("shows the default dashboard and stores it", async () => {
    await renderShell("/home");
    expect(await screen.findByRole("heading", { name: "Workspace overview" })).toBeTruthy();
    expect(stacks()).toHaveLength(2);
    // The first stack rotates every few seconds, so on a slow machine it may have moved on.
    expect(screen.getByText(/^[A-Z][a-z ]+ · [1-7] of 7$/)).toBeTruthy();
    expect(within(stacks()[1]!).getByRole("heading", { name: "Recent activity" })).toBeTruthy();
    expect(storedTemplates()).toHaveLength(2);
    expect(storedTemplates()[0]![0]).toBe("highlight:progress-snapshot");
    expect(storedTemplates()[1]).toEqual(["recent_activity"]);
  });

  it("adds a card as a new stack, adds and reorders cards, and deletes stacks down to the empty page", async () => {
    await renderShell("/home");
    fireEvent.click(await screen.findByRole("button", { name: "Add Card" }));
    fireEvent.click(
      within(screen.getByRole("dialog", { name: "Add Card" })).getByRole("button", { name: /^News spotlight/ }),
    );
    expect(stacks()).toHaveLength(3);
    expect(storedTemplates()[2]).toEqual(["highlight:news-spotlight"]);

    fireEvent.click(within(stacks()[2]!).getByRole("button", { name: "Add to card stack" }));
    const addTo = screen.getByRole("dialog", { name: "Add to Card Stack" });
    expect(within(addTo).queryByRole("button", { name: /^News spotlight/ })).toBeNull();
    fireEvent.click(within(addTo).getByRole("button", { name: /^Recent chats/ }));
    expect(storedTemplates()[2]).toEqual(["highlight:news-spotlight", "highlight:recent-chats"]);

    fireEvent.click(within(stacks()[2]!).getByRole("button", { name: "Edit card stack" }));
    const edit = screen.getByRole("dialog", { name: "Edit Card Stack" });
    expect((within(edit).getByRole("button", { name: "Move News spotlight up" }) as HTMLButtonElement).disabled).toBe(
      true,
    );
    fireEvent.click(within(edit).getByRole("button", { name: "Move Recent chats up" }));
    expect(storedTemplates()[2]).toEqual(["highlight:recent-chats", "highlight:news-spotlight"]);
    fireEvent.click(within(edit).getByRole("button", { name: "Remove News spotlight" }));
    expect((within(edit).getByRole("button", { name: "Remove Recent chats" }) as HTMLButtonElement).disabled).toBe(
      true,
    );
    fireEvent.click(within(edit).getByRole("button", { name: "Close" }));

    for (let left = 3; left > 0; left -= 1) {
      fireEvent.click(within(stacks()[0]!).getByRole("button", { name: "Delete card stack" }));
      const confirm = screen.getByRole("dialog", { name: "Delete Card Stack" });
      fireEvent.click(within(confirm).getByRole("button", { name: "Delete stack" }));
      expect(stacks()).toHaveLength(left - 1);
    }
    expect(screen.getByRole("heading", { name: "Start your dashboard" })).toBeTruthy();
    // An empty page stores the default, which the next visit shows.
    expect(storedTemplates()).toHaveLength(2);
  });
});
