// The stored form of the assistant's threads: local storage key
// "tavorin-assistant-store", {"state": {...}, "version": 0}. Writes keep the
// context traces short; a write refused for lack of space is retried once
// without traces, and when that fails too the user is told once, instead of
// history being lost without a word. The open page keeps its state either way.
import { assistantStoreChangedEvent, assistantStoreKey, type AssistantMessage } from "../../ai";
import { showToast } from "../../components";
import { isPlainObject, readStoredText, storeText } from "../../data";
import { defaultSourceModes, type SourceMode, type SourceModes } from "../services/context/context-types";

export const storeVersion = 0;
export const storageFullMessage = "Chat history could not be saved: browser storage is full.";

export interface AssistantChatThread {
  id: string;
  title: string;
  createdAt: string;
  updatedAt: string;
  initialProjectContextProjectId: string | null;
  projectContextProjectId: string | null;
  messages: AssistantMessage[];
}

export interface PersistedAssistantState {
  threads: AssistantChatThread[];
  activeThreadId: string | null;
  composerProjectId: string | null;
  projectNarrativeVersionIdsByProjectId: Record<string, Record<string, string>>;
  sourceModesByProjectId: Record<string, SourceModes>;
}

export const emptyPersistedState = (): PersistedAssistantState => ({
  threads: [],
  activeThreadId: null,
  composerProjectId: null,
  projectNarrativeVersionIdsByProjectId: {},
  sourceModesByProjectId: {},
});

const text = (value: unknown) => (typeof value === "string" ? value : "");
const textOrNull = (value: unknown) => (typeof value === "string" && value ? value : null);

function readMessage(value: unknown): AssistantMessage | null {
  if (!isPlainObject(value) || !text(value.id) || !["system", "user", "assistant"].includes(text(value.role)))
    return null;
  const message = {
    ...value,
    content: text(value.content),
    createdAt: text(value.createdAt),
  } as unknown as AssistantMessage;
  if (isPlainObject(message.contextTrace) && !Array.isArray(message.contextTrace.details)) {
    message.contextTrace = { ...message.contextTrace, details: [] };
  }
  return message;
}

function readThread(value: unknown): AssistantChatThread | null {
  if (!isPlainObject(value) || !text(value.id)) return null;
  return {
    id: text(value.id),
    title: text(value.title),
    createdAt: text(value.createdAt),
    updatedAt: text(value.updatedAt),
    initialProjectContextProjectId: textOrNull(value.initialProjectContextProjectId),
    projectContextProjectId: textOrNull(value.projectContextProjectId),
    messages: (Array.isArray(value.messages) ? value.messages : [])
      .map(readMessage)
      .filter((message) => message !== null),
  };
}

const modes: readonly SourceMode[] = ["off", "smart", "full"];

function readModes(value: unknown): SourceModes {
  const read = defaultSourceModes();
  if (!isPlainObject(value)) return read;
  for (const source of Object.keys(read) as (keyof SourceModes)[]) {
    if (modes.includes(value[source] as SourceMode)) read[source] = value[source] as SourceMode;
  }
  return read;
}

// The switches of the former project-context map become modes.
function migratedModes(value: unknown): Record<string, SourceModes> {
  if (!isPlainObject(value)) return {};
  return Object.fromEntries(
    Object.entries(value).flatMap(([projectId, switches]) => {
      if (!isPlainObject(switches)) return [];
      const mode = (flag: unknown): SourceMode => (flag === false ? "off" : "smart");
      return [
        [
          projectId,
          {
            planning: mode(switches.planningFrameworksContextEnabled),
            knowledge: mode(switches.knowledgeBaseEnabled),
            artifacts: mode(switches.artifactsContextEnabled),
            insights: mode(switches.insightsContextEnabled),
          },
        ],
      ];
    }),
  );
}

