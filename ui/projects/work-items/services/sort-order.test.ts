import { describe, expect, it } from "vitest";
import { nextSortOrder, planDrop, planRowMove } from "./sort-order";

const column = (...orders: number[]) => orders.map((sortOrder, index) => ({ id: `t${index}`, sortOrder }));

describe("the sortOrder of a dropped card", () => {
  it.each([
    ["above a first card at 5000", column(5000, 6000), 0, 3976],
    ["between 1000 and 2000", column(1000, 2000), 1, 1500],
    ["into an empty column", column(), 0, 0],
    ["below the last card", column(1000, 2000), 2, 3024],
  ])("%s", (_, cards, index, expected) => {
    expect(planDrop(cards, index, "dragged")).toEqual({ sortOrder: expected, renumbered: [] });
  });

  it("renumbers the column in steps of 1024 once the midpoint meets a neighbour", () => {
    expect(planDrop(column(0, 1024, 1024, 5000), 2, "dragged")).toEqual({
      sortOrder: 2048,
      renumbered: [
        { id: "t2", sortOrder: 3072 },
        { id: "t3", sortOrder: 4096 },
      ],
    });
  });

  it("keeps a stable order through many drops into one gap", () => {
    // Halving one gap used to run out of precision after about fifty drops and give equal sortOrders.
    let cards = column(0, 1);
    for (let drop = 0; drop < 200; drop += 1) {
      const plan = planDrop(cards, 1, `d${drop}`);
      const renumbered = new Map(plan.renumbered.map((item) => [item.id, item.sortOrder]));
      cards = cards.map((card) => ({ ...card, sortOrder: renumbered.get(card.id) ?? card.sortOrder }));
      cards.splice(1, 0, { id: `d${drop}`, sortOrder: plan.sortOrder });
      const orders = cards.map((card) => card.sortOrder);
      expect([...orders].sort((a, b) => a - b)).toEqual(orders);
      expect(new Set(orders).size).toBe(orders.length);
    }
  });

  it("puts a new item after the largest existing one", () => {
    expect(nextSortOrder([])).toBe(0);
    expect(nextSortOrder(column(3, 1_700_000_000_000, 5))).toBe(1_700_000_001_024);
  });

  it("moves a table row and renumbers only the rows whose index changed", () => {
    expect(planRowMove(column(0, 1, 2), "t2", "t0")).toEqual([
      { id: "t2", sortOrder: 0 },
      { id: "t0", sortOrder: 1 },
      { id: "t1", sortOrder: 2 },
    ]);
    expect(planRowMove(column(0, 1, 2, 3), "t1", "t2")).toEqual([
      { id: "t2", sortOrder: 1 },
      { id: "t1", sortOrder: 2 },
    ]);
    expect(planRowMove(column(0, 1), "t1", "t1")).toEqual([]);
  });
});
