// @vitest-environment jsdom
import { useState } from "react";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { normalizeNavigationPaneSettings, type NavigationPaneSettings } from "../../data";
import { NavigationPaneSettingsSection, reorderedList } from "./navigation-pane-settings-section";

afterEach(() => cleanup());

function Harness({ seen }: { seen: NavigationPaneSettings[] }) {
  const [draft, setDraft] = useState(() => normalizeNavigationPaneSettings({}));
  return (
    <NavigationPaneSettingsSection
      draft={draft}
      onChange={(patch) =>
        setDraft((current) => {
          const next = { ...current, ...patch };
          seen.push(next);
          return next;
        })
      }
    />
  );
}

describe("the Navigation Pane settings", () => {
  it.each([
    ["0", 1],
    ["12.6", 10],
    ["abc", 1],
    ["4", 4],
  ])("stores %j typed into Visible entries as %i", (typed, stored) => {
    const seen: NavigationPaneSettings[] = [];
    render(<Harness seen={seen} />);
    fireEvent.change(screen.getByLabelText("Visible entries"), { target: { value: typed } });
    expect(seen.at(-1)?.recentEntriesVisibleCount).toBe(stored);
  });

  it("enables Visible projects only for the partial behaviour", () => {
    const seen: NavigationPaneSettings[] = [];
    render(<Harness seen={seen} />);
    const field = screen.getByLabelText("Visible projects") as HTMLInputElement;
    expect(field.disabled).toBe(false);
    fireEvent.click(screen.getByRole("radio", { name: /^Full/ }));
    expect(seen.at(-1)?.projectCollapseBehavior).toBe("full");
    expect(field.disabled).toBe(true);
  });

  it("offers a handle for every section, folder and panel", () => {
    render(<Harness seen={[]} />);
    for (const label of [
      "Controls",
      "Waypoints",
      "Projects",
      "Recents",
      "Strategy",
      "Knowledge Base",
      "Artifacts",
      "Progress",
      "Trends & Analysis",
    ]) {
      expect(screen.getByRole("button", { name: `Reorder ${label}` })).toBeTruthy();
    }
  });
});

describe("reorderedList", () => {
  it.each([
    [["a", "b", "c", "d"], "c", "a", ["c", "a", "b", "d"]],
    [["a", "b", "c", "d"], "a", "c", ["b", "c", "a", "d"]],
    [["a", "b"], "a", "a", ["a", "b"]],
    [["a", "b"], "a", null, ["a", "b"]],
  ])("moves in %j %s onto %s", (list, active, over, expected) => {
    expect(reorderedList(list, active, over)).toEqual(expected);
  });
});
