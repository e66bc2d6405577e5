// Cache behaviour of the settings writes, kept apart from React so it can be
// exercised with a bare QueryClient. An optimistic write shows the patched
// record at once, puts the previous one back when the write fails and takes the
// service's answer when it succeeds; these cache updates are the only change
// notification of settings.
import type { MutationOptions, QueryClient, QueryKey } from "@tanstack/react-query";
import { isPlainObject, type JsonObject } from "../api/conventions";

interface OptimisticContext<T> {
  previous: T | undefined;
}

export interface SettingsWriteOptions<T, P> {
  key: QueryKey;
  update: (patch: P) => Promise<T>;
  defaults: () => T;
  // How a patch is laid over the cached record; one level by default.
  overlay?: (record: T, patch: P) => T;
  // Further keys to refresh after a successful write.
  alsoRefresh?: QueryKey[];
}

const overlayOneLevel = <T, P>(record: T, patch: P): T => ({ ...record, ...patch });

export function optimisticSettingsWrite<T, P>(
  queryClient: QueryClient,
  options: SettingsWriteOptions<T, P>,
): MutationOptions<T, unknown, P, OptimisticContext<T>> {
  const overlay = options.overlay ?? overlayOneLevel;
  return {
    mutationFn: options.update,
    onMutate: async (patch) => {
      await queryClient.cancelQueries({ queryKey: options.key });
      const previous = queryClient.getQueryData<T>(options.key);
      queryClient.setQueryData<T>(options.key, overlay(previous ?? options.defaults(), patch));
      return { previous };
    },
    onError: async (_error, _patch, context) => {
      if (context?.previous !== undefined) queryClient.setQueryData<T>(options.key, context.previous);
      else await queryClient.resetQueries({ queryKey: options.key, exact: true });
    },
    onSuccess: async (result) => {
      queryClient.setQueryData<T>(options.key, result);
      for (const key of options.alsoRefresh ?? []) await queryClient.invalidateQueries({ queryKey: key });
    },
  };
}

// Not optimistic: the cache takes the stored record, then the key is refreshed.
export function plainSettingsWrite<T, P>(
  queryClient: QueryClient,
  options: Pick<SettingsWriteOptions<T, P>, "key" | "update">,
): MutationOptions<T, unknown, P> {
  return {
    mutationFn: options.update,
    onSuccess: async (result) => {
      queryClient.setQueryData<T>(options.key, result);
      await queryClient.invalidateQueries({ queryKey: options.key });
    },
  };
}

const nestedMaps = ["apiKeys", "apiKeyValidation", "searchApiKeys", "searchApiKeyValidation"] as const;

// The assistant's four key and validation maps are overlaid one level deeper.
export function overlayAssistantSettings<T extends object>(record: T, patch: object): T {
  const next = { ...record, ...patch } as JsonObject;
  for (const field of nestedMaps) {
    const base = (record as JsonObject)[field];
    const given = (patch as JsonObject)[field];
    if (isPlainObject(given)) next[field] = { ...(isPlainObject(base) ? base : {}), ...given };
  }
  return next as T;
}
