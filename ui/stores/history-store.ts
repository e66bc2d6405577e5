// The persisted store of activity events that the front end records as the
// user opens, creates, updates and deletes things. Events are kept newest
// first, at most 500, in local storage under "tavorin-history-store" as
// {"state": {"events": [...]}, "version": 0}. Storage that fails is reported on
// the console and the store keeps working in memory.
import { create } from "zustand";
import { persist, type PersistStorage, type StorageValue } from "zustand/middleware";
import { readStoredText, removeStored, storageKeys, storeText } from "../data";
import type { HistoryEvent, NewHistoryEvent } from "./history-types";

export const historyStorageKey = storageKeys.history;
export const historyEventLimit = 500;
const accessMergeWindowMs = 45 * 60 * 1000;
const repeatWindowMs = 5000;

export interface HistoryState {
  events: HistoryEvent[];
  recordEvent(event: NewHistoryEvent): void;
}

type Persisted = Pick<HistoryState, "events">;

const parsedTime = (timestamp: string) => {
  const ms = Date.parse(timestamp);
  return Number.isFinite(ms) ? ms : NaN;
};

// The list after one more event: an access of the same entity within 45
// minutes replaces the earlier one (keeping its id) and moves to the front; a
// repeated create, update or delete within 5 seconds is dropped.
export function withRecordedEvent(events: readonly HistoryEvent[], event: NewHistoryEvent): HistoryEvent[] {
  const time = parsedTime(event.timestamp);
  const window = event.action === "accessed" ? accessMergeWindowMs : repeatWindowMs;
  const index = events.findIndex(
    (existing) =>
      existing.action === event.action &&
      existing.entityType === event.entityType &&
      existing.entityId === event.entityId &&
      Math.abs(parsedTime(existing.timestamp) - time) < window,
  );
  if (index >= 0 && event.action !== "accessed") return events as HistoryEvent[];
  let next: HistoryEvent[];
  if (index >= 0) {
    const existing = events[index]!;
    const merged: HistoryEvent = { ...existing, ...event, id: existing.id };
    next = [merged, ...events.slice(0, index), ...events.slice(index + 1)];
  } else {
    const id = [event.entityType, event.action, event.entityId, event.timestamp].join(":");
    next = [{ ...event, id }, ...events];
  }
  return next.slice(0, historyEventLimit);
}

const storage: PersistStorage<Persisted> = {
  getItem: (name) => {
    const text = readStoredText(name);
    if (text === null) return null;
    try {
      const parsed = JSON.parse(text) as StorageValue<Persisted>;
      const events = Array.isArray(parsed?.state?.events) ? parsed.state.events : [];
      return { state: { events }, version: parsed.version ?? 0 };
    } catch (error) {
      console.warn("[history store] getItem failed", error);
      return null;
    }
  },
  setItem: (name, value) => {
    const written = storeText(name, JSON.stringify(value));
    if (!written.stored) console.warn("[history store] localStorage write failed; skipping persistence", written.error);
  },
  removeItem: (name) => {
    if (!removeStored(name)) console.warn("[history store] removeItem failed");
  },
};

export const useHistoryStore = create<HistoryState>()(
  persist(
    (set) => ({
      events: [],
      recordEvent: (event) => set((state) => ({ events: withRecordedEvent(state.events, event) })),
    }),
    { name: historyStorageKey, version: 0, storage, partialize: (state) => ({ events: state.events }) },
  ),
);

export const recordHistoryEvent = (event: NewHistoryEvent) => useHistoryStore.getState().recordEvent(event);
