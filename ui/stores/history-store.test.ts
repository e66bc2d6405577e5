// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { historyEventLimit, historyStorageKey, useHistoryStore, withRecordedEvent } from "./history-store";
import type { HistoryEvent, NewHistoryEvent } from "./history-types";

const at = (minutes: number, seconds = 0) => new Date(Date.UTC(2026, 2, 10, 9, minutes, seconds)).toISOString();
const opened = (timestamp: string, title = "Note A"): NewHistoryEvent => ({
  action: "accessed",
  entityType: "note",
  entityId: "n1",
  projectId: "p1",
  timestamp,
  title,
});

const record = (events: NewHistoryEvent[]) =>
  events.reduce<HistoryEvent[]>((list, event) => withRecordedEvent(list, event), []);

describe("recording history events", () => {
  it.each([
    [
      "twice within 45 minutes: one event with the later time, keeping the first id",
      [opened(at(0)), opened(at(44), "Note A renamed")],
      [[at(44), "Note A renamed", `note:accessed:n1:${at(0)}`]],
    ],
    [
      "46 minutes apart: two events, newest first",
      [opened(at(0)), opened(at(46))],
      [
        [at(46), "Note A", `note:accessed:n1:${at(46)}`],
        [at(0), "Note A", `note:accessed:n1:${at(0)}`],
      ],
    ],
  ])("merges a note opened %s", (_name, events, expected) => {
    expect(record(events).map((event) => [event.timestamp, event.title, event.id])).toEqual(expected);
  });

  it("moves a merged visit to the front", () => {
    const other: NewHistoryEvent = { ...opened(at(10)), entityId: "n2", title: "Note B" };
    const events = record([opened(at(0)), other, opened(at(20))]);
    expect(events.map((event) => event.entityId)).toEqual(["n1", "n2"]);
  });

  it("keeps only the first of two updates of one task 3 seconds apart, but both when 6 seconds apart", () => {
    const update = (seconds: number, title: string): NewHistoryEvent => ({
      action: "updated",
      entityType: "task",
      entityId: "t1",
      timestamp: at(0, seconds),
      title,
    });
    expect(record([update(0, "first"), update(3, "second")]).map((event) => event.title)).toEqual(["first"]);
    expect(record([update(0, "first"), update(6, "second")]).map((event) => event.title)).toEqual(["second", "first"]);
  });

  it("pushes the oldest event out with the 501st", () => {
    const created = Array.from({ length: historyEventLimit + 1 }, (_, index): NewHistoryEvent => ({
      action: "created",
      entityType: "task",
      entityId: `t${index}`,
      timestamp: at(0, index % 60),
      title: `Task ${index}`,
    }));
    const events = record(created);
    expect(events).toHaveLength(historyEventLimit);
    expect(events[0]!.entityId).toBe("t500");
    expect(events.at(-1)!.entityId).toBe("t1");
  });
});

describe("the persisted history store", () => {
  beforeEach(() => {
    localStorage.clear();
    useHistoryStore.setState({ events: [] });
  });
  afterEach(() => vi.restoreAllMocks());

  it("stores its events as {state: {events}, version: 0}", () => {
    useHistoryStore.getState().recordEvent(opened(at(0)));
    const stored = JSON.parse(localStorage.getItem(historyStorageKey)!);
    expect(stored).toEqual({ state: { events: [{ ...opened(at(0)), id: `note:accessed:n1:${at(0)}` }] }, version: 0 });
  });

  it("keeps working in memory when local storage refuses writes", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("QuotaExceededError");
    });
    useHistoryStore.getState().recordEvent(opened(at(0)));
    expect(useHistoryStore.getState().events).toHaveLength(1);
    expect(warn).toHaveBeenCalledWith(
      "[history store] localStorage write failed; skipping persistence",
      expect.any(Error),
    );
  });
});
