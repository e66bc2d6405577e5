// @vitest-environment jsdom
import { renderHook } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import type { AssistantChatThread } from "../stores/assistant-store-storage";
import { useAssistantStore } from "../stores/assistant-store";
import { useStructuredAnswerBackfill } from "./use-structured-answer-backfill";

const stored = { version: 1, answerBlocks: [{ type: "markdown", markdown: "kept as stored" }] };
const thread: AssistantChatThread = {
  id: "thread-1",
  title: "t",
  createdAt: "2026-01-01T00:00:00Z",
  updatedAt: "2026-01-01T00:00:00Z",
  initialProjectContextProjectId: null,
  projectContextProjectId: null,
  messages: [
    { id: "u", role: "user", content: "Plan?", createdAt: "2026-01-01T00:00:00Z" },
    { id: "old", role: "assistant", content: "Warning: Late.", createdAt: "2026-01-01T00:00:01Z" },
    {
      id: "outdated",
      role: "assistant",
      content: "Plain.",
      createdAt: "2026-01-01T00:00:02Z",
      structuredContent: { version: 0 },
    },
    { id: "done", role: "assistant", content: "Other.", createdAt: "2026-01-01T00:00:03Z", structuredContent: stored },
  ],
};

describe("the structured answer backfill", () => {
  beforeEach(() => useAssistantStore.setState({ threads: [thread] }));

  it("stores a version 1 answer on replies without one and leaves the rest as they are", () => {
    renderHook(() => useStructuredAnswerBackfill(useAssistantStore((state) => state.threads[0] ?? null)));
    const messages = useAssistantStore.getState().threads[0]?.messages ?? [];
    const byId = Object.fromEntries(messages.map((message) => [message.id, message.structuredContent]));
    expect(byId.u).toBeUndefined();
    expect(byId.old).toMatchObject({ version: 1, answerBlocks: [{ type: "warning" }] });
    expect(byId.outdated).toMatchObject({ version: 1, answerBlocks: [{ type: "markdown" }] });
    expect(byId.done).toBe(stored);
  });
});
