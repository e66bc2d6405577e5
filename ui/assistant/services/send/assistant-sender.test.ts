// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";
import { abortError, modelOption, type AssistantMessage } from "../../../ai";
import { invoke } from "../../../bridge";
import { assistantSettingsDefaults, type AssistantSettings } from "../../../data";
import { createAssistantStore } from "../../stores/assistant-store";
import { defaultSourceModes, type ContextSearchIndex, type KnowledgeChatHit } from "../context/context-types";
import { cannedFollowUpPrompts } from "../follow-ups";
import { AssistantSender, requestHandoverMs, searchAnswerWaitMs, stoppedBeforeOutput } from "./assistant-sender";
import type { ProjectContextData, SendRequest } from "./send-types";
import type { Project } from "../../../data";
import { taskRecord } from "../../../testing/task-records";

type SendOptions = {
  messages: AssistantMessage[];
  onChunk?: (piece: string) => void;
  signal?: AbortSignal;
  provider: string;
  model: string;
};
type Script = (options: SendOptions) => Promise<string>;

const until = (signal: AbortSignal | undefined) =>
  new Promise<never>((_, reject) => signal?.addEventListener("abort", () => reject(abortError())));

// Stands in for the chat client: the reply script streams through onChunk;
// one-shot calls (follow-ups, titles) answer from their own scripts.
function fakeChat(reply: Script) {
  const sends: SendOptions[] = [];
  const followUps: AssistantMessage[][] = [];
  const titles: string[] = [];
  let followUpAnswer: (signal?: AbortSignal) => Promise<string> = async () =>
    "|||FOLLOWUPS|||Who owns the crane?|||When does it arrive?|||What does it cost?";
  const answer = (content: string): AssistantMessage => ({
    id: "r",
    role: "assistant",
    content,
    createdAt: "",
    modelId: "m",
    modelProvider: "openai",
  });
  const chat = {
    async sendMessage(options: SendOptions) {
      if (options.messages[0]?.content.startsWith("You only output suggested next USER questions")) {
        followUps.push(options.messages);
        return answer(await followUpAnswer(options.signal));
      }
      if (options.messages[0]?.content.startsWith("Classify the user query")) {
        return options.provider === "anthropic" ? until(options.signal) : answer("not json");
      }
      sends.push(options);
      return answer(await reply(options));
    },
    async sendOllamaMessage() {
      return answer("");
    },
    async sendBackgroundAgentTask(options: { userPrompt: string }) {
      titles.push(options.userPrompt);
      return '"Crane Delivery Plan."';
    },
  };
  return {
    chat,
    sends,
    followUps,
    titles,
    setFollowUpAnswer: (next: typeof followUpAnswer) => (followUpAnswer = next),
  };
}

const cloudModel = modelOption("openai", "gpt-5.4-mini");

function settings(patch: Partial<AssistantSettings> = {}): AssistantSettings {
  return {
    ...assistantSettingsDefaults(),
    selectedChatModelProvider: "openai",
    selectedChatModelId: "gpt-5.4-mini",
    apiKeys: { openai: "sk-test", anthropic: "", gemini: "", perplexity: "" },
    searchApiKeys: { tavily: "tvly-test" },
    assistantAdvancedCloudFollowUpTimeoutMs: 1500,
    ...patch,
  };
}

