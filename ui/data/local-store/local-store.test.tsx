// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  readStoredJson,
  readStoredText,
  removeStored,
  storeText,
  useStoredText,
  writeStoredJson,
  writeStoredText,
} from "./local-store";
import { storageKeys } from "./storage-keys";

function Shown({ storageKey }: { storageKey: string }) {
  return <p data-testid="shown">{useStoredText(storageKey) ?? "(none)"}</p>;
}

describe("the guarded local store", () => {
  afterEach(() => {
    cleanup();
    localStorage.clear();
    vi.restoreAllMocks();
  });

  it("reads damaged JSON as nothing and round-trips what it wrote", () => {
    localStorage.setItem("damaged", "{not json");
    expect(readStoredJson("damaged")).toBeUndefined();
    expect(readStoredJson("absent")).toBeUndefined();
    expect(writeStoredJson("kept", { a: [1, 2] })).toBe(true);
    expect(readStoredJson("kept")).toEqual({ a: [1, 2] });
    expect(removeStored("kept")).toBe(true);
    expect(readStoredText("kept")).toBeNull();
  });

  it("reports a refused write or removal instead of throwing", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    vi.spyOn(Storage.prototype, "removeItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    expect(writeStoredText("key", "value")).toBe(false);
    expect(writeStoredJson("key", 1n)).toBe(false);
    expect(removeStored("key")).toBe(false);
    const refused = storeText("key", "value");
    expect(refused.stored ? null : (refused.error as DOMException).name).toBe("QuotaExceededError");
  });

  it("names no stored text twice, and no key is the start of another key's family", () => {
    const fixed = Object.values(storageKeys as Record<string, unknown>).filter(
      (key): key is string => typeof key === "string",
    );
    expect(new Set(fixed).size).toBe(fixed.length);
    const families = [
      storageKeys.projectOverviewLayout(""),
      storageKeys.strategyDraft(""),
      storageKeys.frameworkDraft("", ""),
      storageKeys.noteDraft(""),
    ];
    for (const key of fixed.filter((key) => key !== storageKeys.projectOverviewLayoutPrefix)) {
      expect(
        families.some((family) => key.startsWith(family)),
        key,
      ).toBe(false);
    }
  });

  it("keeps a component current with writes here and in another window", () => {
    render(<Shown storageKey="watched" />);
    expect(screen.getByTestId("shown").textContent).toBe("(none)");
    act(() => void writeStoredText("watched", "one"));
    expect(screen.getByTestId("shown").textContent).toBe("one");
    act(() => void writeStoredText("other", "ignored"));
    expect(screen.getByTestId("shown").textContent).toBe("one");
    act(() => {
      localStorage.setItem("watched", "two");
      window.dispatchEvent(new StorageEvent("storage", { key: "watched" }));
    });
    expect(screen.getByTestId("shown").textContent).toBe("two");
    act(() => void removeStored("watched"));
    expect(screen.getByTestId("shown").textContent).toBe("(none)");
  });
});
