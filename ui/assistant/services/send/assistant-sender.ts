// The send pipeline of the assistant: one send adds the user's message to its
// thread, retrieves project context and web results side by side within
// their time limits, streams the reply through the typewriter, and then adds
// the reply with its follow-up prompts and, after a thread's first exchange,
// asks the background model for a title. At most one reply and one follow-up
// job are in flight; Stop keeps what has arrived.
import {
  assistantChatService,
  isAbortError,
  resolveModelSampling,
  splitReasoning,
  type ApiKeys,
  type AssistantMessage,
  type ModelOption,
} from "../../../ai";
import { afterNextReply } from "../../../bridge";
import { createId, nowIso, type AssistantSettings } from "../../../data";
import type { AssistantChatThread } from "../../stores/assistant-store-storage";
import type { useAssistantStore } from "../../stores/assistant-store";
import { abortable, linkSignals, withinTime } from "../abort-signals";
import {
  compressContextBudgets,
  computeContextBudgets,
  ollamaContextCaps,
  resolveAssistantTuning,
  retrievalBudgets,
} from "../context/context-budgets";
import { emptyRetrievalPlan, nextTask, retrieveProjectContext, startKnowledgeSearch } from "../context/context-engine";
import {
  contextSources,
  type ContextSearchIndex,
  type ContextTrace,
  type KnowledgeChatHit,
  type RetrievalPlan,
} from "../context/context-types";
import {
  cannedFollowUpPrompts,
  extractFollowUps,
  generateChatFollowUpPrompts,
  mergeFollowUpPrompts,
  type FollowUpExchange,
} from "../follow-ups";
import { prepareChatMessages, trimContext } from "../prompt-builder";
import { buildWebSearchQuery, runWebSearch } from "../web-search";
import { sendBlockedReason } from "./send-models";
import type { SendRequest } from "./send-types";
import { fallbackThreadTitle, generateThreadTitle } from "./thread-title";
import { Typewriter } from "./typewriter";
import { withStructuredAnswer } from "../answer/structure-answer";

export const stoppedBeforeOutput = "Response stopped before any output was received.";

// The mini chat reads each source within these sizes, whatever the window.
export const miniChatBudgets = { planning: 1200, knowledge: 1200, artifacts: 900, insights: 900 } as const;

// The reasoning, detail and output format a send asks for.
export function responseLevels(request: Pick<SendRequest, "settings" | "mini">) {
  const { settings } = request;
  return request.mini
    ? {
        reasoningLevel: settings.miniChatReasoningLevel,
        verbosityLevel: settings.miniChatVerbosityLevel,
        outputFormat: settings.miniChatOutputFormat,
      }
    : {
        reasoningLevel: settings.reasoningLevel,
        verbosityLevel: settings.verbosityLevel,
        outputFormat: settings.assistantOutputFormat,
      };
}

type AssistantStoreApi = Pick<typeof useAssistantStore, "getState">;

export interface SenderDependencies {
  store: AssistantStoreApi;
  index: ContextSearchIndex;
  chat?: typeof assistantChatService;
  webSearch?: typeof runWebSearch;
  // A send without a thread in the address made this one.
  onThreadCreated?: (threadId: string) => void;
  // The error of a failed reply, shown above the composer until the next send.
  onError?: (message: string | null) => void;
}

interface ActiveReply {
  threadId: string;
  controller: AbortController;
  typewriter: Typewriter;
  pending: AssistantMessage;
  completeContent: string | null;
  finished: boolean;
  // Puts the user's message and the waiting reply in the thread; once only.
  show: () => void;
}

// The thread shows a sent message once the model's request is on its way, so
// that redrawing the page does not hold up the retrieval's answers from the
// core; a slow retrieval shows it after this long at the latest.
export const showSentMessageWithinMs = 100;
// The bridge hands a request to the core in a millisecond or two while the
// page is idle; a redraw begun at once (a new thread opening its page) holds
// the request up by the redraw's own length. The sent message shows this much
// later instead, within the same frame to the eye.
export const requestHandoverMs = 10;

