import { describe, expect, it, vi } from "vitest";
import { hasSecretService } from "../../testing/native-test-bridge";
import { useNativeWorkspace } from "../../testing/native-workspace";
import { getWorkspaceDbExecutor } from "../api/executor";
import { SettingsRepository } from "../api/settings/settings-repository";
import { assistantSettingsDefaults } from "./assistant-settings";
import { normalizeNavigationPaneSettings } from "./settings-records";
import { secretSentinel, SettingsService, settingsKeys } from "./settings-service";

const storedRow = async (key: string) => {
  const db = await getWorkspaceDbExecutor();
  const rows = await db.select("SELECT value, updated_at FROM workspace_settings WHERE key = $1", [key]);
  return rows[0] ? { value: JSON.parse(String(rows[0].value)), updatedAt: rows[0].updated_at } : null;
};

const writeRow = (key: string, value: string) => new SettingsRepository().set(key, value);

const keyRing = hasSecretService() ? describe : describe.skip;

describe("SettingsService records", () => {
  const native = useNativeWorkspace();
  const service = new SettingsService();

  it("gives the defaults for a missing, damaged or null row", async () => {
    const defaults = await service.getHomePageSettings();
    expect(defaults.cardRotationSeconds).toBe(5);
    for (const damaged of ["{oops", "null"]) {
      await writeRow(settingsKeys.homePage, damaged);
      expect(await service.getHomePageSettings()).toEqual(defaults);
      await writeRow(settingsKeys.navigationPane, damaged);
      expect(await service.getNavigationPaneSettings()).toEqual(normalizeNavigationPaneSettings({}));
    }
    expect(await service.getProductTourState()).toEqual({ version: 1, status: "not_started" });
  });

  it("stores each update normalised and answers it as stored", async () => {
    await writeRow(
      settingsKeys.insights,
      JSON.stringify({ trendsRefreshAmount: 3, recommendationRefreshUnit: "days" }),
    );
    const updated = await service.updateInsightsSettings({ trendsRefreshAmount: 0, newsFeedRefreshUnit: "years" });
    expect(updated).toMatchObject({
      trendsRefreshAmount: 1,
      recommendationRefreshUnit: "days",
      newsFeedRefreshUnit: "years",
    });
    const row = await storedRow(settingsKeys.insights);
    expect(row?.value).toEqual(updated);
    expect(row?.updatedAt).toMatch(/Z$/);

    const tour = await service.updateProductTourState({ status: "completed", completedAt: "2024-05-01T00:00:00.000Z" });
    expect(await service.getProductTourState()).toEqual(tour);
    await service.updateVectorDatabaseSettings({ embeddingDimensions: 5000 });
    expect((await service.getVectorDatabaseSettings()).embeddingDimensions).toBe(4096);
    await service.updateNewsFeedSettings({ retentionUnit: "months" });
    expect(await service.getNewsFeedSettings()).toEqual({ retentionAmount: 2, retentionUnit: "months" });
  });

  it("keeps both of two updates started together", async () => {
    const [, second] = await Promise.all([
      service.updateAssistantSettings({ verbosityLevel: "high" }),
      service.updateAssistantSettings({ assistantOutputFormat: "tables-lists" }),
      service.updateInsightsSettings({ trendsRefreshAmount: 4 }),
      service.updateInsightsSettings({ newsFeedRefreshUnit: "days" }),
    ]);
    expect(second).toMatchObject({ verbosityLevel: "high", assistantOutputFormat: "tables-lists" });
    expect((await storedRow(settingsKeys.assistant))?.value).toMatchObject({
      verbosityLevel: "high",
      assistantOutputFormat: "tables-lists",
    });
    expect(await service.getInsightsSettings()).toMatchObject({ trendsRefreshAmount: 4, newsFeedRefreshUnit: "days" });
  });

  it("reads no secret when there is no usable assistant row", async () => {
    expect(await service.getAssistantSettings()).toEqual(assistantSettingsDefaults());
    await writeRow(settingsKeys.assistant, "not json");
    expect(await service.getAssistantSettings()).toEqual(assistantSettingsDefaults());
    expect(native().callsOf("secure_read_secret")).toEqual([]);
  });

  it("lets a database failure reach the caller", async () => {
    native().override("workspace_db_execute", () =>
      Promise.reject("Could not execute database statement: database is locked"),
    );
    await expect(service.updateHomePageSettings({ cardRotationSeconds: 9 })).rejects.toThrow(
      "Could not execute database statement: database is locked",
    );
  });
});

