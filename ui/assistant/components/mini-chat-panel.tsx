// The mini chat in the context panel beside every page. It writes into the
// assistant's threads through the same sender, with its own reasoning, detail
// and format, and hands its draft to the assistant page on request. While its
// thread is the one the page shows, or it has none and the page is a new
// chat, its draft and attachments are the page's.
import { useNavigate, useRouterState } from "@tanstack/react-router";
import { Maximize2, Paperclip, Settings2 } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { buildModelOptions, useOllamaModelNames, type AssistantAttachment } from "../../ai";
import { isDesktopShell } from "../../bridge";
import { Button, TextArea } from "../../components";
import {
  useAssistantSettings,
  useProjects,
  useUpdateAssistantSettings,
  type OutputFormat,
  type ReasoningLevel,
  type VerbosityLevel,
} from "../../data";
import { readSidebarRecents, writeSidebarRecents } from "../../routing";
import { useAppStore } from "../../stores";
import { fileTextAccept } from "../../workspace/file-text-extraction";
import { sharedAssistantSender as sender } from "../hooks/use-assistant-sender";
import {
  draftAttachmentList,
  parseFailuresText,
  useComposerAttachments,
  type AttachmentList,
} from "../hooks/use-composer-attachments";
import { useProjectContext } from "../hooks/use-project-context";
import { useStructuredAnswerBackfill } from "../hooks/use-structured-answer-backfill";
import {
  choiceLabel,
  detailChoices,
  modelChoicePatch,
  outputFormatChoices,
  reasoningChoices,
} from "../services/composer/composer-choices";
import { documentAttachment, noteAttachment } from "../services/composer/knowledge-attachments";
import { defaultSourceModes } from "../services/context/context-types";
import { attachedProjectId, isLinkedToPage, isProviderReady, miniChatThreadTitle } from "../services/mini-chat-rules";
import { chooseSendModels } from "../services/send/send-models";
import { useAssistantStore } from "../stores/assistant-store";
import { AssistantMessageView } from "./assistant-message";
import { ComposerAttachments } from "./composer-attachments";

const noVersionChoices: Record<string, string> = {};
const selectClasses = "w-full rounded border border-line bg-surface px-2 py-1 text-xs text-fg";

const scopeAttachments: AttachmentList = {
  list: () => useAssistantStore.getState().miniChat.attachments,
  add: (attachment) =>
    useAssistantStore.getState().updateMiniChat((scope) => ({ attachments: [...scope.attachments, attachment] })),
  replace: (id, attachment) =>
    useAssistantStore.getState().updateMiniChat((scope) => ({
      attachments: scope.attachments.map((held) => (held.id === id ? attachment : held)),
    })),
  remove: (id) =>
    useAssistantStore
      .getState()
      .updateMiniChat((scope) => ({ attachments: scope.attachments.filter((held) => held.id !== id) })),
};

function addRecent(path: string, label: string) {
  writeSidebarRecents([{ path, label }, ...readSidebarRecents().filter((entry) => entry.path !== path)].slice(0, 10));
}