function setup(reply: Script, options: { webResults?: string; index?: ContextSearchIndex } = {}) {
  const store = createAssistantStore(false);
  const fake = fakeChat(reply);
  const created: string[] = [];
  const errors: (string | null)[] = [];
  const webQueries: [string, string][] = [];
  const webAccess: boolean[] = [];
  const sender = new AssistantSender({
    store,
    index: options.index ?? { searchForChat: async () => [], searchPlanning: async () => [] },
    chat: fake.chat as never,
    webSearch: async (key, query, _signal, access) => {
      webQueries.push([key, query]);
      webAccess.push(access?.signedIn() ?? false);
      return options.webResults ?? "";
    },
    onThreadCreated: (id) => created.push(id),
    onError: (message) => errors.push(message),
  });
  const request = (patch: Partial<SendRequest> = {}): SendRequest => ({
    text: "How is the crane?",
    webSearch: false,
    routeThreadId: null,
    settings: settings(),
    models: { chat: cloudModel, followUp: cloudModel, background: cloudModel },
    projectData: null,
    sourceModes: defaultSourceModes(),
    ...patch,
  });
  const thread = () => store.getState().threads[0]!;
  const lastReply = () => thread().messages.at(-1)!;
  return { store, sender, fake, created, errors, webQueries, webAccess, request, thread, lastReply };
}

const waitFor = (check: () => boolean) => vi.waitFor(() => expect(check()).toBe(true), { timeout: 5000, interval: 10 });

beforeEach(() => vi.spyOn(console, "warn").mockImplementation(() => {}));

