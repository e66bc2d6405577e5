// Reads, normalises and writes the workspace-wide settings records, one JSON row
// each in `workspace_settings`. Every get answers a full record (the defaults
// where the row is missing or damaged); every update is read, overlay, normalise,
// write, and answers the record as stored.
//
// API keys never reach the row: it holds "__zqaamt__" and the key lives in the
// credential store. Records handed out carry plain keys. A key the store could
// not read is left out of its map rather than read as "no key", so a later save
// of the whole record can neither blank nor delete it.
import { isPlainObject, type JsonObject } from "../api/conventions";
import { deleteSecret, providerSecretId, readSecret, searchSecretId, storeSecret } from "../api/settings/secret-store";
import { SettingsRepository } from "../api/settings/settings-repository";
import type {
  ApiKeyMap,
  AssistantSettings,
  AssistantSettingsPatch,
  HomePageSettings,
  InsightsSettings,
  NavigationPaneSettings,
  NewsFeedSettings,
  ProductTourState,
  VectorDatabaseSettings,
} from "../types/settings";
import {
  applyAssistantPatch,
  assistantFieldRules,
  assistantSettingsDefaults,
  normalizeAssistantSettings,
  normalizeValidation,
} from "./assistant-settings";
import { withoutUndefined } from "./normalize";
import {
  normalizeHomePageSettings,
  normalizeInsightsSettings,
  normalizeNavigationPaneSettings,
  normalizeNewsFeedSettings,
  normalizeProductTourState,
  normalizeVectorDatabaseSettings,
} from "./settings-records";

export const secretSentinel = "__zqaamt__";

export const settingsKeys = {
  assistant: "assistant-settings",
  navigationPane: "navigation-pane-settings",
  homePage: "home-page-settings",
  insights: "insights-settings",
  newsFeed: "news-feed-settings",
  vectorDatabase: "vector-database-settings",
  productTour: "product-tour-state",
} as const;

export interface AssistantSecretFallbacks {
  providerKeys?: Record<string, string>;
  searchKeys?: Record<string, string>;
}

// The two key maps and how their secrets are named and logged.
const keyKinds = [
  {
    field: "apiKeys",
    validation: "apiKeyValidation",
    secretId: providerSecretId,
    noun: "provider",
    fallback: "providerKeys",
  },
  {
    field: "searchApiKeys",
    validation: "searchApiKeyValidation",
    secretId: searchSecretId,
    noun: "search",
    fallback: "searchKeys",
  },
] as const;

