import { describe, expect, it } from "vitest";
import type { AssistantMessage } from "../../ai";
import { emptyRetrievalPlan } from "./context/context-engine";
import { defaultSourceModes, type ContextBlock, type RetrievalPlan } from "./context/context-types";
import { buildChatMessages, styleMessageText, trimContext, webResultsPreamble } from "./prompt-builder";

const message = (
  role: AssistantMessage["role"],
  content: string,
  patch: Partial<AssistantMessage> = {},
): AssistantMessage => ({
  id: `${role}-${content.length}`,
  role,
  content,
  createdAt: "",
  ...patch,
});

function planWith(blocks: ContextBlock[]): RetrievalPlan {
  return { ...emptyRetrievalPlan(defaultSourceModes()), blocks };
}

const base = {
  contextWindowSize: 32768,
  outputFormat: "hybrid",
  provider: "openai",
  reasoningLevel: "medium",
  verbosityLevel: "medium",
};

describe("cutting a text to a budget", () => {
  it.each([
    ["abc", 0, ""],
    ["abc", 3, "abc"],
    ["  abcdefghij  ", 5, "abc"],
    ["x".repeat(40), 30, `${"x".repeat(18)}\n\n[Context trimmed]`],
  ])("%j to %i", (text, limit, cut) => {
    expect(trimContext(text, limit)).toBe(cut);
  });
});

