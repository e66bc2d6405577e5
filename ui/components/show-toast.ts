// Raising an app toast from anywhere in the front end. Toasts travel in one
// window event, so a page needs no reference to the host that draws them. The
// same tone, title and body raised again within 1.8 s is dropped, and every
// attempt renews that window, so a message repeated in a tight loop shows once.
export const appToastEvent = "tavorin:app:toast";

export type ToastTone = "success" | "error" | "warning" | "info";

export interface AppToast {
  id: string;
  title: string;
  body: string;
  tone: string;
  lifetimeMs?: number;
}

export const toastTiming = {
  duplicateWindowMs: 1_800,
  memoryPruneAboveEntries: 80,
  memoryKeepMs: 7_200,
  defaultLifetimeMs: 5_200,
} as const;

export const fallbackErrorMessage = "Something went wrong. Please try again.";

const lastRaisedAt = new Map<string, number>();

function toastId(): string {
  const uuid = globalThis.crypto?.randomUUID?.();
  if (uuid) return uuid;
  const random = Math.floor(Math.random() * 0xffffffff).toString(16);
  return `${Date.now()}-${random}`;
}

// Stores the attempt and reports whether the same text was tried moments ago.
function isRecentDuplicate(key: string, now: number): boolean {
  const previous = lastRaisedAt.get(key);
  lastRaisedAt.set(key, now);
  if (lastRaisedAt.size > toastTiming.memoryPruneAboveEntries) {
    for (const [text, at] of lastRaisedAt) {
      if (now - at > toastTiming.memoryKeepMs) lastRaisedAt.delete(text);
    }
  }
  return previous !== undefined && now - previous < toastTiming.duplicateWindowMs;
}

export function showToast(title: string, body: string, tone: ToastTone | string, lifetimeMs?: number): void {
  if (typeof window === "undefined") return;
  const trimmedTitle = title.trim();
  const trimmedBody = body.trim();
  if (!trimmedTitle || !trimmedBody) return;
  if (isRecentDuplicate(`${tone}|${trimmedTitle}|${trimmedBody}`, Date.now())) return;
  const toast: AppToast = { id: toastId(), title: trimmedTitle, body: trimmedBody, tone };
  if (lifetimeMs !== undefined) toast.lifetimeMs = lifetimeMs;
  window.dispatchEvent(new CustomEvent<AppToast[]>(appToastEvent, { detail: [toast] }));
}

// The text an error toast shows for a failure: the error's own message, a
// thrown sentence, or the fallback when the failure carries no words.
export function errorMessageOf(error: unknown, fallback: string = fallbackErrorMessage): string {
  if (typeof error === "object" && error !== null && "message" in error) {
    const message = (error as { message: unknown }).message;
    if (typeof message === "string" && message.trim()) return message.trim();
  }
  if (typeof error === "string" && error.trim()) return error.trim();
  return fallback;
}

// Forgets every remembered toast text; for tests that raise the same toast
// in several cases.
export function resetToastMemory(): void {
  lastRaisedAt.clear();
}