describe("a send", () => {
  it("streams the reply into the thread through the typewriter and asks for follow-ups", async () => {
    let release: () => void = () => {};
    const { store, sender, fake, created, thread, lastReply, request } = setup(async ({ onChunk }) => {
      onChunk?.("The crane ");
      await new Promise<void>((resolve) => (release = resolve));
      onChunk?.("arrives Friday.");
      return "The crane arrives Friday.";
    });
    const sent = sender.send(request());
    await waitFor(() => store.getState().pendingResponse?.message.content === "The crane");
    expect(thread().messages.map((message) => message.role)).toEqual(["user"]);
    expect(created).toEqual([thread().id]);
    expect(thread().title).toBe("How is the crane?");
    release();
    await sent;
    expect(store.getState().pendingResponse).toBeNull();
    expect(lastReply()).toMatchObject({
      role: "assistant",
      content: "The crane arrives Friday.",
      usedWebSearch: false,
    });
    expect((lastReply().contextTrace as { summary: string }).summary).toBe("Using context: project memory only");
    await waitFor(() => lastReply().followUpPrompts !== undefined);
    expect(lastReply()).toMatchObject({
      followUpPrompts: ["Who owns the crane?", "When does it arrive?", "What does it cost?"],
      followUpPromptsPending: false,
      followUpPromptsError: false,
    });
    expect(fake.followUps).toHaveLength(1);
    await waitFor(() => thread().title === "Crane Delivery Plan");
    expect(fake.titles[0]).toBe("User request: How is the crane?\nAssistant response: The crane arrives Friday.");
  });

  it("takes follow-ups written into the answer without a follow-up call", async () => {
    const { sender, fake, lastReply, request } = setup(
      async () => "Friday.|||FOLLOWUPS|||Who drives it?|||Where is it parked?|||Is it insured?",
    );
    await sender.send(request());
    expect(lastReply()).toMatchObject({
      content: "Friday.",
      followUpPrompts: ["Who drives it?", "Where is it parked?", "Is it insured?"],
      followUpPromptsPending: false,
    });
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(fake.followUps).toHaveLength(0);
  });

  it("gives the canned prompts when the follow-up model takes longer than its time limit", async () => {
    const { sender, fake, lastReply, request } = setup(async () => "Friday.");
    fake.setFollowUpAnswer(() => new Promise(() => {}));
    await sender.send(request());
    expect(lastReply().followUpPromptsPending).toBe(true);
    await waitFor(() => lastReply().followUpPromptsPending === false);
    expect(lastReply()).toMatchObject({
      followUpPrompts: cannedFollowUpPrompts({ userRequest: "How is the crane?", assistantResponse: "Friday." }),
      followUpPromptsError: false,
    });
  });

  it("marks canned prompts as an error when the follow-up model fails", async () => {
    const { sender, fake, lastReply, request } = setup(async () => "Friday.");
    fake.setFollowUpAnswer(async () => {
      throw new Error("rate limited");
    });
    await sender.send(request());
    await waitFor(() => lastReply().followUpPromptsPending === false);
    expect(lastReply()).toMatchObject({ followUpPromptsError: true });
    expect(lastReply().followUpPrompts).toHaveLength(3);
  });

  it("asks for no follow-ups when they are off", async () => {
    const { sender, lastReply, request } = setup(async () => "Friday.");
    await sender.send(
      request({
        settings: settings({ followUpAgentEnabled: false }),
        models: { chat: cloudModel, followUp: null, background: cloudModel },
      }),
    );
    expect(lastReply()).toMatchObject({ followUpPromptsPending: false });
    expect(lastReply().followUpPrompts).toBeUndefined();
  });

  it("titles a thread started with only a file by the file's name", async () => {
    const { sender, thread, request } = setup(async () => "Read.");
    await sender.send(
      request({
        text: "   ",
        attachments: [{ id: "a", name: "plan.pdf", mimeType: "application/pdf", kind: "document", extractedText: "x" }],
      }),
    );
    expect(thread().messages[0]).toMatchObject({ content: "", attachments: [{ name: "plan.pdf" }] });
    expect(["Files: plan.pdf", "Crane Delivery Plan"]).toContain(thread().title);
  });

  it("puts web results into the prompt and marks the reply", async () => {
    const { sender, fake, webQueries, lastReply, request } = setup(async () => "Rates rose.", {
      webResults: "[1] Rates\nURL: https://a",
    });
    await sender.send(request({ text: "Can you help me figure out our pricing strategy?", webSearch: true }));
    expect(webQueries).toEqual([["tvly-test", "our pricing strategy?"]]);
    expect(lastReply().usedWebSearch).toBe(true);
    expect(fake.sends[0]!.messages.map((message) => message.content)).toContainEqual(
      expect.stringContaining("[1] Rates\nURL: https://a"),
    );
  });

  it("lets the hosted search answer first only for a signed-in account", async () => {
    const { sender, webAccess, request } = setup(async () => "Rates rose.", { webResults: "[1] Rates" });
    await sender.send(request({ text: "Rates?", webSearch: true }));
    await sender.send(request({ text: "Rates again?", webSearch: true, signedIn: true }));
    expect(webAccess).toEqual([false, true]);
  });

  it("refuses a model and reasoning pairing the provider rejects, and an empty message", async () => {
    const { store, sender, request } = setup(async () => "x");
    await sender.send(
      request({
        models: { chat: modelOption("openai", "gpt-5.4-pro"), followUp: null, background: null },
        settings: settings({ reasoningLevel: "low" }),
      }),
    );
    await sender.send(request({ text: "  " }));
    expect(store.getState().threads).toEqual([]);
  });

  it("adds the next message to the thread named in the address", async () => {
    const { store, sender, request, thread } = setup(async () => "One.");
    await sender.send(request());
    const id = thread().id;
    await sender.send(request({ text: "And then?", routeThreadId: id }));
    expect(store.getState().threads).toHaveLength(1);
    expect(thread().messages.map((message) => message.content)).toEqual([
      "How is the crane?",
      "One.",
      "And then?",
      "One.",
    ]);
  });
});

