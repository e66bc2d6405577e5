// @vitest-environment jsdom
import { act, renderHook } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { uiPreferenceKeys } from "./ui-preferences";
import {
  applyStoredOrder,
  clampCountInput,
  readKnowledgeItemOrder,
  readPlanningFrameworkOrder,
  removePlanningFrameworkOrder,
  usePlanningFrameworkOrder,
  writePlanningFrameworkOrder,
} from "./item-order";

beforeEach(() => localStorage.clear());

describe("applyStoredOrder", () => {
  const byId = (id: string) => id;
  it.each([
    [
      ["f1", "f2", "f3"],
      ["f3", "f9", "f1"],
      ["f3", "f1", "f2"],
    ],
    [["a", "b"], [], ["a", "b"]],
    [
      ["a", "b", "c"],
      ["c", "c", "a"],
      ["c", "a", "b"],
    ],
    [[], ["a"], []],
  ])("orders %j by %j", (items, stored, expected) => {
    expect(applyStoredOrder(items, stored, byId)).toEqual(expected);
  });
});

describe("the stored orders", () => {
  it("reads a damaged text as an empty order for every project", () => {
    localStorage.setItem(uiPreferenceKeys.planningFrameworkOrder, "{not json");
    localStorage.setItem(uiPreferenceKeys.knowledgeItemOrder, JSON.stringify({ p1: "note:n1" }));
    expect(readPlanningFrameworkOrder("p1")).toEqual([]);
    expect(readKnowledgeItemOrder("p1")).toEqual([]);
  });

  it("stores a new order even over a damaged text, and a page following the order sees it at once", () => {
    localStorage.setItem(uiPreferenceKeys.planningFrameworkOrder, "{not json");
    const followed = renderHook(() => usePlanningFrameworkOrder("p1"));
    expect(followed.result.current).toEqual([]);
    act(() => writePlanningFrameworkOrder("p1", ["f2", "f1"]));
    expect(readPlanningFrameworkOrder("p1")).toEqual(["f2", "f1"]);
    expect(followed.result.current).toEqual(["f2", "f1"]);
    act(() => removePlanningFrameworkOrder("p1"));
    expect(followed.result.current).toEqual([]);
  });
});

describe("clampCountInput", () => {
  it.each([
    ["0", 1],
    ["12.6", 10],
    ["3.4", 3],
    ["3.5", 4],
    ["-2", 1],
    ["abc", 1],
    ["", 1],
    ["7", 7],
  ])("%j gives %i", (text, expected) => {
    expect(clampCountInput(text)).toBe(expected);
  });
});
