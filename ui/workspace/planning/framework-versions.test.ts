// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import type { FrameworkVersion } from "./planning-types";
import {
  addFrameworkVersion,
  autosaveChangedEvent,
  deleteFrameworkVersion,
  readFrameworkAutosave,
  readVersionHistory,
  removeVersionHistories,
  setActiveFrameworkVersion,
  updateFrameworkVersionDrafts,
  versionsChangedEvent,
  versionsStorageKey,
  writeFrameworkAutosave,
  writeVersionHistory,
} from "./framework-versions";
import { formatVersionTimestamp, frameworkVersionCopyLabel, frameworkVersionLabel } from "./version-labels";

const version = (id: string, createdAt: string, extra: Partial<FrameworkVersion> = {}): FrameworkVersion => ({
  id,
  label: id,
  source: "manual",
  createdAt,
  updatedAt: createdAt,
  draftsByKey: {},
  ...extra,
});
const store = (value: unknown) => localStorage.setItem(versionsStorageKey("swot"), JSON.stringify(value));
const ids = (kind: "swot" | "opord", instanceId: string) =>
  readVersionHistory(kind, instanceId).versions.map((entry) => entry.id);

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe("reading a version history", () => {
  it("answers an empty history for a missing, damaged or foreign store", () => {
    expect(readVersionHistory("swot", "f1")).toEqual({ activeVersionId: null, versions: [] });
    for (const stored of ["{oops", "[]", "3", "null", '{"f1":[]}', '{"f1":{"versions":"no"}}']) {
      localStorage.setItem(versionsStorageKey("swot"), stored);
      expect(readVersionHistory("swot", "f1"), stored).toEqual({ activeVersionId: null, versions: [] });
    }
  });

  it("keeps only well-formed versions and their text drafts, newest first", () => {
    store({
      f1: {
        activeVersionId: "v-old",
        versions: [
          version("v-old", "2026-01-01T00:00:00.000Z", {
            draftsByKey: { "strengths.advantages": "Brand", n: 3 } as never,
          }),
          { id: "no-drafts", label: "x", createdAt: "2026-02-01T00:00:00.000Z", updatedAt: "x" },
          { ...version("bad-label", "2026-02-01T00:00:00.000Z"), label: 7 },
          "junk",
          version("v-new", "2026-03-01T00:00:00.000Z", { source: "imported" as never }),
        ],
      },
    });
    const history = readVersionHistory("swot", "f1");
    expect(history.activeVersionId).toBe("v-old");
    expect(history.versions.map((entry) => [entry.id, entry.source, entry.draftsByKey])).toEqual([
      ["v-new", "manual", {}],
      ["v-old", "manual", { "strengths.advantages": "Brand" }],
    ]);
  });

  it("activates the first stored version when the stored active id names none", () => {
    store({
      f1: {
        activeVersionId: "v-gone",
        versions: [version("v2", "2026-02-01T00:00:00.000Z"), version("v1", "2026-01-01T00:00:00.000Z")],
      },
    });
    expect(readVersionHistory("swot", "f1").activeVersionId).toBe("v2");
    store({ f1: { activeVersionId: 5, versions: [version("v1", "2026-01-01T00:00:00.000Z")] } });
    expect(readVersionHistory("swot", "f1").activeVersionId).toBe("v1");
  });
});