describe("a send about a project", () => {
  const project = {
    id: "p1",
    name: "Harbor",
    description: "Book berths online.",
    status: "active",
    experienceMode: "standard",
    createdAt: "",
    updatedAt: "",
    metadata: {},
  } as unknown as Project;
  const projectData: ProjectContextData = {
    project,
    frameworks: [],
    scqaEntries: [],
    tasks: [taskRecord("Fix the crane", { projectId: "p1", status: "blocked" })],
    narratives: [
      { title: "Launch (SWOT Analysis)", narrative: "[STRATEGY CONTEXT]\nGoals: Fill every berth by July." },
    ],
    notes: [
      {
        id: "n1",
        title: "Prices",
        content: "Berths cost 40 a night.",
        projectId: "p1",
        createdAt: "",
        updatedAt: "",
        metadata: {},
      },
    ],
    documents: [],
  };

  it("grounds the prompt in the project's memory and numbered sources, and traces them on the reply", async () => {
    const { sender, fake, lastReply, request, thread } = setup(async () => "Fix the crane first.");
    await sender.send(
      request({
        text: "What is blocked?",
        projectData,
        sourceModes: { planning: "full", knowledge: "full", artifacts: "smart", insights: "off" },
      }),
    );
    const prompt = fake.sends[0]!.messages.map((message) => message.content).join("\n\n");
    expect(prompt).toContain(
      "PROJECT MEMORY\nProject Harbor. Objective: Book berths online. Top priorities: Fix the crane",
    );
    expect(prompt).toContain(
      "[SOURCE 1] · Strategy · Launch (SWOT Analysis)\n[STRATEGY CONTEXT] Goals: Fill every berth by July.",
    );
    expect(prompt).toContain("Berths cost 40 a night.");
    expect(prompt).toContain("Blocked: Fix the crane (Blocked)");
    expect(thread()).toMatchObject({ initialProjectContextProjectId: "p1", projectContextProjectId: "p1" });
    const trace = lastReply().contextTrace as { intent: string; sourcesUsed: string[] };
    expect(trace.intent).toBe("blockers");
    expect(trace.sourcesUsed[0]).toBe("Strategy · Launch (SWOT Analysis)");
  });

  it("leaves the rest of the send until the knowledge search's first answer is in and its next call has left, and asks the model as soon as it answers", async () => {
    const order: string[] = [];
    const answers: ((value: unknown) => void)[] = [];
    const shell = window as { __TAVORIN_IPC__?: unknown };
    shell.__TAVORIN_IPC__ = {
      invoke: () => {
        order.push(`call ${answers.length + 1}`);
        return new Promise((resolve) => answers.push(resolve));
      },
      listen: () => () => {},
      channel: () => "__CHANNEL__:1",
    };
    const hit: KnowledgeChatHit = {
      title: "Prices",
      snippet: "Berths cost 40 a night.",
      sourceType: "note",
      distance: 0.1,
    };
    // Like the registered search: the vector settings, then the nearest chunks.
    const searchForChat = vi.fn(async () => {
      await invoke("workspace_db_select", {});
      await invoke("workspace_db_select", {});
      return [hit];
    });
    const { sender, fake, request } = setup(async () => "Answer.", {
      index: { searchForChat, searchPlanning: async () => [] },
    });
    const chat = fake.chat.sendMessage.bind(fake.chat);
    fake.chat.sendMessage = (options) => {
      if (options.messages[0]?.content.startsWith("Classify the user query")) order.push("classifier");
      return chat(options);
    };
    vi.useFakeTimers();
    try {
      const sent = sender.send(request({ text: "Tell me something about the harbour piers", projectData }));
      await vi.advanceTimersByTimeAsync(searchAnswerWaitMs - 1);
      expect(order).toEqual(["call 1"]);
      answers[0]!(null);
      await vi.waitFor(() => expect(order).toContain("classifier"));
      expect(order).toEqual(["call 1", "call 2", "classifier"]);
      await vi.advanceTimersByTimeAsync(5);
      expect(fake.sends).toHaveLength(0);
      answers[1]!(null);
      // No timer and no other call stands between the search's answer and the model's request.
      for (let hop = 0; hop < 200 && fake.sends.length === 0; hop += 1) await Promise.resolve();
      expect(fake.sends).toHaveLength(1);
      expect(fake.sends[0]!.messages.map((message) => message.content).join("\n")).toContain(hit.snippet);
      expect(answers).toHaveLength(2);
      await vi.advanceTimersByTimeAsync(10000);
      await sent;
    } finally {
      vi.useRealTimers();
      delete shell.__TAVORIN_IPC__;
    }
  });

  it("goes on at once after a knowledge search that answers without asking the core", async () => {
    const { sender, fake, request } = setup(async () => "Answer.");
    vi.useFakeTimers();
    try {
      const sent = sender.send(request({ text: "What is blocked?", projectData }));
      await vi.advanceTimersByTimeAsync(searchAnswerWaitMs / 2);
      expect(fake.sends).toHaveLength(1);
      await vi.advanceTimersByTimeAsync(10000);
      await sent;
    } finally {
      vi.useRealTimers();
    }
  });

  it("sends without project sources when retrieval overruns its time limit", async () => {
    const { sender, fake, lastReply, request } = setup(async () => "Answer.");
    const slow = { ...projectData, notes: [] };
    const sent = sender.send(
      request({
        text: "Tell me everything",
        projectData: slow,
        settings: settings({ assistantAdvancedRagTimeoutMs: 400 }),
        models: { chat: modelOption("anthropic", "claude-haiku-4-5"), followUp: null, background: null },
      }),
    );
    await sent;
    expect((lastReply().contextTrace as { summary: string }).summary).toBe("Using context: none");
    expect(fake.sends[0]!.messages.map((message) => message.content).join("")).not.toContain("PROJECT MEMORY");
  });
});

