import { describe, expect, it } from "vitest";
import type { AssistantMessage } from "../../../ai";
import { assistantSettingsDefaults } from "../../../data";
import { cannedFollowUpPrompts } from "../follow-ups";
import { nextPendingFollowUp } from "./pending-follow-ups";

const settings = {
  ...assistantSettingsDefaults(),
  assistantAdvancedCloudFollowUpTimeoutMs: 8000,
  assistantAdvancedLocalFollowUpTimeoutMs: 6000,
};
const at = Date.parse("2026-05-01T10:00:00.000Z");
const user: AssistantMessage = {
  id: "u",
  role: "user",
  content: "How is the crane?",
  createdAt: "2026-05-01T10:00:00.000Z",
};
const reply = (patch: Partial<AssistantMessage> = {}): AssistantMessage => ({
  id: "a",
  role: "assistant",
  content: "It arrives Friday.",
  createdAt: "2026-05-01T10:00:00.000Z",
  modelProvider: "openai",
  followUpPromptsPending: true,
  ...patch,
});

describe("settling follow-ups left pending", () => {
  it("waits until created + timeout + 1.5 s, then gives the canned prompts", () => {
    const early = nextPendingFollowUp([user, reply()], settings, new Set(), at + 9499);
    expect(early).toEqual({ settle: null, nextCheckAt: at + 9500 });
    const due = nextPendingFollowUp([user, reply()], settings, new Set(), at + 9500);
    expect(due.settle).toEqual({
      messageId: "a",
      patch: {
        followUpPrompts: cannedFollowUpPrompts({
          userRequest: "How is the crane?",
          assistantResponse: "It arrives Friday.",
        }),
        followUpPromptsPending: false,
        followUpPromptsError: false,
      },
    });
  });

  it("uses the local time limit for a local reply", () => {
    expect(nextPendingFollowUp([user, reply({ modelProvider: "ollama" })], settings, new Set(), at).nextCheckAt).toBe(
      at + 7500,
    );
  });

  it("takes prompts written into the answer instead of the canned ones", () => {
    const written = reply({
      content: "Friday.|||FOLLOWUPS|||Who drives it?|||Is it insured?",
      followUpPromptsPending: false,
    });
    expect(nextPendingFollowUp([user, written], settings, new Set(), at).settle?.patch).toMatchObject({
      content: "Friday.",
      followUpPrompts: ["Who drives it?", "Is it insured?"],
    });
  });

  it.each([
    ["a stopped reply", reply({ interrupted: true, followUpPromptsPending: false })],
    ["a reply with prompts", reply({ followUpPrompts: ["Anything else?"] })],
    ["an empty reply", reply({ content: " ", followUpPromptsPending: false })],
  ])("leaves %s alone", (_name, message) => {
    expect(nextPendingFollowUp([user, message], settings, new Set(), at + 60000)).toEqual({
      settle: null,
      nextCheckAt: null,
    });
  });

  it("skips handled messages and replies without a question before them", () => {
    expect(nextPendingFollowUp([user, reply()], settings, new Set(["a"]), at + 60000).settle).toBeNull();
    expect(nextPendingFollowUp([{ ...user, content: "" }, reply()], settings, new Set(), at + 60000).settle).toBeNull();
  });
});
