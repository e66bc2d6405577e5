// Read access to the assistant's thread store for the pages that list chats
// (home, history, search). The store is kept in local storage under
// "tavorin-assistant-store" as {"state": {"threads": [...]}, "version": n};
// this reader never writes it. Threads keep the store's order (a new thread is
// first); a damaged value or a thread without an id reads as nothing.
import { isPlainObject, readStoredText, storageKeys } from "../../data";

export const assistantStoreKey = storageKeys.assistantStore;
export const assistantStoreChangedEvent = "tavorin:assistant-store-changed";

export type AssistantMessageRole = "system" | "user" | "assistant";

export interface AssistantThreadMessage {
  id: string;
  role: AssistantMessageRole;
  content: string;
  createdAt: string;
}

export interface AssistantThread {
  id: string;
  title: string;
  updatedAt: string;
  projectContextProjectId: string | null;
  initialProjectContextProjectId: string | null;
  messages: AssistantThreadMessage[];
}

const text = (value: unknown) => (typeof value === "string" ? value : "");
const textOrNull = (value: unknown) => (typeof value === "string" && value ? value : null);
const roles: readonly string[] = ["system", "user", "assistant"];

function readMessage(value: unknown): AssistantThreadMessage | null {
  if (!isPlainObject(value) || !text(value.id) || !roles.includes(text(value.role))) return null;
  return {
    id: text(value.id),
    role: text(value.role) as AssistantMessageRole,
    content: text(value.content),
    createdAt: text(value.createdAt),
  };
}

function readThread(value: unknown): AssistantThread | null {
  if (!isPlainObject(value) || !text(value.id)) return null;
  const messages = Array.isArray(value.messages)
    ? value.messages.map(readMessage).filter((message) => message !== null)
    : [];
  return {
    id: text(value.id),
    title: text(value.title),
    updatedAt: text(value.updatedAt),
    projectContextProjectId: textOrNull(value.projectContextProjectId),
    initialProjectContextProjectId: textOrNull(value.initialProjectContextProjectId),
    messages,
  };
}

export function parseAssistantThreads(stored: string | null): AssistantThread[] {
  if (!stored) return [];
  try {
    const parsed: unknown = JSON.parse(stored);
    const threads = isPlainObject(parsed) && isPlainObject(parsed.state) ? parsed.state.threads : null;
    return Array.isArray(threads) ? threads.map(readThread).filter((thread) => thread !== null) : [];
  } catch {
    return [];
  }
}

export function readAssistantThreads(): AssistantThread[] {
  try {
    return parseAssistantThreads(readStoredText(assistantStoreKey));
  } catch {
    return [];
  }
}