describe("stopping and failing", () => {
  it("keeps the text that arrived when stopped, marked as stopped, without follow-ups", async () => {
    const { store, sender, fake, lastReply, request } = setup(async ({ onChunk, signal }) => {
      onChunk?.("Partial answer");
      return until(signal);
    });
    const sent = sender.send(request());
    await waitFor(() => (store.getState().pendingResponse?.message.content ?? "").length > 0);
    sender.stop();
    await sent;
    expect(lastReply()).toMatchObject({ content: "Partial answer", interrupted: true, followUpPromptsPending: false });
    expect(lastReply().followUpPrompts).toBeUndefined();
    expect(store.getState().pendingResponse).toBeNull();
    expect(fake.followUps).toHaveLength(0);
  });

  it("says the reply stopped before any output when nothing had arrived", async () => {
    const { sender, lastReply, request } = setup(async ({ signal }) => until(signal));
    const sent = sender.send(request());
    await waitFor(() => sender.busy);
    sender.stop();
    await sent;
    expect(lastReply()).toMatchObject({ content: stoppedBeforeOutput, interrupted: true });
  });

  it("shows a failure before any text as an error message", async () => {
    const { sender, errors, lastReply, request } = setup(async () => {
      throw new Error("Provider chat request failed with status 500 Internal Server Error: boom");
    });
    vi.spyOn(console, "error").mockImplementation(() => {});
    await sender.send(request());
    expect(lastReply()).toMatchObject({
      role: "assistant",
      content: "Error: Provider chat request failed with status 500 Internal Server Error: boom",
    });
    expect(errors.at(-1)).toBe("Provider chat request failed with status 500 Internal Server Error: boom");
  });

  it("keeps the text of a stream that broke after it arrived, as an interrupted reply", async () => {
    const { sender, lastReply, request } = setup(async ({ onChunk }) => {
      onChunk?.("The crane arrives");
      await new Promise((resolve) => setTimeout(resolve, 40));
      throw new Error("Could not read Ollama stream: timeout");
    });
    await sender.send(request());
    expect(lastReply()).toMatchObject({ content: "The crane arrives", interrupted: true });
  });
});