// The longest the rest of a send waits for the knowledge search's first answer.
export const searchAnswerWaitMs = 20;

export function apiKeysOf(settings: AssistantSettings): ApiKeys {
  const keys = settings.apiKeys;
  return {
    openai: keys.openai ?? "",
    anthropic: keys.anthropic ?? "",
    gemini: keys.gemini ?? "",
    perplexity: keys.perplexity ?? "",
  };
}

type ModelSampling = ReturnType<typeof resolveModelSampling>;

function samplingOf(request: SendRequest, chatModel: ModelOption): ModelSampling {
  const { settings } = request;
  return resolveModelSampling({
    contextWindowSize: settings.contextWindowSize,
    modelId: chatModel.id,
    provider: chatModel.provider,
    reasoningLevel: responseLevels(request).reasoningLevel,
    temperature: settings.temperature,
    temperatureEnabled: settings.temperatureEnabled,
    topP: settings.topP,
    topPEnabled: settings.topPEnabled,
  });
}

function embeddingOptionsOf(settings: AssistantSettings) {
  return { openAiApiKey: apiKeysOf(settings).openai, ollamaBaseUrl: settings.ollamaBaseUrl };
}

export class AssistantSender {
  private active: ActiveReply | null = null;
  // A send whose knowledge search has left and whose other work waits for the next task.
  private starting = false;
  private followUpJob: AbortController | null = null;
  private readonly chat: typeof assistantChatService;
  private readonly webSearch: typeof runWebSearch;

  constructor(private readonly deps: SenderDependencies) {
    this.chat = deps.chat ?? assistantChatService;
    this.webSearch = deps.webSearch ?? runWebSearch;
  }

  get busy(): boolean {
    return this.active !== null;
  }

  // Resolves once the reply is in its thread (or the send was refused).
  async send(request: SendRequest): Promise<void> {
    const store = this.deps.store.getState();
    const text = request.text.trim();
    const attachments = request.attachments ?? [];
    const chatModel = request.models.chat;
    if ((text === "" && attachments.length === 0) || store.pendingResponse || this.active || this.starting) return;
    if (!chatModel || sendBlockedReason(chatModel, responseLevels(request).reasoningLevel)) return;
    // The knowledge search leaves first, and the rest of the send waits until
    // the search's first answer from the core has been taken up and its next
    // call has left: run sooner, it would hold back that answer (and, while
    // the window still passes on the key's events, the first call itself),
    // while it has the search's time in the core to be done.
    const knowledgeHits = startKnowledgeSearch(
      {
        query: text,
        projectId: request.projectData?.project.id ?? null,
        project: request.projectData?.project ?? null,
        modes: request.sourceModes,
        embedding: embeddingOptionsOf(request.settings),
      },
      this.deps.index,
    );
    if (knowledgeHits) {
      this.starting = true;
      // A search that answers without asking the core ends the wait as well.
      await Promise.race([afterNextReply(searchAnswerWaitMs), knowledgeHits.then(nextTask, nextTask)]);
      this.starting = false;
      if (this.deps.store.getState().pendingResponse || this.active) return;
    }
    this.followUpJob?.abort();
    this.deps.onError?.(null);

    const user: AssistantMessage = {
      id: createId("assistant-message"),
      role: "user",
      content: text,
      createdAt: nowIso(),
      requestedWebSearch: request.webSearch,
    };
    if (attachments.length) user.attachments = attachments;
    const { thread, publish } = this.threadFor(request);
    const history = thread.messages;
    const pending: AssistantMessage = {
      id: createId("assistant-message"),
      role: "assistant",
      content: "",
      createdAt: nowIso(),
      modelId: chatModel.id,
      modelProvider: chatModel.provider,
      usedWebSearch: false,
    };
    let shown = false;
    const active: ActiveReply = {
      threadId: thread.id,
      controller: new AbortController(),
      pending,
      completeContent: null,
      finished: false,
      typewriter: new Typewriter((text) => this.updatePending(active, { content: text })),
      show: () => {
        if (shown) return;
        shown = true;
        clearTimeout(showLimit);
        publish();
        const live = this.deps.store.getState();
        // The composer empties as its text shows in the thread; what was typed
        // or attached since the send stays.
        if (!request.mini) {
          if (live.draft === request.text) live.setDraft("");
          if (live.draftAttachments === request.attachments) live.clearDraftAttachments();
        }
        live.addMessageToThread(thread.id, user);
        live.setPendingResponse({ threadId: thread.id, message: active.pending });
      },
    };
    this.active = active;
    const showLimit = setTimeout(active.show, showSentMessageWithinMs);
    // Nothing on the page changes before the model's request has left (or the
    // limit passed): a redraw of the page would hold up the retrieval's
    // answers from the core and the request itself.
    // The planning is a task of its own too, so that the page takes up what
    // arrives from the window (the rest of the key's events, the search's
    // replies) between the two.
    if (knowledgeHits) await nextTask();
    const historyCharacters = [...history, user].reduce((sum, message) => sum + message.content.length, 0);
    const sampling = samplingOf(request, chatModel);
    const planned = this.plan(request, active, chatModel, sampling, historyCharacters, knowledgeHits);
    planned.catch(() => {});
    try {
      await this.produce(request, active, chatModel, sampling, history, user, planned);
    } finally {
      active.show();
      if (this.active === active) this.active = null;
      active.typewriter.stop();
      const now = this.deps.store.getState().pendingResponse;
      if (now?.message.id === pending.id) this.deps.store.getState().setPendingResponse(null);
    }
  }