export function MiniChatPanel() {
  const navigate = useNavigate();
  const pathname = useRouterState({ select: (state) => state.location.pathname });
  const scope = useAssistantStore((state) => state.miniChat);
  const threads = useAssistantStore((state) => state.threads);
  const pageDraft = useAssistantStore((state) => state.draft);
  const pageAttachments = useAssistantStore((state) => state.draftAttachments);
  const composerProjectId = useAssistantStore((state) => state.composerProjectId);
  const pending = useAssistantStore((state) => state.pendingResponse);
  const settings = useAssistantSettings().data;
  const saveSettings = useUpdateAssistantSettings().mutate;
  const ollama = useOllamaModelNames(settings?.ollamaBaseUrl ?? "", Boolean(settings));
  const projectsQuery = useProjects();
  const projects = projectsQuery.data ?? [];
  const behavior = useAppStore((state) => state.contextPanelBehavior);
  const promptRequestId = useAppStore((state) => state.miniChatPromptRequestId);
  const [webSearch, setWebSearch] = useState(false);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [sending, setSending] = useState(false);
  const input = useRef<HTMLTextAreaElement>(null);
  const picker = useRef<HTMLInputElement>(null);

  const thread = threads.find((held) => held.id === scope.threadId) ?? null;
  useStructuredAnswerBackfill(thread);
  const linked = isLinkedToPage(scope, pathname);
  const draft = linked ? pageDraft : scope.draft;
  const attachments = linked ? pageAttachments : scope.attachments;
  const setDraft = useCallback((text: string) => {
    const store = useAssistantStore.getState();
    if (isLinkedToPage(store.miniChat, window.location.pathname)) store.setDraft(text);
    else store.updateMiniChat({ draft: text });
  }, []);
  const projectId = attachedProjectId(thread?.projectContextProjectId, scope, linked, composerProjectId);
  const detach = useCallback(() => {
    const store = useAssistantStore.getState();
    if (thread) store.setThreadProjectContext(thread.id, null);
    else {
      store.updateMiniChat({ projectId: null });
      if (linked) store.setComposerProjectId(null);
    }
  }, [thread, linked]);
  const context = useProjectContext(projectId, noVersionChoices, detach);
  const files = useComposerAttachments(linked ? draftAttachmentList : scopeAttachments);

  const options = useMemo(
    () => (settings ? buildModelOptions("mini-chat", { settings, ollamaModels: ollama.data ?? [] }) : []),
    [settings, ollama.data],
  );
  const models = useMemo(() => (settings ? chooseSendModels(settings, options) : null), [settings, options]);
  const chat = models?.chat ?? null;
  const ready = settings ? isProviderReady(chat, settings, options) : false;
  const elsewhere = pending !== null && !sending;
  const canSend = Boolean(settings && chat) && ready && pending === null && !files.parsing && files.failures === 0;

  // A prompt pushed by another page replaces the draft.
  const seenRequest = useRef(promptRequestId);
  useEffect(() => {
    if (promptRequestId === seenRequest.current) return;
    seenRequest.current = promptRequestId;
    setDraft(useAppStore.getState().miniChatPromptDraft ?? "");
    input.current?.focus();
  }, [promptRequestId, setDraft]);

  const end = useRef<HTMLDivElement>(null);
  useEffect(() => end.current?.scrollIntoView?.({ block: "end" }), [thread?.messages.length, pending?.message.content]);

  const send = () => {
    if (!settings || !models || !canSend) return;
    const text = draft;
    const sent = attachments;
    if (text.trim() === "" && sent.length === 0) return;
    const store = useAssistantStore.getState();
    if (thread) store.setThreadProjectContext(thread.id, projectId);
    if (linked) {
      store.setDraft("");
      store.clearDraftAttachments();
    }
    store.updateMiniChat({ draft: "", attachments: [] });
    setSending(true);
    void sender
      .send({
        text,
        attachments: sent,
        webSearch,
        routeThreadId: thread?.id ?? null,
        settings,
        models,
        projectData: projectId ? context.data : null,
        sourceModes: defaultSourceModes(),
        mini: {
          newThreadTitle: miniChatThreadTitle(text, sent),
          onThreadCreated: (id) => {
            useAssistantStore.getState().updateMiniChat({ threadId: id, projectId });
            addRecent(`/assistant/${id}`, miniChatThreadTitle(text, sent));
          },
        },
      })
      .finally(() => setSending(false));
  };

  const openInFullWindow = () => {
    const store = useAssistantStore.getState();
    store.setDraft(draft);
    if (!linked) {
      store.clearDraftAttachments();
      scope.attachments.forEach((attachment) => store.addDraftAttachment(attachment));
      store.updateMiniChat({ draft: "", attachments: [] });
    }
    const app = useAppStore.getState();
    // Over the page, the panel would hide the chat it just opened.
    if (app.contextPanelBehavior === "modal") app.setMiniChatPanelOpen(false);
    if (thread) {
      store.setActiveThreadId(thread.id);
      store.setThreadProjectContext(thread.id, projectId);
      void navigate({ to: "/assistant/$threadId", params: { threadId: thread.id } });
    } else {
      store.setComposerProjectId(projectId);
      void navigate({ to: "/assistant" });
    }
  };

  const changeProject = (next: string | null) => {
    const store = useAssistantStore.getState();
    if (thread) store.setThreadProjectContext(thread.id, next);
    else {
      store.updateMiniChat({ projectId: next });
      if (linked) store.setComposerProjectId(next);
    }
  };
  const addItem = (attachment: AssistantAttachment) =>
    (linked ? draftAttachmentList : scopeAttachments).add(attachment);
  const projectName = projects.find((project) => project.id === projectId)?.name;
  const messages = thread?.messages ?? [];
  const shownPending = pending && thread && pending.threadId === thread.id ? pending.message : null;

  return (
    <aside aria-label="Mini chat" className="flex h-full min-h-0 flex-col bg-surface text-sm">
      <header className="space-y-2 border-b border-line p-3">
        <div className="flex items-center gap-2">
          <h2 className="min-w-0 flex-1 truncate font-semibold text-fg">{thread?.title.trim() || "Chat"}</h2>
          <Button
            variant="ghost"
            className="px-2 py-1"
            title="Chat Settings"
            aria-label="Chat Settings"
            aria-expanded={settingsOpen}
            onClick={() => setSettingsOpen(!settingsOpen)}
          >
            <Settings2 aria-hidden="true" className="h-4 w-4" />
          </Button>
          <Button
            variant="ghost"
            className="px-2 py-1"
            title="Open in Full Window"
            aria-label="Open in Full Window"
            onClick={openInFullWindow}
          >
            <Maximize2 aria-hidden="true" className="h-4 w-4" />
          </Button>
        </div>
        <div className="grid grid-cols-2 gap-2">
          <select
            aria-label="Mini chat model"
            className={selectClasses}
            value={chat?.value ?? ""}
            disabled={options.length === 0}
            onChange={(event) => {
              const option = options.find((held) => held.value === event.target.value);
              if (option) saveSettings(modelChoicePatch(option));
            }}
          >
            {options.length === 0 && <option value="">No models available</option>}
            {chat && !options.some((option) => option.value === chat.value) && (
              <option value={chat.value}>{chat.label}</option>
            )}
            {options.length > 0 &&
              (["Cloud Models", "Local Models"] as const).map((label) => {
                const group = options.filter((option) => (label === "Local Models") === (option.provider === "ollama"));
                return (
                  <optgroup key={label} label={label}>
                    {group.length === 0 && (
                      <option disabled value="">
                        {label === "Cloud Models"
                          ? "No enabled cloud models available."
                          : "No enabled local models available."}
                      </option>
                    )}
                    {group.map((option) => (
                      <option key={option.value} value={option.value}>
                        {option.label}
                      </option>
                    ))}
                  </optgroup>
                );
              })}
          </select>
          <select
            aria-label="Mini chat project"
            className={selectClasses}
            value={projectId ?? ""}
            disabled={projectsQuery.isPending || sending}
            onChange={(event) => changeProject(event.target.value || null)}
          >
            <option value="">No project selected</option>
            {projects.map((project) => (
              <option key={project.id} value={project.id}>
                {project.name}
              </option>
            ))}
          </select>
        </div>
        {settingsOpen && (
          <div
            role="group"
            aria-label="Chat Settings"
            className="space-y-2 rounded border border-line p-2 text-xs text-fg-muted"
          >
            <p>Tune how much thought and detail the mini-chat uses.</p>
            <label className="block space-y-0.5">
              Reasoning
              <select
                aria-label="Mini chat reasoning"
                className={selectClasses}
                value={settings?.miniChatReasoningLevel ?? "none"}
                onChange={(event) => saveSettings({ miniChatReasoningLevel: event.target.value as ReasoningLevel })}
              >
                {reasoningChoices.map((choice) => (
                  <option key={choice.value} value={choice.value}>
                    {choice.label}
                  </option>
                ))}
              </select>
            </label>
            <label className="block space-y-0.5">
              Detail
              <select
                aria-label="Mini chat detail"
                className={selectClasses}
                value={settings?.miniChatVerbosityLevel ?? "low"}
                onChange={(event) => saveSettings({ miniChatVerbosityLevel: event.target.value as VerbosityLevel })}
              >
                {detailChoices.map((choice) => (
                  <option key={choice.value} value={choice.value}>
                    {choice.label}
                  </option>
                ))}
              </select>
            </label>
            <label className="block space-y-0.5">
              Output Format
              <select
                aria-label="Mini chat output format"
                className={selectClasses}
                value={settings?.miniChatOutputFormat ?? "tables-lists"}
                onChange={(event) => saveSettings({ miniChatOutputFormat: event.target.value as OutputFormat })}
              >
                {outputFormatChoices.map((choice) => (
                  <option key={choice.value} value={choice.value}>
                    {choice.label}
                  </option>
                ))}
              </select>
            </label>
            <label className="flex items-center gap-2">
              <input
                type="checkbox"
                checked={behavior === "window"}
                onChange={(event) =>
                  useAppStore.getState().setContextPanelBehavior(event.target.checked ? "window" : "modal")
                }
              />
              Keep the panel beside the page
            </label>
          </div>
        )}
      </header>

      <div className="min-h-0 flex-1 space-y-2 overflow-y-auto p-3" data-testid="mini-chat-messages">
        {messages.length === 0 && !shownPending && settings && (
          <dl aria-label="Current chat setup" className="space-y-1 text-xs">
            <dt className="font-semibold text-fg">Current chat setup</dt>
            {[
              ["Model selected", chat ? `${chat.providerLabel} · ${chat.label}` : "Not selected"],
              ["Web search", webSearch ? "Enabled" : "Disabled"],
              ["Project selected", projectName ?? "None"],
              ["Reasoning", choiceLabel(reasoningChoices, settings.miniChatReasoningLevel)],
              ["Detail", choiceLabel(detailChoices, settings.miniChatVerbosityLevel)],
              ["Output format", choiceLabel(outputFormatChoices, settings.miniChatOutputFormat)],
            ].map(([term, value]) => (
              <div key={term} className="flex justify-between gap-2">
                <dt className="text-fg-muted">{term}</dt>
                <dd className="text-right text-fg">{value}</dd>
              </div>
            ))}
          </dl>
        )}
        {messages.map((message) => (
          <AssistantMessageView key={message.id} message={message} />
        ))}
        {shownPending && <AssistantMessageView message={shownPending} streaming />}
        <div ref={end} />
      </div>

      <footer className="space-y-2 border-t border-line p-3">
        {settings && !chat && (
          <p role="status" className="text-xs text-fg-muted">
            Choose a chat model in Settings before using the mini-chat.
          </p>
        )}
        {settings && chat && !ready && (
          <p role="status" className="text-xs text-fg-muted">
            The selected provider is not ready yet. Check the saved API key or switch models in Settings.
          </p>
        )}
        {elsewhere && (
          <p role="status" className="text-xs text-fg-muted">
            Another response is still generating.
          </p>
        )}
        <ComposerAttachments attachments={attachments} parseStates={files.parseStates} onRemove={files.remove} />
        {files.failures > 0 && (
          <p role="alert" className="text-xs text-red-600">
            {parseFailuresText(files.failures)}
          </p>
        )}
        {projectId && context.data && (context.data.notes.length > 0 || context.data.documents.length > 0) && (
          <div className="flex flex-wrap gap-1" aria-label="Project knowledge">
            {context.data.notes.slice(0, 6).map((note) => (
              <button
                key={note.id}
                type="button"
                className="rounded bg-surface-muted px-1.5 py-0.5 text-xs hover:bg-accent/12"
                onClick={() => addItem(noteAttachment(note))}
              >
                {note.title.trim() || "Untitled note"}
              </button>
            ))}
            {context.data.documents.slice(0, 6).map((document) => (
              <button
                key={document.id}
                type="button"
                className="rounded bg-surface-muted px-1.5 py-0.5 text-xs hover:bg-accent/12"
                onClick={() => addItem(documentAttachment(document))}
              >
                {document.name}
              </button>
            ))}
          </div>
        )}
        <TextArea
          ref={input}
          aria-label="Mini chat message"
          placeholder="Ask anything..."
          rows={1}
          className="w-full resize-none"
          // One line, growing to three.
          style={{
            minHeight: "2.5rem",
            maxHeight: "5rem",
            height: `${Math.min(3, Math.max(1, draft.split("\n").length)) * 1.25 + 1.25}rem`,
          }}
          value={draft}
          onChange={(event) => setDraft(event.target.value)}
          onPaste={(event) => {
            const pictures = [...event.clipboardData.files].filter((file) => /^image\/(png|jpeg)$/.test(file.type));
            if (pictures.length === 0) return;
            event.preventDefault();
            files.addFiles(pictures);
          }}
          onKeyDown={(event) => {
            if (event.key === "Enter" && !event.shiftKey) {
              event.preventDefault();
              send();
            }
          }}
        />
        <div className="flex items-center gap-2">
          <input
            ref={picker}
            type="file"
            multiple
            accept={fileTextAccept()}
            className="hidden"
            aria-label="Files to attach to the mini chat"
            onChange={(event) => {
              files.addFiles([...(event.target.files ?? [])]);
              event.target.value = "";
            }}
          />
          <Button
            variant="ghost"
            className="px-2 py-1"
            aria-label="Attach files to the mini chat"
            title="Attach files"
            onClick={() => picker.current?.click()}
          >
            <Paperclip aria-hidden="true" className="h-4 w-4" />
          </Button>
          <label className="flex items-center gap-1 text-xs text-fg-muted">
            <input type="checkbox" checked={webSearch} onChange={(event) => setWebSearch(event.target.checked)} />
            Web search
          </label>
          <span className="flex-1" />
          {sending ? (
            <Button variant="secondary" className="px-3 py-1" onClick={() => sender.stop()}>
              Stop
            </Button>
          ) : (
            <Button
              className="px-3 py-1"
              disabled={!canSend || (draft.trim() === "" && attachments.length === 0)}
              onClick={send}
            >
              Send
            </Button>
          )}
        </div>
      </footer>
    </aside>
  );
}

export default function MiniChat() {
  return isDesktopShell() ? <MiniChatPanel /> : null;
}
