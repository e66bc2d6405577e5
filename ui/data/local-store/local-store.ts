// Guarded access to the web view's local storage, and the window events its
// readers listen to. Storage may be missing, full or refuse access; a read that
// fails reads as nothing and a write or removal that fails changes nothing and
// raises nothing, as the callers' contracts require. A write or removal made
// here tells the hooks of this window at once; the `storage` event tells them
// of another window's.
import { useCallback, useSyncExternalStore } from "react";

const changedEvent = "tavorin-local-store-changed";

function storage(): Storage | null {
  try {
    return typeof globalThis.localStorage === "undefined" ? null : globalThis.localStorage;
  } catch {
    return null;
  }
}

export function readStoredText(key: string): string | null {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

// The parsed JSON under the key, or undefined when it is missing or unreadable.
export function readStoredJson(key: string): unknown {
  const text = readStoredText(key);
  if (text === null) return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return undefined;
  }
}

// The same, shared between readers while the stored text stays the same: the
// insight counts read a handful of keys for every project on every event, and
// parse each only when it changed. Callers must not change the value.
const parsedByKey = new Map<string, { text: string; value: unknown }>();

export function readSharedStoredJson(key: string): unknown {
  const text = readStoredText(key);
  if (text === null) return undefined;
  const cached = parsedByKey.get(key);
  if (cached && cached.text === text) return cached.value;
  let value: unknown;
  try {
    value = JSON.parse(text) as unknown;
  } catch {
    value = undefined;
  }
  parsedByKey.set(key, { text, value });
  return value;
}

// True when the text was stored.
export function writeStoredText(key: string, value: string): boolean {
  return storeText(key, value).stored;
}

// The same, with what the storage raised when it refused (null when there is
// no storage at all), for a caller that tells a full storage from others.
export function storeText(key: string, value: string): { stored: true } | { stored: false; error: unknown } {
  try {
    const target = storage();
    if (!target) return { stored: false, error: null };
    target.setItem(key, value);
  } catch (error) {
    return { stored: false, error };
  }
  dispatchWindowEvent(changedEvent, { key });
  return { stored: true };
}

export function dispatchWindowEvent(name: string, detail?: unknown): void {
  if (typeof window === "undefined" || typeof window.dispatchEvent !== "function") return;
  const event = detail === undefined ? new Event(name) : new CustomEvent(name, { detail });
  window.dispatchEvent(event);
}

// True when the key is gone (or storage is not there at all).
export function removeStored(key: string): boolean {
  try {
    const target = storage();
    if (!target) return true;
    target.removeItem(key);
    dispatchWindowEvent(changedEvent, { key });
    return true;
  } catch {
    return false;
  }
}

// True when the value was stored as JSON.
export function writeStoredJson(key: string, value: unknown): boolean {
  let text: string;
  try {
    text = JSON.stringify(value);
  } catch {
    return false;
  }
  return writeStoredText(key, text);
}

function subscribeTo(key: string, onChange: () => void): () => void {
  if (typeof window === "undefined") return () => undefined;
  const ownWindow = (event: Event) => {
    if ((event as CustomEvent<{ key?: string }>).detail?.key === key) onChange();
  };
  const otherWindow = (event: StorageEvent) => {
    if (event.key === key || event.key === null) onChange();
  };
  window.addEventListener(changedEvent, ownWindow);
  window.addEventListener("storage", otherWindow);
  return () => {
    window.removeEventListener(changedEvent, ownWindow);
    window.removeEventListener("storage", otherWindow);
  };
}

// The stored text under the key, kept current while the component lives.
export function useStoredText(key: string): string | null {
  const subscribe = useCallback((onChange: () => void) => subscribeTo(key, onChange), [key]);
  return useSyncExternalStore(
    subscribe,
    () => readStoredText(key),
    () => null,
  );
}