function parseStored(text: string | null): unknown {
  if (text === null) return null;
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

// What a caller may see when the secrets could not be merged in at all: plain
// keys stay, sentinels are left out (never handed out as if they were keys).
function withoutSentinels(settings: AssistantSettings): AssistantSettings {
  const strip = (map: ApiKeyMap) => Object.fromEntries(Object.entries(map).filter(([, key]) => key !== secretSentinel));
  return { ...settings, apiKeys: strip(settings.apiKeys), searchApiKeys: strip(settings.searchApiKeys) };
}

export class SettingsService {
  // The write in flight per key: each update reads the record the one before
  // it wrote, so two quick changes never lose the first.
  private readonly writes = new Map<string, Promise<unknown>>();

  constructor(private readonly settingsRepository: SettingsRepository = new SettingsRepository()) {}

  private serialized<T>(key: string, write: () => Promise<T>): Promise<T> {
    const before = this.writes.get(key) ?? Promise.resolve();
    const next = before.then(write, write);
    const settled = next.catch(() => {});
    this.writes.set(key, settled);
    void settled.then(() => {
      if (this.writes.get(key) === settled) this.writes.delete(key);
    });
    return next;
  }

  getNavigationPaneSettings = () => this.read(settingsKeys.navigationPane, normalizeNavigationPaneSettings);
  updateNavigationPaneSettings = (patch: Partial<NavigationPaneSettings>) =>
    this.update(settingsKeys.navigationPane, normalizeNavigationPaneSettings, patch);
  getHomePageSettings = () => this.read(settingsKeys.homePage, normalizeHomePageSettings);
  updateHomePageSettings = (patch: Partial<HomePageSettings>) =>
    this.update(settingsKeys.homePage, normalizeHomePageSettings, patch);
  getInsightsSettings = () => this.read(settingsKeys.insights, normalizeInsightsSettings);
  updateInsightsSettings = (patch: Partial<InsightsSettings>) =>
    this.update(settingsKeys.insights, normalizeInsightsSettings, patch);
  getNewsFeedSettings = () => this.read(settingsKeys.newsFeed, normalizeNewsFeedSettings);
  updateNewsFeedSettings = (patch: Partial<NewsFeedSettings>) =>
    this.update(settingsKeys.newsFeed, normalizeNewsFeedSettings, patch);
  getVectorDatabaseSettings = () => this.read(settingsKeys.vectorDatabase, normalizeVectorDatabaseSettings);
  updateVectorDatabaseSettings = (patch: Partial<VectorDatabaseSettings>) =>
    this.update(settingsKeys.vectorDatabase, normalizeVectorDatabaseSettings, patch);
  getProductTourState = () => this.read(settingsKeys.productTour, normalizeProductTourState);
  updateProductTourState = (patch: Partial<ProductTourState>) =>
    this.update(settingsKeys.productTour, normalizeProductTourState, patch);

  async getAssistantSettings(): Promise<AssistantSettings> {
    return (await this.loadAssistant()).current;
  }

  // Merges the credential store into a record whose key maps are in stored form.
  // A plain key found there is moved into the store (and the row rewritten with
  // the sentinel); every other provider's key is read from the store.
  async hydrateAssistantSecrets(
    settings: AssistantSettings,
    fallbacks: AssistantSecretFallbacks = {},
  ): Promise<AssistantSettings> {
    const hydrated: JsonObject = { ...settings };
    const persistedRecord: JsonObject = { ...settings };
    let migrated = false;
    for (const kind of keyKinds) {
      const returned: ApiKeyMap = {};
      const persisted: ApiKeyMap = {};
      for (const [provider, value] of Object.entries(settings[kind.field] ?? {})) {
        const stored = value.trim();
        const secretId = kind.secretId(provider);
        if (stored && stored !== secretSentinel) {
          returned[provider] = stored;
          try {
            await storeSecret(secretId, stored);
            persisted[provider] = secretSentinel;
            migrated = true;
          } catch (error) {
            console.error(`Failed to migrate ${kind.noun} key "${provider}"`, error);
            persisted[provider] = stored;
          }
          continue;
        }
        persisted[provider] = stored === secretSentinel ? secretSentinel : "";
        const fallback = fallbacks[kind.fallback]?.[provider]?.trim() ?? "";
        try {
          returned[provider] = (await readSecret(secretId))?.trim() || fallback;
        } catch {
          if (fallback) returned[provider] = fallback;
        }
      }
      hydrated[kind.field] = returned;
      persistedRecord[kind.field] = persisted;
    }
    if (migrated) {
      try {
        await this.settingsRepository.set(settingsKeys.assistant, JSON.stringify(persistedRecord));
      } catch (error) {
        console.error("Failed to persist assistant secret migration", error);
      }
    }
    return hydrated as AssistantSettings;
  }

  updateAssistantSettings(patch: AssistantSettingsPatch): Promise<AssistantSettings> {
    return this.serialized(settingsKeys.assistant, () => this.writeAssistantSettings(patch));
  }

  private async writeAssistantSettings(patch: AssistantSettingsPatch): Promise<AssistantSettings> {
    const { stored, current } = await this.loadAssistant();
    const next = applyAssistantPatch(current, withoutUndefined(patch as JsonObject)) as JsonObject;
    const fallbacks: AssistantSecretFallbacks = {};
    for (const kind of keyKinds) {
      const currentKeys = current[kind.field];
      const patchKeys = isPlainObject(patch[kind.field]) ? (patch[kind.field] as JsonObject) : {};
      const merged: ApiKeyMap = { ...currentKeys };
      // The sentinel stands for "what the store holds": it keeps the key as it
      // is and is never taken for a key or for a request to clear one.
      const givenKeys = Object.entries(patchKeys).filter(([, value]) => value !== secretSentinel);
      for (const [provider, value] of givenKeys) merged[provider] = typeof value === "string" ? value.trim() : "";

      const patchValidation = isPlainObject(patch[kind.validation]) ? (patch[kind.validation] as JsonObject) : {};
      const validation = assistantFieldRules[kind.validation]!({
        ...current[kind.validation],
        ...patchValidation,
      }) as JsonObject;
      for (const [provider] of givenKeys) {
        if (merged[provider] !== currentKeys[provider] && !normalizeValidation(patchValidation[provider])) {
          delete validation[provider];
        }
      }

      const persisted: ApiKeyMap = {};
      for (const [provider, key] of Object.entries(merged)) {
        const secretId = kind.secretId(provider);
        if (key) {
          try {
            await storeSecret(secretId, key);
          } catch (error) {
            console.error(`Failed to persist secret "${secretId}"`, error);
            throw error;
          }
          persisted[provider] = secretSentinel;
        } else {
          // An unknown current key (unreadable) counts as set: the user asked to clear it.
          if (currentKeys[provider] !== "") await deleteSecret(secretId);
          persisted[provider] = "";
        }
      }
      // Keys that could not be read and were not touched keep their stored form.
      for (const [provider, value] of Object.entries(stored?.[kind.field] ?? {})) {
        if (!(provider in persisted)) persisted[provider] = value;
      }
      next[kind.field] = persisted;
      next[kind.validation] = validation;
      fallbacks[kind.fallback] = Object.fromEntries(Object.entries(merged).filter(([, key]) => key !== ""));
    }
    await this.settingsRepository.set(settingsKeys.assistant, JSON.stringify(next));
    return this.hydrateAssistantSecrets(next as AssistantSettings, fallbacks);
  }

  // The stored record (key maps in stored form), or null when there is no usable
  // row, and the record for callers. Without a row no secret is read.
  private async loadAssistant(): Promise<{ stored: AssistantSettings | null; current: AssistantSettings }> {
    const parsed = parseStored(await this.settingsRepository.get(settingsKeys.assistant));
    if (parsed === null) return { stored: null, current: assistantSettingsDefaults() };
    const stored = normalizeAssistantSettings(parsed);
    try {
      return { stored, current: await this.hydrateAssistantSecrets(stored) };
    } catch (error) {
      console.error("Failed to hydrate assistant secrets", error);
      return { stored, current: withoutSentinels(stored) };
    }
  }

  private async read<T>(key: string, normalize: (value: unknown) => T): Promise<T> {
    const parsed = parseStored(await this.settingsRepository.get(key));
    if (parsed === null) return normalize({});
    try {
      return normalize(parsed);
    } catch {
      return normalize({});
    }
  }

  private update<T extends object>(key: string, normalize: (value: unknown) => T, patch: Partial<T>): Promise<T> {
    return this.serialized(key, async () => {
      const current = await this.read(key, normalize);
      const next = normalize({ ...current, ...withoutUndefined(patch) });
      await this.settingsRepository.set(key, JSON.stringify(next));
      return next;
    });
  }
}

export const settingsService = new SettingsService();