  stop(): void {
    const active = this.active;
    if (!active) return;
    active.show();
    this.finishInterrupted(active);
    active.typewriter.stop();
    active.controller.abort();
    this.deps.store.getState().setPendingResponse(null);
  }

  // Stops the follow-up job in flight, as leaving the page does.
  cancelFollowUps(): void {
    this.followUpJob?.abort();
  }

  // The thread the send goes to; a new one joins the store, and its page opens,
  // only when publish is called.
  private threadFor(request: SendRequest): { thread: AssistantChatThread; publish: () => void } {
    const store = this.deps.store.getState();
    const held = request.routeThreadId
      ? store.threads.find((thread) => thread.id === request.routeThreadId)
      : undefined;
    if (held) return { thread: held, publish: () => {} };
    const projectId = request.projectData?.project.id ?? null;
    const now = nowIso();
    const thread: AssistantChatThread = {
      id: request.routeThreadId ?? createId("assistant-thread"),
      title: request.mini?.newThreadTitle ?? fallbackThreadTitle(request.text, request.attachments ?? []),
      createdAt: now,
      updatedAt: now,
      initialProjectContextProjectId: projectId,
      projectContextProjectId: projectId,
      messages: [],
    };
    const publish = () => {
      this.deps.store.getState().upsertThread(thread);
      if (request.mini) request.mini.onThreadCreated(thread.id);
      else if (!request.routeThreadId) this.deps.onThreadCreated?.(thread.id);
    };
    return { thread, publish };
  }

  private updatePending(active: ActiveReply, patch: Partial<AssistantMessage>): void {
    if (active.finished) return;
    active.pending = { ...active.pending, ...patch };
    const store = this.deps.store.getState();
    if (store.pendingResponse?.message.id === active.pending.id)
      store.setPendingResponse({ threadId: active.threadId, message: active.pending });
  }