describe("when a sent message shows", () => {
  it("leaves the page as it was until the request has left, or the limit passed while retrieval is still at work", async () => {
    const { store, sender, fake, created, request } = setup(async () => "Friday.");
    const searches: (() => void)[] = [];
    (sender as unknown as { webSearch: () => Promise<string> }).webSearch = () =>
      new Promise((resolve) => searches.push(() => resolve("")));
    const text = "What is the crane's price?";
    store.getState().setDraft(text);
    const sent = sender.send(request({ webSearch: true, text, attachments: store.getState().draftAttachments }));
    // No new thread, no page change and the text still in the composer.
    expect(store.getState().threads).toEqual([]);
    expect(created).toEqual([]);
    expect(store.getState().draft).toBe(text);
    await waitFor(() => store.getState().threads[0]?.messages.length === 1);
    const thread = store.getState().threads[0]!;
    expect(thread.messages[0]).toMatchObject({ role: "user", content: text });
    expect(created).toEqual([thread.id]);
    expect(store.getState().draft).toBe("");
    expect(store.getState().pendingResponse).not.toBeNull();
    expect(fake.sends).toHaveLength(0);
    searches.forEach((finish) => finish());
    await sent;
    expect(store.getState().threads[0]!.messages.map((message) => message.role)).toEqual(["user", "assistant"]);
  });

  it("redraws only after the request has had its moment to reach the core", async () => {
    // The reading says something only when the send and the two turns took less
    // than the redraw's delay: a machine busy enough to hold them up past it
    // (a loaded test run) is given another try.
    for (let attempt = 0; attempt < 5; attempt += 1) {
      let shownAtHandover: number | null = null;
      let sinceSendMs = Infinity;
      let startedAt = 0;
      const { store, sender, request } = setup(async () => {
        // Two turns after the request was handed over: the page is still as it was.
        await new Promise((resolve) => setTimeout(resolve, 0));
        await new Promise((resolve) => setTimeout(resolve, 0));
        shownAtHandover = store.getState().threads.length;
        sinceSendMs = performance.now() - startedAt;
        await new Promise((resolve) => setTimeout(resolve, requestHandoverMs * 3));
        return "Friday.";
      });
      startedAt = performance.now();
      const sent = sender.send(request());
      await waitFor(() => store.getState().threads.length === 1);
      await sent;
      if (sinceSendMs >= requestHandoverMs) continue;
      expect(shownAtHandover).toBe(0);
      return;
    }
    throw new Error("every try took longer than the redraw's delay");
  });

  it("keeps what was typed into the composer after the send", async () => {
    const { store, sender, request } = setup(async () => "Friday.");
    store.getState().setDraft("How is the crane?");
    const sent = sender.send(request());
    store.getState().setDraft("And the berth");
    await sent;
    expect(store.getState().draft).toBe("And the berth");
    expect(store.getState().threads[0]!.messages[0]).toMatchObject({ role: "user", content: "How is the crane?" });
  });
});

describe("a send from the mini chat", () => {
  it("uses the mini chat's levels, names its own thread, leaves the page's draft alone and asks for neither follow-ups nor a title", async () => {
    const { store, sender, fake, created, thread, lastReply, request } = setup(
      async () => "Friday.|||FOLLOWUPS|||A?|||B?|||C?",
    );
    store.getState().setDraft("the page's draft");
    const named: string[] = [];
    await sender.send(
      request({
        settings: settings({
          miniChatReasoningLevel: "none",
          miniChatVerbosityLevel: "low",
          miniChatOutputFormat: "tables-lists",
          verbosityLevel: "high",
        }),
        mini: { newThreadTitle: "How is the crane?", onThreadCreated: (id) => named.push(id) },
      }),
    );
    expect(named).toEqual([thread().id]);
    expect(created).toEqual([]);
    expect(store.getState().draft).toBe("the page's draft");
    expect(lastReply()).toMatchObject({ content: "Friday.", followUpPromptsPending: false });
    expect(lastReply().followUpPrompts).toBeUndefined();
    const system = fake.sends[0]!.messages.map((message) => message.content).join("\n");
    expect(system).toMatch(/tables|lists/i);
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(fake.followUps).toHaveLength(0);
    expect(fake.titles).toHaveLength(0);
  });
});
