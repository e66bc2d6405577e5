// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import type { ActionRequest, Task } from "../../data";
import type { ActionItem } from "./artifacts";
import {
  markProgressNoteSeen,
  markProgressNoteUnseen,
  markProgressNotesSeen,
  markProgressNotesUnseen,
  progressNoteHash,
  progressNotesStorageKey,
  progressReviewChangedEvent,
  progressReviewIds,
  unreadProgressNoteCount,
} from "./progress-review-state";

const note = (summary: string) => ({
  taskSummary: summary,
  howItRelates: "b",
  whyImportant: "c",
  risks: "d",
  waysToAccomplish: "e",
});
const board = { id: "action-b", type: "kanban_board" } as ActionItem;
const register = { id: "action-r", type: "risk_register" } as ActionItem;
const item = (id: string, metadata: Task["metadata"]) => ({ id, metadata }) as Task;

describe("progress-note review state", () => {
  afterEach(() => localStorage.clear());

  it("hashes the five texts with h * 31 + code kept unsigned", () => {
    expect(
      progressNoteHash({ taskSummary: "", howItRelates: "", whyImportant: "", risks: "", waysToAccomplish: "" }),
    ).toBe(((((124 * 31 + 124) * 31 + 124) * 31 + 124) >>> 0).toString(36));
    expect(progressNoteHash(note("x".repeat(200)))).toMatch(/^[0-9a-z]+$/);
  });

  it("counts unread notes of items that name the artifact, and marks them seen and unseen", () => {
    localStorage.setItem(
      progressNotesStorageKey,
      JSON.stringify({
        p: {
          "action-b": { kind: "perTask", notes: { t1: note("one"), t2: note("two"), t3: { taskSummary: "partial" } } },
          "action-r": { kind: "single", note: note("reg") },
          "action-gone": { kind: "single", note: note("gone") },
        },
      }),
    );
    const tasks = [
      item("t1", { appliedArtifactIds: ["action-b"] }),
      item("t2", {}),
      item("t3", { appliedArtifactIds: ["action-b"] }),
    ];
    const ids = progressReviewIds("p", [board, register], tasks);
    expect(ids).toEqual([
      `progress:action-b:task:t1:${progressNoteHash(note("one"))}`,
      `progress:action-r:single:${progressNoteHash(note("reg"))}`,
    ]);

    const events: unknown[] = [];
    const listener = (event: Event) => events.push((event as CustomEvent).detail);
    window.addEventListener(progressReviewChangedEvent, listener);
    const actions: ActionRequest[] = [];
    markProgressNoteSeen("p", ids[0]!, (request) => actions.push(request));
    markProgressNoteSeen("p", ids[0]!, () => undefined);
    expect(unreadProgressNoteCount("p", [board, register], tasks)).toBe(1);
    markProgressNoteUnseen("p", ids[0]!);
    expect(unreadProgressNoteCount("p", [board, register], tasks)).toBe(2);
    window.removeEventListener(progressReviewChangedEvent, listener);
    expect(events).toEqual([{ projectId: "p" }, { projectId: "p" }, { projectId: "p" }]);
  });

  it("marks an artifact's notes read and unread at once, reporting each newly read note once", async () => {
    localStorage.setItem(
      progressNotesStorageKey,
      JSON.stringify({
        p: { "action-b": { kind: "perTask", notes: { t1: note("one"), t2: note("two") } } },
      }),
    );
    const tasks = [item("t1", { appliedArtifactIds: ["action-b"] }), item("t2", { appliedArtifactIds: ["action-b"] })];
    const ids = progressReviewIds("p", [board], tasks);
    const actions: ActionRequest[] = [];
    markProgressNoteSeen("p", ids[0]!, () => undefined);
    markProgressNotesSeen("p", ids, (request) => actions.push(request));
    expect(unreadProgressNoteCount("p", [board], tasks)).toBe(0);
    markProgressNotesSeen("p", ids, (request) => actions.push(request));
    // Reports are delivered after the write, never awaited.
    await Promise.resolve();
    await Promise.resolve();
    expect(actions.map((action) => action.entityId)).toEqual([ids[1]]);
    markProgressNotesUnseen("p", ids);
    expect(unreadProgressNoteCount("p", [board], tasks)).toBe(2);
  });

  it("reads unreadable storage as empty", () => {
    localStorage.setItem(progressNotesStorageKey, "{nope");
    expect(unreadProgressNoteCount("p", [board], [])).toBe(0);
  });
});