describe("writing versions", () => {
  it("adds versions first and active, keeps kinds and frameworks apart, and announces each write", () => {
    const heard = vi.fn();
    window.addEventListener(versionsChangedEvent("swot"), heard);
    const first = addFrameworkVersion("swot", "f1", {
      draftsByKey: { a: "1" },
      label: "Version 1",
      source: "manual",
      createdAt: "2026-01-01T00:00:00.000Z",
    });
    const second = addFrameworkVersion("swot", "f1", {
      draftsByKey: { a: "2" },
      label: "Version 2 · Generated",
      source: "generate",
    });
    addFrameworkVersion("opord", "f1", {
      draftsByKey: {},
      label: "Version 1 · Initial",
      source: "manual",
      id: "opord-v",
    });
    expect(first.id).toMatch(/^swot-version-[0-9a-f-]{36}$/);
    expect(readVersionHistory("swot", "f1")).toEqual({ activeVersionId: second.id, versions: [second, first] });
    expect(ids("opord", "f1")).toEqual(["opord-v"]);
    expect(readVersionHistory("swot", "f2").versions).toEqual([]);
    expect(heard).toHaveBeenCalledTimes(2);
  });

  it("copies the drafts it is given", () => {
    const drafts = { a: "before" };
    const added = addFrameworkVersion("swot", "f1", { draftsByKey: drafts, label: "Version 1", source: "manual" });
    drafts.a = "after";
    expect(readVersionHistory("swot", "f1").versions[0]?.draftsByKey).toEqual({ a: "before" });
    expect(added.draftsByKey).toEqual({ a: "before" });
  });

  it("updates one version's drafts and time and leaves the active one", () => {
    store({
      f1: {
        activeVersionId: "v2",
        versions: [version("v2", "2026-02-01T00:00:00.000Z"), version("v1", "2026-01-01T00:00:00.000Z")],
      },
    });
    updateFrameworkVersionDrafts("swot", "f1", "v1", { a: "edited" });
    const history = readVersionHistory("swot", "f1");
    expect(history.activeVersionId).toBe("v2");
    expect(history.versions[1]).toMatchObject({
      id: "v1",
      draftsByKey: { a: "edited" },
      createdAt: "2026-01-01T00:00:00.000Z",
    });
    expect(history.versions[1]!.updatedAt > "2026-01-01T00:00:00.000Z").toBe(true);
  });

  it("activates a named version, or the newest when the id names none", () => {
    store({
      f1: {
        activeVersionId: "v2",
        versions: [version("v2", "2026-02-01T00:00:00.000Z"), version("v1", "2026-01-01T00:00:00.000Z")],
      },
    });
    setActiveFrameworkVersion("swot", "f1", "v1");
    expect(readVersionHistory("swot", "f1").activeVersionId).toBe("v1");
    setActiveFrameworkVersion("swot", "f1", "v-none");
    expect(readVersionHistory("swot", "f1").activeVersionId).toBe("v2");
    setActiveFrameworkVersion("swot", "f1", null);
    expect(readVersionHistory("swot", "f1").activeVersionId).toBe("v2");
  });

  it("activates the newest remaining version when the active one is deleted, and none after the last", () => {
    store({
      f1: {
        activeVersionId: "v2",
        versions: [
          version("v3", "2026-03-01T00:00:00.000Z"),
          version("v2", "2026-02-01T00:00:00.000Z"),
          version("v1", "2026-01-01T00:00:00.000Z"),
        ],
      },
    });
    deleteFrameworkVersion("swot", "f1", "v1");
    expect(readVersionHistory("swot", "f1").activeVersionId).toBe("v2");
    deleteFrameworkVersion("swot", "f1", "v2");
    expect(readVersionHistory("swot", "f1")).toMatchObject({ activeVersionId: "v3" });
    deleteFrameworkVersion("swot", "f1", "v3");
    expect(readVersionHistory("swot", "f1")).toEqual({ activeVersionId: null, versions: [] });
  });

  it("leaves the stored histories as they were when storage refuses a write", () => {
    const kept = addFrameworkVersion("swot", "f1", { draftsByKey: {}, label: "Version 1", source: "manual" });
    const heard = vi.fn();
    window.addEventListener(versionsChangedEvent("swot"), heard);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(() =>
      addFrameworkVersion("swot", "f1", { draftsByKey: {}, label: "Version 2", source: "manual" }),
    ).not.toThrow();
    vi.restoreAllMocks();
    expect(readVersionHistory("swot", "f1")).toEqual({ activeVersionId: kept.id, versions: [kept] });
    expect(heard).toHaveBeenCalledTimes(1);
  });

  it("removes the histories of given frameworks from every kind and keeps the others", () => {
    addFrameworkVersion("swot", "f1", { draftsByKey: {}, label: "Version 1", source: "manual", id: "s1" });
    addFrameworkVersion("swot", "f2", { draftsByKey: {}, label: "Version 1", source: "manual", id: "s2" });
    addFrameworkVersion("opord", "f3", { draftsByKey: {}, label: "Version 1", source: "manual", id: "o3" });
    writeVersionHistory("scqa", "f4", { activeVersionId: null, versions: [] });
    removeVersionHistories(["f1", "f3", "f9"]);
    expect(ids("swot", "f1")).toEqual([]);
    expect(ids("swot", "f2")).toEqual(["s2"]);
    expect(ids("opord", "f3")).toEqual([]);
    expect(JSON.parse(localStorage.getItem(versionsStorageKey("opord"))!)).toEqual({});
  });
});