describe("the message list", () => {
  it("has only the style message before the history when no project is attached", () => {
    const history = [message("user", "Hi")];
    const built = buildChatMessages({ ...base, messages: history, plan: emptyRetrievalPlan(defaultSourceModes()) });
    expect(built.map((entry) => [entry.role, entry.content])).toEqual([
      ["system", styleMessageText("medium", "medium", "hybrid")],
      ["user", "Hi"],
    ]);
  });

  it.each([
    [
      "none",
      "low",
      "sentences",
      [
        "Do not include visible reasoning. Answer directly.",
        "Keep the response concise",
        "Prefer sentence-first paragraphs",
      ],
    ],
    [
      "high",
      "high",
      "tables-lists",
      ["Use thorough internal reasoning", "Use high detail", "Prefer structured output"],
    ],
    ["odd", "odd", "odd", ["Use thorough internal reasoning", "Use high detail", "Use a hybrid style"]],
  ])("styles reasoning %s, verbosity %s, format %s", (reasoning, verbosity, format, parts) => {
    const style = styleMessageText(reasoning, verbosity, format);
    expect(style.startsWith("Adjust your response style to match these preferences. ")).toBe(true);
    for (const part of parts) expect(style).toContain(part);
  });

  it("numbers project sources in prompt order, with the local model's extra rule", () => {
    const plan = planWith([
      { source: "memory", title: "Project Memory", content: "Project Harbor." },
      { source: "knowledge", title: "Pricing note", subtitle: "Note match", content: "Berths cost 40." },
      { source: "planning", title: "Launch order", content: "Open in May." },
      { source: "artifacts", title: "Blocked Work", content: "Blocked: crane" },
    ]);
    const [, memory, sources] = buildChatMessages({
      ...base,
      provider: "ollama",
      messages: [message("user", "Q")],
      plan,
    });
    expect(memory!.content).toBe("PROJECT MEMORY\nProject Harbor.");
    expect(sources!.content.startsWith("PROJECT CONTEXT SOURCES\nThe user has attached a project.")).toBe(true);
    expect(sources!.content).toContain("4. Read each [SOURCE N] block carefully");
    expect(sources!.content).toContain(
      "\n\n\n\n[SOURCE 1] · Strategy · Launch order\nOpen in May.\n\n[SOURCE 2] · Artifacts · Blocked Work\nBlocked: crane\n\n" +
        "[SOURCE 3] · Knowledge · Pricing note (Note match)\nBerths cost 40.",
    );
    const cloud = buildChatMessages({ ...base, messages: [message("user", "Q")], plan });
    expect(cloud[2]!.content).not.toContain("4. Read each");
  });

  it("adds web results after the sources", () => {
    const built = buildChatMessages({
      ...base,
      messages: [message("user", "Q")],
      plan: null,
      webSearchContext: "  [1] Result\nhttps://a  ",
    });
    expect(built[1]!.content).toBe(`${webResultsPreamble}\n\n[1] Result\nhttps://a`);
    expect(
      buildChatMessages({ ...base, messages: [message("user", "Q")], plan: null, webSearchContext: "  " }),
    ).toHaveLength(2);
  });

  it("sends earlier answers without their reasoning, and earlier documents as text", () => {
    const history = [
      message("user", "Read this", {
        attachments: [
          {
            id: "d",
            name: "plan.pdf",
            mimeType: "application/pdf",
            kind: "document",
            extractedText: "Dock A opens.",
            summary: "Dock plan",
          },
          { id: "i", name: "map.png", mimeType: "image/png", kind: "image", dataUrl: "data:image/png;base64,AAAA" },
        ],
      }),
      message("assistant", "<think>secret steps</think>The dock opens in May."),
      message("user", "And then?"),
    ];
    const built = buildChatMessages({ ...base, messages: history, plan: null });
    expect(built[2]!.content).toBe("The dock opens in May.");
    expect(built[1]!.content).toContain(
      "[ATTACHED FILES]\n\nFile 1: plan.pdf\nSummary: Dock plan\nExcerpt: Dock A opens.",
    );
    expect(built[1]!.attachments?.map((attachment) => attachment.name)).toEqual(["map.png"]);
    expect(history[1]!.content).toContain("secret steps");
  });

  it("cuts a newest message longer than the history budget and drops the older ones", () => {
    const huge = "word ".repeat(10000);
    const built = buildChatMessages({
      ...base,
      contextWindowSize: 1024,
      messages: [message("user", "older question"), message("user", huge)],
      plan: null,
    });
    const history = built.filter((entry) => entry.role !== "system");
    expect(history).toHaveLength(1);
    expect(history[0]!.content.endsWith("\n\n[Context trimmed]")).toBe(true);
    // The marker and its blank line take 19 characters where the cut left 12.
    expect(history[0]!.content).toHaveLength(4096 + 7);
  });

  it("keeps whole messages newest first while they fit, and cuts the first that does not only with 600 characters of room", () => {
    const filler = (size: number) => "y".repeat(size);
    const style = styleMessageText("medium", "medium", "hybrid").length;
    // T = 16384 characters with a 4096-token window.
    const history = (oldest: number) =>
      buildChatMessages({
        ...base,
        contextWindowSize: 4096,
        plan: null,
        messages: [message("user", filler(oldest)), message("assistant", filler(5000)), message("user", filler(1000))],
      })
        .filter((entry) => entry.role !== "system")
        .map((entry) => entry.content);
    const room = 16384 - style - 6000;
    const cut = history(room + 1000);
    expect(cut.map((content) => content.length)).toEqual([room + 7, 5000, 1000]);
    expect(cut[0]!.endsWith("\n\n[Context trimmed]")).toBe(true);
    const before = buildChatMessages({
      ...base,
      contextWindowSize: 4096,
      plan: null,
      messages: [message("user", filler(900)), message("assistant", filler(room - 300)), message("user", filler(6000))],
    })
      .filter((entry) => entry.role !== "system")
      .map((entry) => entry.content.length);
    expect(before).toEqual([room - 300, 6000]);
  });

  it("drops system messages beyond 45 % of the budget, cutting the first that does not fit when 600 characters are left", () => {
    const plan = planWith([{ source: "planning", title: "Big", content: "z".repeat(20000) }]);
    const built = buildChatMessages({
      ...base,
      contextWindowSize: 4096,
      messages: [message("user", "Q")],
      plan,
      webSearchContext: "web",
    });
    const systemCharacters = built
      .filter((entry) => entry.role === "system")
      .reduce((sum, entry) => sum + entry.content.length, 0);
    expect(built.filter((entry) => entry.role === "system")).toHaveLength(2);
    expect(built[1]!.content.endsWith("[Context trimmed]")).toBe(true);
    expect(systemCharacters).toBe(Math.floor(16384 * 0.45) + 7);
  });
});
