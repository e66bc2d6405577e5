// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { appToastEvent } from "../../components/show-toast";
import { createAssistantStore } from "./assistant-store";
import { parsePersistedState, storageFullMessage, type AssistantChatThread } from "./assistant-store-storage";

const key = "tavorin-assistant-store";

// The window's storage, its writes refused with a quota error a given number of times.
function quotaStorage(refusals: number, error: () => unknown = () => new DOMException("full", "QuotaExceededError")) {
  let left = refusals;
  const write = Storage.prototype.setItem;
  const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(function (
    this: Storage,
    name: string,
    value: string,
  ) {
    if (left > 0) {
      left -= 1;
      throw error();
    }
    write.call(this, name, value);
  });
  const values = {
    get: (name: string) => localStorage.getItem(name) ?? undefined,
    has: (name: string) => localStorage.getItem(name) !== null,
    set: (name: string, value: string) => write.call(localStorage, name, value),
  };
  return { setItem, values };
}

const thread = (id: string, patch: Partial<AssistantChatThread> = {}): AssistantChatThread => ({
  id,
  title: id,
  createdAt: "2026-01-01T00:00:00Z",
  updatedAt: "2026-01-01T00:00:00Z",
  initialProjectContextProjectId: null,
  projectContextProjectId: null,
  messages: [],
  ...patch,
});

const traced = (excerpt: string, details = 1) => ({
  id: "m",
  role: "assistant" as const,
  content: "answer",
  createdAt: "2026-01-02T00:00:00Z",
  contextTrace: {
    intent: "x",
    classifier: "heuristic",
    sourcesUsed: [],
    blockCount: details,
    tokenEstimate: 1,
    summary: "s",
    details: Array.from({ length: details }, (_, at) => ({ source: "planning", title: `t${at}`, excerpt })),
  },
});

let toasts: string[] = [];
const onToast = (event: Event) =>
  toasts.push(...(event as CustomEvent<{ body: string }[]>).detail.map((toast) => toast.body));
beforeEach(() => {
  localStorage.clear();
  toasts = [];
  window.addEventListener(appToastEvent, onToast);
});
afterEach(() => {
  window.removeEventListener(appToastEvent, onToast);
  vi.restoreAllMocks();
});

describe("saving the threads", () => {
  it("keeps at most 12 trace details, each excerpt collapsed and cut to 320 characters", () => {
    const { values } = quotaStorage(0);
    const store = createAssistantStore();
    store.getState().upsertThread(thread("t1", { messages: [traced(`${"long  text ".repeat(60)}`, 14)] }));
    const saved = JSON.parse(values.get(key)!);
    expect(saved.version).toBe(0);
    const details = saved.state.threads[0].messages[0].contextTrace.details;
    expect(details).toHaveLength(12);
    expect(details[0].index).toBe(1);
    expect(details[11].index).toBe(12);
    expect(details[0].excerpt).toHaveLength(320);
    expect(details[0].excerpt.endsWith("…")).toBe(true);
    expect(details[0].excerpt).not.toContain("  ");
  });

  it("writes again without traces when storage is full, and the open page keeps them", () => {
    const { values } = quotaStorage(1);
    const store = createAssistantStore();
    store.getState().upsertThread(thread("t1", { messages: [traced("kept on the page")] }));
    const saved = JSON.parse(values.get(key)!);
    expect(saved.state.threads[0].messages[0].contextTrace).toBeUndefined();
    expect(saved.state.threads[0].messages[0].content).toBe("answer");
    expect(store.getState().threads[0]!.messages[0]!.contextTrace).toBeDefined();
    expect(toasts).toEqual([]);
  });

  it.each([
    ["a Firefox quota error", () => Object.assign(new Error("x"), { name: "NS_ERROR_DOM_QUOTA_REACHED" })],
    ["a code 22 error", () => Object.assign(new Error("x"), { code: 22 })],
    ["a message naming the quota", () => new Error("The quota has been exceeded.")],
  ])("recognises %s as full storage", (_name, error) => {
    const { values } = quotaStorage(1, error);
    createAssistantStore().getState().upsertThread(thread("t1"));
    expect(values.has(key)).toBe(true);
  });

  it("tells the user once when even the write without traces fails, instead of losing history silently", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { values } = quotaStorage(4);
    const store = createAssistantStore();
    store.getState().upsertThread(thread("t1"));
    store.getState().upsertThread(thread("t2"));
    expect(values.has(key)).toBe(false);
    expect(toasts).toEqual([storageFullMessage]);
    expect(warn).toHaveBeenCalledWith(
      "[assistant store] localStorage write still failed after trimming; dropping persist",
      expect.anything(),
    );
    expect(store.getState().threads.map((held) => held.id)).toEqual(["t2", "t1"]);
    store.getState().upsertThread(thread("t3"));
    expect(JSON.parse(values.get(key)!).state.threads).toHaveLength(3);
    warn.mockRestore();
  });

  it("does not write while only the reply being produced changes", () => {
    const { setItem: spy } = quotaStorage(0);
    const store = createAssistantStore();
    store
      .getState()
      .setPendingResponse({ threadId: "t", message: { id: "p", role: "assistant", content: "x", createdAt: "" } });
    store.getState().setDraft("typing");
    expect(spy).not.toHaveBeenCalled();
  });
});

describe("reading the threads", () => {
  it("reads back what it wrote, across a new store", () => {
    quotaStorage(0);
    const first = createAssistantStore();
    first.getState().upsertThread(thread("t1"));
    first
      .getState()
      .addMessageToThread("t1", { id: "u", role: "user", content: "Hi", createdAt: "2026-03-01T00:00:00Z" });
    first.getState().setProjectSourceModes("p1", { insights: "off" });
    first.getState().setProjectNarrativeVersionId("p1", "fw", "v2");
    const second = createAssistantStore().getState();
    expect(second.threads[0]).toMatchObject({
      id: "t1",
      updatedAt: "2026-03-01T00:00:00Z",
      messages: [{ content: "Hi" }],
    });
    expect(second.activeThreadId).toBe("t1");
    expect(second.sourceModesByProjectId.p1).toEqual({
      planning: "smart",
      knowledge: "smart",
      artifacts: "smart",
      insights: "off",
    });
    expect(second.projectNarrativeVersionIdsByProjectId).toEqual({ p1: { fw: "v2" } });
    first.getState().setProjectNarrativeVersionId("p1", "fw", null);
    expect(createAssistantStore().getState().projectNarrativeVersionIdsByProjectId).toEqual({});
  });

  it("migrates the former per-project switches into source modes", () => {
    const stored = JSON.stringify({
      version: -1,
      state: {
        threads: [
          {
            id: "t",
            messages: [{ id: "m", role: "assistant", content: "a", contextTrace: { summary: "s" } }, { role: "user" }],
          },
        ],
        projectContextByProjectId: {
          p1: {
            planningFrameworksContextEnabled: true,
            knowledgeBaseEnabled: false,
            artifactsContextEnabled: true,
            insightsContextEnabled: false,
          },
        },
      },
    });
    const state = parsePersistedState(stored);
    expect(state.sourceModesByProjectId).toEqual({
      p1: { planning: "smart", knowledge: "off", artifacts: "smart", insights: "off" },
    });
    expect(state.threads[0]!.messages).toHaveLength(1);
    expect(state.threads[0]!.messages[0]!.contextTrace).toEqual({ summary: "s", details: [] });
  });

  it("reads a damaged value as nothing stored", () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { values } = quotaStorage(0);
    values.set(key, "{not json");
    expect(createAssistantStore().getState().threads).toEqual([]);
    warn.mockRestore();
  });
});
