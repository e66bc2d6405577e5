// @vitest-environment jsdom
import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { flushPendingWrites } from "../../../data";
import { readVersionHistory } from "../../../workspace/planning/framework-versions";
import { useFrameworkWorkflow, type Drafts } from "./use-framework-workflow";

const keys = ["context", "risks"];

function setup(stored: Drafts, save: (draft: Drafts, changed: string[]) => Promise<void>) {
  return renderHook(
    ({ texts }) =>
      useFrameworkWorkflow({
        kind: "scqa",
        frameworkId: "f1",
        keys,
        stored: texts,
        save,
        versionDelayMs: 250,
        firstVersionLabel: "Version 1",
        savedMarkerMs: 1800,
      }),
    { initialProps: { texts: stored } },
  );
}

describe("useFrameworkWorkflow", () => {
  beforeEach(() => {
    localStorage.clear();
    vi.useFakeTimers();
  });
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it("runs an autosave that fell due during a running save once that save ends, so the last edit is stored", async () => {
    const saves: { draft: Drafts; finish: () => void }[] = [];
    const save = vi.fn((draft: Drafts) => new Promise<void>((finish) => saves.push({ draft: { ...draft }, finish })));
    const { result } = setup({ context: "", risks: "" }, save);
    act(() => result.current.setField("context", "first"));
    await act(async () => vi.advanceTimersByTime(600));
    expect(saves).toHaveLength(1);
    act(() => result.current.setField("context", "second"));
    await act(async () => vi.advanceTimersByTime(600));
    expect(saves).toHaveLength(1);
    await act(async () => saves[0]!.finish());
    await act(async () => vi.advanceTimersByTime(600));
    expect(saves).toHaveLength(2);
    expect(saves[1]!.draft.context).toBe("second");
  });

  it("writes an edit still waiting on autosave when the page unmounts or the window asks, and opens with an unsaved draft", async () => {
    // A change typed less than the autosave delay before leaving was lost.
    const saved: Drafts[] = [];
    const save = vi.fn(async (draft: Drafts) => void saved.push({ ...draft }));
    const page = setup({ context: "", risks: "" }, save);
    act(() => page.result.current.setField("context", "before close"));
    await act(() => flushPendingWrites());
    expect(saved.at(-1)).toMatchObject({ context: "before close" });

    page.rerender({ texts: { context: "before close", risks: "" } });
    act(() => page.result.current.setField("risks", "before leaving"));
    await act(async () => page.unmount());
    expect(saved.at(-1)).toMatchObject({ risks: "before leaving" });

    // A save that never came back leaves the draft, which the next opening shows and saves.
    const failing = setup({ context: "before close", risks: "" }, () => Promise.reject(new Error("disk full")));
    act(() => failing.result.current.setField("risks", "still here"));
    await act(async () => failing.unmount());
    const reopened = setup({ context: "before close", risks: "" }, save);
    expect(reopened.result.current.draft).toMatchObject({ context: "before close", risks: "still here" });
    await act(async () => vi.advanceTimersByTime(600));
    expect(saved.at(-1)).toMatchObject({ risks: "still here" });
  });

  it("keeps an edit made while stored texts arrive, and takes the others", () => {
    const { result, rerender } = setup({ context: "a", risks: "b" }, async () => undefined);
    act(() => result.current.setField("context", "typed"));
    rerender({ texts: { context: "saved elsewhere", risks: "new risks" } });
    expect(result.current.draft).toMatchObject({ context: "typed", risks: "new risks" });
  });

  it("opens stored text without history as exactly one active version", () => {
    setup({ context: "stored", risks: "" }, async () => undefined).unmount();
    setup({ context: "stored", risks: "" }, async () => undefined);
    const history = readVersionHistory("scqa", "f1");
    expect(history.versions.map((version) => version.label)).toEqual(["Version 1"]);
    expect(history.activeVersionId).toBe(history.versions[0]!.id);
  });

  it("a generated result replaces the answer keys and becomes the active generated version", () => {
    const { result } = setup({ context: "old", risks: "old" }, async () => undefined);
    act(() => result.current.applyResult({ context: "new", risks: "" }, "generate"));
    expect(result.current.draft).toMatchObject({ context: "new", risks: "" });
    const history = readVersionHistory("scqa", "f1");
    expect(history.versions[0]).toMatchObject({
      label: "Version 2 · Generated",
      draftsByKey: { context: "new", risks: "" },
    });
    expect(history.activeVersionId).toBe(history.versions[0]!.id);
  });
});