export function parsePersistedState(stored: string | null): PersistedAssistantState {
  const state = emptyPersistedState();
  if (!stored) return state;
  const parsed: unknown = JSON.parse(stored);
  if (!isPlainObject(parsed) || !isPlainObject(parsed.state)) return state;
  const raw = parsed.state;
  state.threads = (Array.isArray(raw.threads) ? raw.threads : []).map(readThread).filter((thread) => thread !== null);
  state.activeThreadId = textOrNull(raw.activeThreadId);
  state.composerProjectId = textOrNull(raw.composerProjectId);
  if (isPlainObject(raw.projectNarrativeVersionIdsByProjectId)) {
    for (const [projectId, choices] of Object.entries(raw.projectNarrativeVersionIdsByProjectId)) {
      if (!isPlainObject(choices)) continue;
      const kept = Object.entries(choices).filter(([, id]) => typeof id === "string" && id) as [string, string][];
      if (kept.length) state.projectNarrativeVersionIdsByProjectId[projectId] = Object.fromEntries(kept);
    }
  }
  const storedModes =
    parsed.version !== storeVersion && raw.sourceModesByProjectId === undefined
      ? migratedModes(raw.projectContextByProjectId)
      : isPlainObject(raw.sourceModesByProjectId)
        ? Object.fromEntries(
            Object.entries(raw.sourceModesByProjectId).map(([projectId, value]) => [projectId, readModes(value)]),
          )
        : {};
  state.sourceModesByProjectId = storedModes;
  return state;
}

// Reads nothing when the store keeps its threads in memory only.
export function readPersistedState(saved: boolean): PersistedAssistantState {
  try {
    return parsePersistedState(saved ? readStoredText(assistantStoreKey) : null);
  } catch (error) {
    console.warn("[assistant store] could not read the saved chats", error);
    return emptyPersistedState();
  }
}

const excerptLimit = 320;

function shortTrace(trace: unknown): unknown {
  if (!isPlainObject(trace)) return trace;
  const details = (Array.isArray(trace.details) ? trace.details : []).slice(0, 12).map((detail, position) => {
    const entry = isPlainObject(detail) ? detail : {};
    const excerpt = text(entry.excerpt).replace(/\s+/g, " ").trim();
    return {
      ...entry,
      index: typeof entry.index === "number" ? entry.index : position + 1,
      excerpt: excerpt.length > excerptLimit ? `${excerpt.slice(0, excerptLimit - 1).trimEnd()}…` : excerpt,
    };
  });
  return { ...trace, details };
}

function serialise(state: PersistedAssistantState, withTraces: boolean): string {
  const threads = state.threads.map((thread) => ({
    ...thread,
    messages: thread.messages.map((message) => {
      if (message.contextTrace === undefined) return message;
      if (!withTraces) {
        const { contextTrace: _dropped, ...rest } = message;
        return rest;
      }
      return { ...message, contextTrace: shortTrace(message.contextTrace) };
    }),
  }));
  return JSON.stringify({ state: { ...state, threads }, version: storeVersion });
}

export function isQuotaError(error: unknown): boolean {
  if (typeof error !== "object" || error === null) return false;
  const { name, code, message } = error as { name?: unknown; code?: unknown; message?: unknown };
  return (
    name === "QuotaExceededError" ||
    name === "NS_ERROR_DOM_QUOTA_REACHED" ||
    code === 22 ||
    code === 1014 ||
    (typeof message === "string" && /quota/i.test(message))
  );
}

let toldStorageFull = false;

export function writePersistedState(state: PersistedAssistantState, saved: boolean): boolean {
  if (!saved) return false;
  const full = storeText(assistantStoreKey, serialise(state, true));
  if (!full.stored && full.error === null) return false;
  const written =
    full.stored || (isQuotaError(full.error) && storeText(assistantStoreKey, serialise(state, false)).stored);
  if (!written) {
    console.warn(
      "[assistant store] localStorage write still failed after trimming; dropping persist",
      full.stored ? null : full.error,
    );
    if (!toldStorageFull) {
      toldStorageFull = true;
      showToast("Chat history not saved", storageFullMessage, "error");
    }
  }
  if (written) {
    toldStorageFull = false;
    if (typeof window !== "undefined") window.dispatchEvent(new Event(assistantStoreChangedEvent));
  }
  return written;
}
