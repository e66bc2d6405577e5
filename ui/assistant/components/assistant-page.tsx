// The assistant's chat: the threads on the left, the open thread's messages
// with the reply being produced, and the composer with the attached project,
// its source modes and the web search switch. Sending, stopping and the
// follow-ups run through the one sender; this page only draws them.
import { useNavigate } from "@tanstack/react-router";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { buildModelOptions } from "../../ai";
import { Button, TextArea, cx } from "../../components";
import { useAssistantSettings, useProjects } from "../../data";
import { useAppStore } from "../../stores";
import { useAssistantSender } from "../hooks/use-assistant-sender";
import { useOllamaModels } from "../hooks/use-ollama-models";
import { usePendingFollowUps } from "../hooks/use-pending-follow-ups";
import { useProjectContext } from "../hooks/use-project-context";
import { defaultSourceModes } from "../services/context/context-types";
import { chooseSendModels, sendBlockedReason } from "../services/send/send-models";
import { useAssistantStore } from "../stores/assistant-store";
import { AssistantMessageView } from "./assistant-message";
import { SourceModeControls } from "./source-mode-controls";

export interface AssistantPageProps {
  threadId: string | null;
}

const noVersionChoices: Record<string, string> = {};

export function AssistantPage({ threadId }: AssistantPageProps) {
  const navigate = useNavigate();
  const store = useAssistantStore();
  const [webSearch, setWebSearch] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const settings = useAssistantSettings().data;
  const ollama = useOllamaModels(settings?.ollamaBaseUrl ?? "", Boolean(settings));
  const projects = useProjects().data ?? [];
  const options = useMemo(
    () => (settings ? buildModelOptions("assistant", { settings, ollamaModels: ollama.data ?? [] }) : []),
    [settings, ollama.data],
  );
  const models = useMemo(() => (settings ? chooseSendModels(settings, options) : null), [settings, options]);
  const thread = store.threads.find((held) => held.id === threadId) ?? null;
  const projectId = thread ? thread.projectContextProjectId : store.composerProjectId;
  const modes = (projectId && store.sourceModesByProjectId[projectId]) || defaultSourceModes();
  const versionChoices = (projectId && store.projectNarrativeVersionIdsByProjectId[projectId]) || noVersionChoices;
  const detach = useCallback(() => {
    if (thread) useAssistantStore.getState().setThreadProjectContext(thread.id, null);
    else useAssistantStore.getState().setComposerProjectId(null);
  }, [thread]);
  const context = useProjectContext(projectId, versionChoices, detach);
  const sender = useAssistantSender({
    onThreadCreated: (id) => {
      // The new chat's tab becomes the thread's own.
      useAppStore.getState().removeEditorTab("assistant");
      void navigate({ to: "/assistant/$threadId", params: { threadId: id } });
    },
    onError: setError,
  });
  const pending = store.pendingResponse;
  const replying = pending !== null;
  usePendingFollowUps(thread, settings, replying);

  useEffect(() => {
    if (threadId && thread) useAssistantStore.getState().setActiveThreadId(threadId);
  }, [threadId, thread]);

  const listEnd = useRef<HTMLDivElement>(null);
  useEffect(() => listEnd.current?.scrollIntoView?.({ block: "end" }), [thread?.messages.length, pending?.message.content]);

  const blocked = models?.chat ? sendBlockedReason(models.chat, settings!.reasoningLevel) : null;
  const canSend = Boolean(settings && models?.chat) && !blocked && !replying && !context.loading && !context.error;
  const send = (text: string) => {
    if (!settings || !models || !canSend) return;
    void sender.send({
      text, attachments: store.draftAttachments, webSearch, routeThreadId: threadId, settings, models,
      projectData: context.data, sourceModes: modes,
    });
  };
  const changeProject = (next: string | null) => {
    if (thread) store.setThreadProjectContext(thread.id, next);
    else store.setComposerProjectId(next);
  };

  return (
    <div className="flex h-full min-h-0">
      <aside className="flex w-64 shrink-0 flex-col gap-1 overflow-y-auto border-r border-line p-3" aria-label="Chats">
        <Button variant="secondary" onClick={() => void navigate({ to: "/assistant" })}>New chat</Button>
        {store.threads.map((held) => (
          <button
            key={held.id}
            type="button"
            aria-current={held.id === threadId ? "page" : undefined}
            className={cx("truncate rounded px-2 py-1.5 text-left text-sm", held.id === threadId ? "bg-accent/12 font-medium" : "hover:bg-surface-muted")}
            onClick={() => void navigate({ to: "/assistant/$threadId", params: { threadId: held.id } })}
          >
            {held.title || "New chat"}
          </button>
        ))}
      </aside>
      <section className="flex min-w-0 flex-1 flex-col" aria-label="Assistant chat">
        <div className="min-h-0 flex-1 space-y-3 overflow-y-auto p-4" data-testid="assistant-messages">
          {!thread && !pending && <p className="text-sm text-fg-muted">Ask about your work. Attach a project to ground the answer in its plans, tasks, knowledge and insights.</p>}
          {thread?.messages.map((message) => (
            <AssistantMessageView key={message.id} message={message} onFollowUp={send} />
          ))}
          {pending && pending.threadId === thread?.id && <AssistantMessageView message={pending.message} streaming />}
          <div ref={listEnd} />
        </div>
        <div className="space-y-2 border-t border-line p-3">
          {(error || blocked || context.error) && <p role="alert" className="text-sm text-red-600">{error ?? blocked ?? context.error}</p>}
          {settings && !models?.chat && <p className="text-sm text-fg-muted">Choose a chat model in Settings before sending a message.</p>}
          <SourceModeControls
            projects={projects}
            projectId={projectId}
            modes={modes}
            onProjectChange={changeProject}
            onModeChange={(source, mode) => projectId && store.setProjectSourceModes(projectId, { [source]: mode })}
          />
          <form
            className="flex items-end gap-2"
            onSubmit={(event) => {
              event.preventDefault();
              send(store.draft);
            }}
          >
            <TextArea
              aria-label="Message"
              placeholder="Reply..."
              rows={2}
              className="max-h-36 flex-1"
              value={store.draft}
              onChange={(event) => store.setDraft(event.target.value)}
              onKeyDown={(event) => {
                if (event.key === "Enter" && !event.shiftKey) {
                  event.preventDefault();
                  send(store.draft);
                }
              }}
            />
            <label className="flex items-center gap-1 pb-2 text-xs text-fg-muted">
              <input type="checkbox" checked={webSearch} onChange={(event) => setWebSearch(event.target.checked)} />
              Web search
            </label>
            {replying
              ? <Button variant="secondary" onClick={() => sender.stop()}>Stop</Button>
              : <Button type="submit" disabled={!canSend || (store.draft.trim() === "" && store.draftAttachments.length === 0)}>Send</Button>}
          </form>
        </div>
      </section>
    </div>
  );
}
