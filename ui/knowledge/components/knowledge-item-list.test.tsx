// @vitest-environment jsdom
// The knowledge list of a large project draws a screenful of rows for its first
// view: each row is a sortable with its own buttons, and a whole step of them
// (a hundred) drawn before the first paint made a project of thousands of notes
// open its knowledge page far later than a small one.
import { cleanup, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Note } from "../../data";
import { ScriptedIntersectionObserver } from "../../testing/scripted-intersection-observer";
import { keepGrowingListMarkersUnseen } from "../../testing/unseen-intersection-observer";
import { knowledgeItems } from "../services/knowledge-items";
import { KnowledgeItemList, knowledgeListStep } from "./knowledge-item-list";

keepGrowingListMarkersUnseen();
afterEach(cleanup);

const note = (index: number): Note => ({
  id: `note-${index}`,
  title: `Note ${index}`,
  content: `Paragraph of note ${index}.`,
  projectId: "p1",
  createdAt: "2026-01-01T00:00:00.000Z",
  updatedAt: new Date(Date.UTC(2026, 0, 1, 0, 0, 0, 2000 - index)).toISOString(),
  metadata: {},
});

type Item = ReturnType<typeof knowledgeItems>[number];

function drawnRows(items: readonly Item[], selectedKey: string | null, buttonsFor: (item: Item) => null = () => null) {
  render(
    <KnowledgeItemList
      items={items}
      selectedKey={selectedKey}
      sortable
      onSelect={() => {}}
      onReorder={() => {}}
      buttonsFor={buttonsFor}
    />,
  );
  const list = screen.getByRole("list", { name: "Knowledge items" });
  return within(list)
    .getAllByRole("listitem")
    .filter((row) => !row.hasAttribute("data-growing-list-marker"));
}

describe("the knowledge list's first view", () => {
  const items = knowledgeItems(
    Array.from({ length: 2000 }, (_, index) => note(index)),
    [],
  );

  it("draws only the rows its pane shows of thousands of notes", () => {
    expect(knowledgeListStep).toBeLessThan(50);
    const rows = drawnRows(items, null);
    expect(rows).toHaveLength(knowledgeListStep);
    expect(rows[0]?.dataset.itemName).toBe("Note 0.md");
  });

  it("still draws the selected note when it lies further down", () => {
    const rows = drawnRows(items, "note:note-120");
    expect(rows).toHaveLength(121);
    expect(rows.at(-1)?.dataset.itemName).toBe("Note 120.md");
  });

  it("draws a small project's notes whole", () => {
    expect(drawnRows(items.slice(0, 20), null)).toHaveLength(20);
  });
});

describe("the knowledge list growing as it scrolls", () => {
  it("draws the content of the rows it adds, not again that of the rows it had", () => {
    const items = knowledgeItems(
      Array.from({ length: 100 }, (_, index) => note(index)),
      [],
    );
    const buttonsFor = vi.fn((_item: Item) => null);
    expect(drawnRows(items, null, buttonsFor)).toHaveLength(knowledgeListStep);
    expect(buttonsFor).toHaveBeenCalledTimes(knowledgeListStep);
    ScriptedIntersectionObserver.show();
    expect(screen.getByRole("list", { name: "Knowledge items" }).querySelectorAll("[data-item-key]")).toHaveLength(
      2 * knowledgeListStep,
    );
    expect(buttonsFor).toHaveBeenCalledTimes(2 * knowledgeListStep);
    expect(buttonsFor.mock.calls.slice(knowledgeListStep).map(([item]) => item.name)).toEqual(
      items.slice(knowledgeListStep, 2 * knowledgeListStep).map((item) => item.name),
    );
  });
});