describe("the autosave switch", () => {
  it.each([
    [null, true],
    ["true", true],
    ["false", false],
    ["False", true],
    ["", true],
    ["0", true],
  ])("reads the stored %j as %j", (stored, enabled) => {
    if (stored !== null) localStorage.setItem("tavorin-swot-autosave", stored);
    expect(readFrameworkAutosave("swot")).toBe(enabled);
  });

  it("stores the switch per kind and announces it", () => {
    const heard = vi.fn();
    window.addEventListener(autosaveChangedEvent("opord"), (event) => heard((event as CustomEvent).detail));
    writeFrameworkAutosave("opord", false);
    expect(localStorage.getItem("tavorin-opord-autosave")).toBe("false");
    expect(readFrameworkAutosave("opord")).toBe(false);
    expect(readFrameworkAutosave("swot")).toBe(true);
    expect(heard).toHaveBeenCalledWith({ enabled: false });
  });
});

describe("version labels and times", () => {
  const versions = (count: number) =>
    Array.from({ length: count }, (_, index) => version(`v${index}`, "2026-01-01T00:00:00.000Z"));

  it.each([
    ["generate", 2, "Version 3 · Generated"],
    ["revise", 0, "Version 1 · Revised"],
    ["manual", 2, "Version 3"],
    ["other", 4, "Version 5"],
  ])("labels a %s version after %i others", (source, count, label) => {
    expect(frameworkVersionLabel(source, versions(count))).toBe(label);
  });

  it("numbers from the count, so a deletion repeats a label, and marks copies", () => {
    addFrameworkVersion("swot", "f1", {
      draftsByKey: {},
      label: frameworkVersionLabel("manual", []),
      source: "manual",
    });
    const history = () => readVersionHistory("swot", "f1").versions;
    addFrameworkVersion("swot", "f1", {
      draftsByKey: {},
      label: frameworkVersionLabel("manual", history()),
      source: "manual",
    });
    const third = addFrameworkVersion("swot", "f1", {
      draftsByKey: {},
      label: frameworkVersionLabel("generate", history()),
      source: "generate",
    });
    expect(third.label).toBe("Version 3 · Generated");
    deleteFrameworkVersion("swot", "f1", history()[2]!.id);
    expect(frameworkVersionLabel("manual", history())).toBe("Version 3");
    expect(frameworkVersionCopyLabel(history())).toBe("Version 3 · Copy");
  });

  it.each([
    [new Date(2026, 2, 5, 15, 7), "Mar 5, 2026, 3:07 PM"],
    [new Date(2026, 11, 31, 0, 5), "Dec 31, 2026, 12:05 AM"],
    [new Date(2027, 0, 1, 12, 0), "Jan 1, 2027, 12:00 PM"],
  ])("shows %s as %j in local time", (date, shown) => {
    expect(formatVersionTimestamp(date.toISOString())).toBe(shown);
  });

  it.each([["not a date"], [""]])("answers %j unchanged", (text) => {
    expect(formatVersionTimestamp(text)).toBe(text);
  });
});