  // At most once per send: keeps the complete reply when there is one, else
  // the most text that arrived.
  private finishInterrupted(active: ActiveReply): void {
    if (active.finished) return;
    active.show();
    active.finished = true;
    const received = active.typewriter.received().trim();
    const shown = active.pending.content.trim();
    const content = active.completeContent ?? (received.length >= shown.length ? received : shown);
    const message: AssistantMessage = {
      ...active.pending,
      content: content.trim() || stoppedBeforeOutput,
      interrupted: true,
      followUpPrompts: undefined,
      followUpPromptsPending: false,
      followUpPromptsError: false,
    };
    this.deps.store.getState().addMessageToThread(active.threadId, withStructuredAnswer(message));
  }

  private async plan(
    request: SendRequest,
    active: ActiveReply,
    chatModel: ModelOption,
    sampling: ModelSampling,
    historyCharacters: number,
    knowledgeHits: Promise<KnowledgeChatHit[]> | undefined,
  ) {
    const { settings, projectData } = request;
    const { reasoningLevel } = responseLevels(request);
    const signal = active.controller.signal;
    const hasProjectContext = projectData !== null;
    const sections = contextSources.filter((source) => request.sourceModes[source] !== "off").length;
    const tuningFor = (model: ModelOption) =>
      resolveAssistantTuning({
        contextCompressionPercent: settings.assistantAdvancedContextCompressionPercent,
        contextSectionCount: sections,
        localFollowUpTimeoutMs: settings.assistantAdvancedLocalFollowUpTimeoutMs,
        cloudFollowUpTimeoutMs: settings.assistantAdvancedCloudFollowUpTimeoutMs,
        hasProjectContext,
        modelId: model.id,
        provider: model.provider,
        ragTimeoutMs: settings.assistantAdvancedRagTimeoutMs,
        webSearchTimeoutMs: settings.assistantAdvancedWebSearchTimeoutMs,
      });
    const tuning = tuningFor(chatModel);
    const followUpTimeoutMs = request.models.followUp
      ? tuningFor(request.models.followUp).followUpTimeoutMs
      : tuning.followUpTimeoutMs;
    const compressed = compressContextBudgets(
      computeContextBudgets(sampling.contextWindowSize, reasoningLevel, historyCharacters),
      tuning,
    );
    const budgets = request.mini
      ? { ...miniChatBudgets }
      : retrievalBudgets(
          compressed,
          ollamaContextCaps({ provider: chatModel.provider, hasProjectContext, contextSectionCount: sections }),
        );
    // The mini chat waits for its context however long it takes.
    const webSearchLimit = request.mini ? undefined : tuning.webSearchTimeoutMs;
    const retrievalLimit = request.mini ? undefined : tuning.ragTimeoutMs;
    const query = request.webSearch ? buildWebSearchQuery(request.text, projectData?.project.name) : "";
    const apiKeys = apiKeysOf(settings);
    const [webResults, plan] = await Promise.all([
      query
        ? withinTime(
            () =>
              this.webSearch(settings.searchApiKeys.tavily ?? "", query, signal, {
                signedIn: () => request.signedIn === true,
              }),
            webSearchLimit,
            "",
            signal,
          )
        : "",
      withinTime<RetrievalPlan | null>(
        () =>
          retrieveProjectContext(
            {
              query: request.text.trim(),
              projectId: projectData?.project.id ?? null,
              project: projectData?.project ?? null,
              modes: request.sourceModes,
              frameworks: projectData?.frameworks ?? [],
              scqaEntries: projectData?.scqaEntries ?? [],
              planningNarratives: projectData?.narratives ?? [],
              tasks: projectData?.tasks ?? [],
              notes: projectData?.notes ?? [],
              documents: projectData?.documents ?? [],
              metadata: projectData?.project.metadata ?? {},
              budgets,
              classifier: {
                apiKeys,
                baseUrl: settings.ollamaBaseUrl,
                model: chatModel.id,
                provider: chatModel.provider,
                signal,
              },
              embedding: embeddingOptionsOf(settings),
              knowledgeHits,
              signal,
            },
            { index: this.deps.index, chat: this.chat },
          ),
        retrievalLimit,
        null,
        signal,
      ),
    ]);
    const webContext = !webResults ? "" : request.mini ? webResults : trimContext(webResults, compressed.webSearch);
    return {
      sampling,
      followUpTimeoutMs,
      webContext,
      plan: plan ?? emptyRetrievalPlan(request.sourceModes),
      apiKeys,
      hasProjectContext,
    };
  }

