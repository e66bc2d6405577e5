import { afterEach, describe, expect, it, vi } from "vitest";
import {
  knowledgeSearchMissing,
  registerKnowledgeSearch,
  searchForChat,
  searchPlanning,
  type KnowledgeSearch,
} from "./knowledge-search";

const fakeSearch = (): KnowledgeSearch => ({
  searchForChat: vi.fn(async () => []),
  searchPlanning: vi.fn(async () => []),
});

describe("the knowledge search registration", () => {
  const unregisters: (() => void)[] = [];
  afterEach(() => unregisters.splice(0).forEach((unregister) => unregister()));

  it("hands each call with its arguments to the search registered last", async () => {
    const first = fakeSearch();
    const second = fakeSearch();
    unregisters.push(registerKnowledgeSearch(first), registerKnowledgeSearch(second));
    await searchForChat("p1", "tides", { ollamaBaseUrl: "http://127.0.0.1:1" }, { maxResults: 3 });
    await searchPlanning("p1", "tides", undefined, ["situation.terrain"]);
    expect(second.searchForChat).toHaveBeenCalledWith(
      "p1",
      "tides",
      { ollamaBaseUrl: "http://127.0.0.1:1" },
      { maxResults: 3 },
    );
    expect(second.searchPlanning).toHaveBeenCalledWith("p1", "tides", undefined, ["situation.terrain"]);
    expect(first.searchForChat).not.toHaveBeenCalled();
  });

  it("keeps a newer registration when an older one is taken back", async () => {
    const older = registerKnowledgeSearch(fakeSearch());
    const newer = fakeSearch();
    unregisters.push(registerKnowledgeSearch(newer));
    older();
    await searchForChat("p1", "tides");
    expect(newer.searchForChat).toHaveBeenCalledTimes(1);
    unregisters.splice(0).forEach((unregister) => unregister());
    await expect(searchForChat("p1", "tides")).rejects.toThrow(knowledgeSearchMissing);
  });
});