keyRing("SettingsService credential store", () => {
  const native = useNativeWorkspace();
  const service = new SettingsService();
  const readBack = (secretId: string) => native().raw("secure_read_secret", { secretId });
  const deleteSecrets = async () => {
    for (const secretId of [
      "provider-key:openai",
      "provider-key:anthropic",
      "provider-key:mistral",
      "search-key:tavily",
    ]) {
      await native().raw("secure_delete_secret", { secretId });
    }
  };

  it("keeps keys out of the row and hands them back in plain", async () => {
    await deleteSecrets();
    const saved = await service.updateAssistantSettings({
      apiKeys: { openai: "  sk-open  " },
      searchApiKeys: { tavily: "tv-1" },
      temperature: 0.7,
    });
    expect(saved.apiKeys).toEqual({ openai: "sk-open", anthropic: "", gemini: "", perplexity: "" });
    expect(saved.searchApiKeys).toEqual({ tavily: "tv-1" });
    expect(saved.temperature).toBe(0.7);

    const row = await storedRow(settingsKeys.assistant);
    expect(row?.value.apiKeys).toEqual({ openai: secretSentinel, anthropic: "", gemini: "", perplexity: "" });
    expect(row?.value.searchApiKeys).toEqual({ tavily: secretSentinel });
    expect(JSON.stringify(row?.value)).not.toContain("sk-open");
    expect(await readBack("provider-key:openai")).toBe("sk-open");
    expect(await service.getAssistantSettings()).toEqual(saved);
  });

  it("clears a stored key given an empty text", async () => {
    await deleteSecrets();
    await service.updateAssistantSettings({ apiKeys: { openai: "sk-1", anthropic: "an-1" } });
    const cleared = await service.updateAssistantSettings({ apiKeys: { openai: "" } });
    expect(cleared.apiKeys).toMatchObject({ openai: "", anthropic: "an-1" });
    expect(await readBack("provider-key:openai")).toBeNull();
    expect((await storedRow(settingsKeys.assistant))?.value.apiKeys.openai).toBe("");
  });

  it("keeps the stored key when a patch carries the sentinel, and never stores the sentinel", async () => {
    // The sentinel used to count as an empty key: saving a record that still
    // carried it deleted the key it stood for.
    await deleteSecrets();
    await service.updateAssistantSettings({ apiKeys: { openai: "sk-1" }, searchApiKeys: { tavily: "tv-1" } });
    const stores = native().callsOf("secure_store_secret").length;
    const kept = await service.updateAssistantSettings({
      apiKeys: { openai: secretSentinel },
      searchApiKeys: { tavily: secretSentinel },
      temperature: 0.4,
    });
    expect(kept.apiKeys.openai).toBe("sk-1");
    expect(kept.searchApiKeys.tavily).toBe("tv-1");
    expect(await readBack("provider-key:openai")).toBe("sk-1");
    expect(await readBack("search-key:tavily")).toBe("tv-1");
    const written = native()
      .callsOf("secure_store_secret")
      .slice(stores)
      .map((call) => call.args.value);
    expect(written).not.toContain(secretSentinel);
    expect((await storedRow(settingsKeys.assistant))?.value.apiKeys.openai).toBe(secretSentinel);
  });

  it("keeps an unreadable key through a save that names it with the sentinel", async () => {
    await deleteSecrets();
    await service.updateAssistantSettings({ apiKeys: { openai: "sk-keep" } });
    native().override("secure_read_secret", () => Promise.reject("Could not store credentials securely: locked"));
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await service.updateAssistantSettings({ apiKeys: { openai: secretSentinel } });
    log.mockRestore();
    native().clearOverride("secure_read_secret");
    expect(await readBack("provider-key:openai")).toBe("sk-keep");
    expect((await storedRow(settingsKeys.assistant))?.value.apiKeys.openai).toBe(secretSentinel);
  });

  it("moves a plain key found in the row into the credential store on the first read", async () => {
    await deleteSecrets();
    await writeRow(settingsKeys.assistant, JSON.stringify({ apiKeys: { openai: " sk-plain ", mistral: "ms-1" } }));
    const settings = await service.getAssistantSettings();
    expect(settings.apiKeys).toMatchObject({ openai: "sk-plain", mistral: "ms-1" });
    expect(await readBack("provider-key:openai")).toBe("sk-plain");
    expect(await readBack("provider-key:mistral")).toBe("ms-1");
    const row = await storedRow(settingsKeys.assistant);
    expect(row?.value.apiKeys).toMatchObject({ openai: secretSentinel, mistral: secretSentinel });
  });

  it("drops a provider's validation when its key changes, unless the patch gives one", async () => {
    await deleteSecrets();
    await service.updateAssistantSettings({
      apiKeys: { openai: "a", anthropic: "b" },
      apiKeyValidation: { openai: { state: "valid" }, anthropic: { state: "valid" } },
    });
    const next = await service.updateAssistantSettings({ apiKeys: { openai: "a2", anthropic: "b" } });
    expect(next.apiKeyValidation).toEqual({ anthropic: { state: "valid" } });
    const checked = await service.updateAssistantSettings({
      apiKeys: { anthropic: "b2" },
      apiKeyValidation: { anthropic: { state: "invalid", checkedAt: "t" } },
    });
    expect(checked.apiKeyValidation).toEqual({ anthropic: { state: "invalid", checkedAt: "t" } });
  });

  it("fails the save with the store's sentence and leaves the row as it was", async () => {
    await deleteSecrets();
    await service.updateAssistantSettings({ selectedOllamaModel: "llama3" });
    const before = await storedRow(settingsKeys.assistant);
    const sentence = "Could not store credentials securely: Platform secure storage failure: refused";
    native().override("secure_store_secret", () => Promise.reject(sentence));
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await expect(
      service.updateAssistantSettings({ apiKeys: { openai: "sk-x" }, selectedOllamaModel: "other" }),
    ).rejects.toThrow(sentence);
    expect(log).toHaveBeenCalledWith('Failed to persist secret "provider-key:openai"', expect.anything());
    log.mockRestore();
    expect(await storedRow(settingsKeys.assistant)).toEqual(before);
  });

  it("never takes an unreadable key for a missing one", async () => {
    // A failed read used to hand out an empty key, which the next save of the
    // whole record then wrote back over the stored one.
    await deleteSecrets();
    await service.updateAssistantSettings({ apiKeys: { openai: "sk-keep", anthropic: "an-1" } });
    native().override("secure_read_secret", (args) =>
      args.secretId === "provider-key:openai"
        ? Promise.reject("Could not store credentials securely: locked")
        : native().raw("secure_read_secret", args),
    );
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const shown = await service.getAssistantSettings();
    expect(shown.apiKeys).toEqual({ anthropic: "an-1", gemini: "", perplexity: "" });

    await service.updateAssistantSettings({ ...shown, temperature: 0.2 });
    log.mockRestore();
    native().clearOverride("secure_read_secret");
    expect(await readBack("provider-key:openai")).toBe("sk-keep");
    expect((await storedRow(settingsKeys.assistant))?.value.apiKeys.openai).toBe(secretSentinel);
    expect((await service.getAssistantSettings()).apiKeys.openai).toBe("sk-keep");
  });

  it("keeps a plain key where it was when moving it fails, and tries again on the next read", async () => {
    await deleteSecrets();
    await writeRow(settingsKeys.assistant, JSON.stringify({ apiKeys: { openai: "sk-plain" } }));
    native().override("secure_store_secret", () => Promise.reject("Could not store credentials securely: locked"));
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect((await service.getAssistantSettings()).apiKeys.openai).toBe("sk-plain");
    expect(log).toHaveBeenCalledWith('Failed to migrate provider key "openai"', expect.anything());
    log.mockRestore();
    expect((await storedRow(settingsKeys.assistant))?.value.apiKeys.openai).toBe("sk-plain");
    native().clearOverride("secure_store_secret");
    await service.getAssistantSettings();
    expect((await storedRow(settingsKeys.assistant))?.value.apiKeys.openai).toBe(secretSentinel);
  });
});

describe("SettingsService without a credential store", () => {
  useNativeWorkspace({ env: { DBUS_SESSION_BUS_ADDRESS: undefined, DISPLAY: undefined } });
  const service = new SettingsService();

  it("refuses to save a key it cannot keep, and writes nothing", async () => {
    const log = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await expect(service.updateAssistantSettings({ apiKeys: { openai: "sk-x" } })).rejects.toThrow(
      /^Could not store credentials securely: /,
    );
    expect(await storedRow(settingsKeys.assistant)).toBeNull();
    await writeRow(settingsKeys.assistant, JSON.stringify({ apiKeys: { openai: secretSentinel } }));
    expect((await service.getAssistantSettings()).apiKeys).toEqual({});
    log.mockRestore();
  });
});
