import { describe, expect, it } from "vitest";
import { assistantDraftAfterSave, assistantSavePatch, clampWholeNumber, readThemeDraft } from "./settings-drafts";
import { initialCategoryOf } from "./settings-categories";
import { initialSelection, progressPercent, removesActiveData, uninstallPhases } from "./uninstall-phases";
import { assistantSettingsDefaults, type AssistantSettings } from "../../data";
import { builtCategoryIds } from "../../shell/routes/settings-sections";

describe("settings drafts", () => {
  it.each([
    ["0", 1, 60, 1],
    ["250", 0, 100, 100],
    ["2.6", 1, 999, 3],
    ["abc", 1, 60, 1],
    ["", 0, 100, 0],
    ["-5", 0, 100, 0],
    ["42.4", 1, 60, 42],
  ])("reads %j in %d…%d as %d", (text, min, max, expected) => {
    expect(clampWholeNumber(text, min, max)).toBe(expected);
  });

  it.each([
    ["blue", "system"],
    [null, "system"],
    ["light", "light"],
    ["dark", "dark"],
    ["system", "system"],
    ["Dark", "system"],
  ])("reads the stored theme %j as %s", (stored, expected) => {
    expect(readThemeDraft(stored)).toBe(expected);
  });

  it("keeps typed keys the store answered blank, and takes stored keys and validation otherwise", () => {
    const base = assistantSettingsDefaults() as AssistantSettings;
    const draft = {
      ...base,
      temperature: 0.3,
      apiKeys: { openai: "  sk-typed  ", anthropic: "typed-a" },
      searchApiKeys: { tavily: " tv " },
    };
    const saved = {
      ...base,
      apiKeys: { openai: "", anthropic: "stored-a" },
      searchApiKeys: { tavily: "" },
      apiKeyValidation: { anthropic: { state: "valid" as const } },
    };
    const next = assistantDraftAfterSave(draft, saved);
    expect(next.apiKeys.openai).toBe("sk-typed");
    expect(next.apiKeys.anthropic).toBe("stored-a");
    expect(next.searchApiKeys.tavily).toBe("tv");
    expect(next.apiKeyValidation).toEqual({ anthropic: { state: "valid" } });
    expect(next.temperature).toBe(0.3);
  });

  it("saves only the keys the user changed, and keeps an unreadable key unreadable", () => {
    // Saving the whole draft used to send every key field, so a key the
    // keyring could not read at opening went out blank and was deleted.
    const base = assistantSettingsDefaults() as AssistantSettings;
    const current = {
      ...base,
      apiKeys: { anthropic: "stored-a", gemini: "", perplexity: "" },
      searchApiKeys: { tavily: "tv" },
    };
    const draft = { ...current, temperature: 0.2, apiKeys: { ...current.apiKeys, perplexity: "pplx-new" } };
    const patch = assistantSavePatch(draft, current);
    expect(patch.apiKeys).toEqual({ perplexity: "pplx-new" });
    expect(patch.searchApiKeys).toEqual({});
    expect(patch.temperature).toBe(0.2);
    expect(assistantSavePatch(draft, undefined)).toBe(draft);

    const after = assistantDraftAfterSave(current, {
      ...current,
      apiKeys: { anthropic: "stored-a", gemini: "", perplexity: "" },
    });
    expect("openai" in after.apiKeys).toBe(false);
    expect(assistantSavePatch(after, current).apiKeys).toEqual({});
  });

  it.each([
    ["workspace-storage", "workspace-storage"],
    ["navigation-pane", "navigation-pane"],
    ["general", "general"],
    ["nope", "general"],
    [undefined, "general"],
  ])("opens category %j as %s", (requested, expected) => {
    expect(initialCategoryOf(requested, builtCategoryIds)).toBe(expected);
  });

  it("opens General for a known category whose section is not mounted", () => {
    expect(initialCategoryOf("vector-database", new Set(["general", "workspace-storage"]))).toBe("general");
  });
});

const component = (id: string, removable = true, checkedByDefault = true) => ({
  id,
  label: id,
  description: "",
  byteSize: 0,
  removable,
  checkedByDefault,
});

const linuxPreview = {
  platform: "linux",
  installMethod: "linuxUnknown",
  components: [
    component("application", false),
    component("workspace-db"),
    component("files-db"),
    component("app-config"),
    component("transcription-models", false, false),
  ],
  isActiveWorkspaceAtDefault: true,
  isActiveFilesDbAtDefault: false,
};

const ids = (selection: Record<string, boolean>, preview = linuxPreview) =>
  uninstallPhases(preview, selection).map((p) => p.id);

describe("uninstall phases", () => {
  it.each([
    ["only app-config", { "app-config": true }, ["close-db", "app-config", "exit"]],
    ["nothing", {}, []],
    [
      "everything",
      { "workspace-db": true, "files-db": true, "app-config": true },
      ["close-db", "workspace-db", "files-db", "app-config", "exit"],
    ],
    ["a component that cannot be removed", { "transcription-models": true, application: true }, []],
    ["the files database", { "files-db": true }, ["close-db", "files-db", "exit"]],
  ])("lists the phases for %s", (_name, selection, expected) => {
    expect(ids(selection)).toEqual(expected);
  });

  it("launches the uninstaller only for an installer-registered Windows install", () => {
    const windows = {
      ...linuxPreview,
      platform: "windows",
      installMethod: "windowsNsis",
      components: [component("application"), ...linuxPreview.components.slice(1)],
    };
    expect(ids({ application: true }, windows)).toEqual(["application", "exit"]);
    expect(ids({ application: true }, { ...windows, installMethod: "windowsUnknown" })).toEqual([]);
  });

  it("starts with the removable defaults ticked", () => {
    expect(initialSelection(linuxPreview)).toEqual({
      application: false,
      "workspace-db": true,
      "files-db": true,
      "app-config": true,
      "transcription-models": false,
    });
  });

  // A purge of the active database used to leave the program running on a
  // database without tables.
  it.each([
    ["the active workspace database", { "workspace-db": true }, true],
    ["a leftover files database", { "files-db": true }, false],
    ["storage.json", { "app-config": true }, true],
    ["nothing", {}, false],
  ])("ends the program after removing %s: %s", (_name, selection, expected) => {
    expect(removesActiveData(linuxPreview, uninstallPhases(linuxPreview, selection))).toBe(expected);
  });

  it.each([
    [0, 0, 0],
    [1, 3, 33],
    [2, 3, 67],
    [4, 4, 100],
  ])("shows %d of %d phases as %d %%", (done, total, percent) => {
    expect(progressPercent(done, total)).toBe(percent);
  });
});
