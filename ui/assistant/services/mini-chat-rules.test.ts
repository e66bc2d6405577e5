import { describe, expect, it } from "vitest";
import { modelOption } from "../../ai";
import { assistantSettingsDefaults } from "../../data";
import { attachedProjectId, isLinkedToPage, isProviderReady, miniChatThreadTitle } from "./mini-chat-rules";

describe("the mini chat's rules", () => {
  it.each([
    [null, "/assistant", true],
    [null, "/assistant/", true],
    [null, "/assistant/t1", false],
    [null, "/home", false],
    ["t1", "/assistant/t1", true],
    ["t1", "/assistant", false],
    ["t1", "/assistant/t2", false],
  ])("with thread %s is linked to %s: %s", (threadId, pathname, linked) => {
    expect(isLinkedToPage({ threadId }, pathname)).toBe(linked);
  });

  it.each([
    ["p-thread", "p-scope", true, "p-composer", "p-thread"],
    [null, "p-scope", true, "p-composer", "p-scope"],
    [null, null, true, "p-composer", "p-composer"],
    [null, null, false, "p-composer", null],
  ])(
    "attaches the thread's, the scope's, then the linked composer's project",
    (thread, scope, linked, composer, expected) => {
      expect(attachedProjectId(thread, { projectId: scope }, linked, composer)).toBe(expected);
    },
  );

  it.each([
    ["  How   is the crane? ", [], "How is the crane?"],
    ["x".repeat(50), [], `${"x".repeat(39)}...`],
    ["", [{ name: "plan.pdf" }, { name: "brief.docx" }], "Files: plan.pdf, brief.docx"],
    [
      "",
      [{ name: "a-very-long-file-name-for-the-plan.pdf" }, { name: "b.pdf" }],
      "Files: a-very-long-file-name-for-the-pl...",
    ],
    ["", [{ name: " " }], "Files"],
    ["   ", [], "Chat"],
  ])("names a new thread from %j", (text, attachments, title) => {
    expect(miniChatThreadTitle(text, attachments)).toBe(title);
  });

  it("finds a local model ready and a cloud model ready only with a usable key", () => {
    const settings = assistantSettingsDefaults();
    expect(isProviderReady(null, settings, [])).toBe(false);
    expect(isProviderReady(modelOption("ollama", "a:1b"), settings, [])).toBe(true);
    expect(isProviderReady(modelOption("openai", "gpt-5.4"), settings, [])).toBe(false);
    expect(
      isProviderReady(
        modelOption("openai", "gpt-5.4"),
        { ...settings, apiKeys: { openai: "sk-A1b2C3d4E5f6G7h8" } },
        [],
      ),
    ).toBe(true);
    expect(isProviderReady(modelOption("marlux", "marlux-auto"), settings, [])).toBe(false);
  });
});