  private async produce(
    request: SendRequest,
    active: ActiveReply,
    chatModel: ModelOption,
    sampling: ModelSampling,
    history: AssistantMessage[],
    user: AssistantMessage,
    planning: ReturnType<AssistantSender["plan"]>,
  ) {
    const { settings } = request;
    const levels = responseLevels(request);
    const signal = active.controller.signal;
    let trace: ContextTrace | undefined;
    let usedWebSearch = false;
    // Built while the retrieval is at work, so that its answer is left only
    // its own parts to add.
    const fitMessages = prepareChatMessages({
      contextWindowSize: sampling.contextWindowSize,
      messages: [...history, user],
      outputFormat: levels.outputFormat,
      provider: request.mini ? "" : chatModel.provider,
      reasoningLevel: levels.reasoningLevel,
      verbosityLevel: levels.verbosityLevel,
    });
    try {
      const planned = await planning;
      const messages = fitMessages({ plan: planned.plan, webSearchContext: planned.webContext });
      // The page redraws with the sent message once the request has left.
      setTimeout(active.show, requestHandoverMs);
      const replying = this.chat.sendMessage({
        apiKeys: planned.apiKeys,
        baseUrl: settings.ollamaBaseUrl,
        contextWindowSize: sampling.contextWindowSize,
        messages,
        model: chatModel.id,
        ollamaIdleTimeoutMs: settings.assistantAdvancedOllamaIdleTimeoutMs,
        provider: chatModel.provider,
        reasoningLevel: levels.reasoningLevel,
        signal,
        temperature: sampling.temperature,
        topP: sampling.topP,
        verbosityLevel: levels.verbosityLevel,
        onChunk: (piece) => active.typewriter.push(piece),
      });
      // Read once the request has left.
      trace = planned.plan.trace;
      usedWebSearch = planned.webContext !== "";
      this.updatePending(active, { usedWebSearch, contextTrace: trace });
      const reply = await abortable(replying, signal);

      active.typewriter.markComplete();
      const extracted = extractFollowUps(reply.content);
      active.completeContent = extracted.cleanedContent;
      active.typewriter.dropQueue();
      this.updatePending(active, {
        content: extracted.cleanedContent,
        modelId: reply.modelId ?? chatModel.id,
        modelProvider: reply.modelProvider ?? chatModel.provider,
        tokenUsage: reply.tokenUsage,
        citations: reply.citations,
        contextWindowSize: reply.contextWindowSize,
        contextTrace: trace,
        usedWebSearch,
      });
      await active.typewriter.ended;
      if (signal.aborted || active.finished) {
        this.finishInterrupted(active);
        return;
      }
      active.finished = true;
      const answerText = splitReasoning(extracted.cleanedContent).answerText;
      const exchange: FollowUpExchange = { userRequest: user.content, assistantResponse: answerText };
      const followUpsOn = settings.followUpAgentEnabled && !request.mini;
      const inline = extracted.followUpPrompts;
      const final: AssistantMessage = {
        ...active.pending,
        content: extracted.cleanedContent,
        followUpPrompts: followUpsOn && inline.length ? mergeFollowUpPrompts(inline, exchange) : undefined,
        followUpPromptsPending: followUpsOn && request.models.followUp !== null && inline.length === 0,
        followUpPromptsError: false,
        contextTrace: trace,
        usedWebSearch,
      };
      active.show();
      const store = this.deps.store.getState();
      store.addMessageToThread(active.threadId, withStructuredAnswer(final));
      store.setPendingResponse(null);
      if (final.followUpPromptsPending && request.models.followUp) {
        void this.runFollowUps(active.threadId, final.id, exchange, request, request.models.followUp, planned);
      }
      if (history.length === 0 && !request.mini)
        setTimeout(() => void this.nameThread(active.threadId, exchange, request), 0);
    } catch (error) {
      active.typewriter.markComplete();
      await active.typewriter.ended;
      if (isAbortError(error) || signal.aborted || active.typewriter.received().trim() !== "") {
        // A stream that broke after text arrived keeps that text as an
        // interrupted reply instead of replacing it with the error.
        this.finishInterrupted(active);
        return;
      }
      active.show();
      const message = error instanceof Error ? error.message : String(error);
      console.error("[assistant] reply failed", error);
      active.finished = true;
      this.deps.store.getState().addMessageToThread(active.threadId, {
        id: createId("assistant-message"),
        role: "assistant",
        content: `Error: ${message}`,
        createdAt: nowIso(),
        contextTrace: trace,
        followUpPromptsPending: false,
      });
      this.deps.onError?.(message);
    }
  }

