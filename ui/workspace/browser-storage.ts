// Guarded access to the web view's local storage and window events for the
// workspace's features. Storage may be missing, full or refuse access; a read that
// fails reads as nothing and a write that fails changes nothing and raises
// nothing, as the callers' contracts require.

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
  try {
    const target = storage();
    if (!target) return false;
    target.setItem(key, value);
    return true;
  } catch {
    return false;
  }
}

export function dispatchWindowEvent(name: string, detail?: unknown): void {
  if (typeof window === "undefined" || typeof window.dispatchEvent !== "function") return;
  const event = detail === undefined ? new Event(name) : new CustomEvent(name, { detail });
  window.dispatchEvent(event);
}
