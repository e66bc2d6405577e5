// @vitest-environment jsdom
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useAssistantStore } from "../stores/assistant-store";
import { messageBatch, ThreadMessages } from "./thread-messages";

const messages = Array.from({ length: 200 }, (_, index) => ({
  id: `m-${index}`,
  role: index % 2 === 0 ? ("user" as const) : ("assistant" as const),
  content: `Message ${index}`,
  createdAt: "2026-06-01T09:00:00.000Z",
}));

const shownIds = () =>
  [...document.querySelectorAll("[data-message-id]")].map((node) => node.getAttribute("data-message-id"));
const nextFrame = () => act(() => new Promise<void>((resolve) => requestAnimationFrame(() => resolve())));

describe("a long thread", () => {
  beforeEach(() => {
    useAssistantStore.getState().upsertThread({
      id: "t-long",
      title: "Long",
      createdAt: "",
      updatedAt: "",
      initialProjectContextProjectId: null,
      projectContextProjectId: null,
      messages,
    });
  });
  afterEach(cleanup);

  it("is drawn from its end, a batch of older messages each frame, until whole", async () => {
    render(<ThreadMessages threadId="t-long" onFollowUp={() => {}} emptyView={null} tabId="assistant:t-long" />);
    expect(shownIds()).toEqual(messages.slice(200 - messageBatch).map((message) => message.id));
    await nextFrame();
    expect(shownIds()).toHaveLength(2 * messageBatch);
    for (let frame = 0; frame < 200 / messageBatch && shownIds().length < 200; frame += 1) await nextFrame();
    expect(shownIds()).toEqual(messages.map((message) => message.id));
  });

  it("draws a message it is opened for at once", () => {
    render(
      <ThreadMessages
        threadId="t-long"
        onFollowUp={() => {}}
        emptyView={null}
        tabId="assistant:t-long"
        focusMessageId="m-20"
      />,
    );
    expect(shownIds()[0]).toBe("m-18");
    expect(shownIds()).toContain("m-20");
  });
});