  private async runFollowUps(
    threadId: string,
    messageId: string,
    exchange: FollowUpExchange,
    request: SendRequest,
    model: ModelOption,
    planned: {
      apiKeys: ApiKeys;
      followUpTimeoutMs: number;
      hasProjectContext: boolean;
      sampling: { contextWindowSize: number };
    },
  ): Promise<void> {
    this.followUpJob?.abort();
    const job = new AbortController();
    this.followUpJob = job;
    const linked = linkSignals([job.signal], planned.followUpTimeoutMs);
    const update = (patch: Partial<AssistantMessage>) =>
      this.deps.store.getState().updateMessageInThread(threadId, messageId, patch);
    try {
      let answer = "";
      try {
        answer = await abortable(
          generateChatFollowUpPrompts(
            {
              apiKeys: planned.apiKeys,
              baseUrl: request.settings.ollamaBaseUrl,
              contextWindowSize: planned.sampling.contextWindowSize,
              hasProjectContext: planned.hasProjectContext,
              model: model.id,
              provider: model.provider,
              signal: linked.signal,
              userRequest: exchange.userRequest,
              assistantResponse: exchange.assistantResponse,
            },
            this.chat,
          ),
          linked.signal,
        );
      } catch (error) {
        // An overrun of the time limit counts as an empty answer.
        if (!(isAbortError(error) && !job.signal.aborted)) throw error;
      }
      const prompts = mergeFollowUpPrompts(extractFollowUps(answer).followUpPrompts, exchange);
      update({ followUpPrompts: prompts, followUpPromptsPending: false, followUpPromptsError: false });
    } catch (error) {
      const aborted = isAbortError(error);
      if (!aborted) console.warn("[assistant] follow-up prompts failed", error);
      update({
        followUpPrompts: cannedFollowUpPrompts(exchange),
        followUpPromptsPending: false,
        followUpPromptsError: !aborted,
      });
    } finally {
      linked.release();
      if (this.followUpJob === job) this.followUpJob = null;
    }
  }

  private async nameThread(threadId: string, exchange: FollowUpExchange, request: SendRequest): Promise<void> {
    const model = request.models.background;
    try {
      const title = await generateThreadTitle(
        {
          apiKeys: apiKeysOf(request.settings),
          baseUrl: request.settings.ollamaBaseUrl,
          model: model?.id ?? "",
          provider: model?.provider ?? "ollama",
          userText: exchange.userRequest,
          answerText: exchange.assistantResponse,
        },
        this.chat,
      );
      if (title) this.deps.store.getState().updateThreadTitle(threadId, title);
    } catch (error) {
      // The thread keeps the title it started with.
      if (!isAbortError(error)) console.warn("[assistant] chat title failed", error);
    }
  }
}
