// The assistant's chat: the threads on the left, the open thread's messages
// with the reply being produced, and the composer with the attached project,
// its source modes and the web search switch. Sending, stopping and the
// follow-ups run through the one sender; this page only draws them.
import { useNavigate } from "@tanstack/react-router";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { buildModelOptions } from "../../ai";
import { isDesktopShell } from "../../bridge";
import { Button, cx } from "../../components";
import { useAssistantSettings, useProjects } from "../../data";
import { useAppStore } from "../../stores";
import { useAuthSession } from "../../workspace/auth/use-auth-session";
import { useAssistantSender } from "../hooks/use-assistant-sender";
import { useComposerAttachments } from "../hooks/use-composer-attachments";
import { useOllamaModels } from "../hooks/use-ollama-models";
import { usePendingFollowUps } from "../hooks/use-pending-follow-ups";
import { useProjectContext } from "../hooks/use-project-context";
import { defaultSourceModes } from "../services/context/context-types";
import { chooseSendModels, sendBlockedReason } from "../services/send/send-models";
import { useAssistantStore } from "../stores/assistant-store";
import { Composer } from "./composer";
import { ThreadMessages } from "./thread-messages";
import { SourceModeControls } from "./source-mode-controls";

export interface AssistantPageProps {
  threadId: string | null;
}

const noVersionChoices: Record<string, string> = {};

export function AssistantPage({ threadId }: AssistantPageProps) {
  const navigate = useNavigate();
  const threads = useAssistantStore((state) => state.threads);
  const composerProjectId = useAssistantStore((state) => state.composerProjectId);
  const sourceModesByProjectId = useAssistantStore((state) => state.sourceModesByProjectId);
  const versionIdsByProjectId = useAssistantStore((state) => state.projectNarrativeVersionIdsByProjectId);
  const replying = useAssistantStore((state) => state.pendingResponse !== null);
  const actions = useAssistantStore.getState();
  const [webSearch, setWebSearch] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const settings = useAssistantSettings().data;
  const ollama = useOllamaModels(settings?.ollamaBaseUrl ?? "", Boolean(settings));
  const projects = useProjects().data ?? [];
  const session = useAuthSession();
  // The hosted routing model answers a signed-in account, online, through the core.
  const marluxAvailable = session.signedIn && !session.offline && isDesktopShell();
  const ownSearchKey = (settings?.searchApiKeys.tavily ?? "").trim() !== "";
  // Without the account or a key of one's own there is nothing to search with.
  const searching = webSearch && (session.signedIn || ownSearchKey);
  const options = useMemo(
    () => (settings ? buildModelOptions("assistant", { settings, ollamaModels: ollama.data ?? [], marluxAvailable }) : []),
    [settings, ollama.data, marluxAvailable],
  );
  const models = useMemo(() => (settings ? chooseSendModels(settings, options) : null), [settings, options]);
  const thread = threads.find((held) => held.id === threadId) ?? null;
  const projectId = thread ? thread.projectContextProjectId : composerProjectId;
  const modes = (projectId && sourceModesByProjectId[projectId]) || defaultSourceModes();
  const versionChoices = (projectId && versionIdsByProjectId[projectId]) || noVersionChoices;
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
  usePendingFollowUps(thread, settings, replying);

  useEffect(() => {
    if (threadId && thread) useAssistantStore.getState().setActiveThreadId(threadId);
  }, [threadId, thread]);

  const files = useComposerAttachments();
  const blocked = models?.chat ? sendBlockedReason(models.chat, settings!.reasoningLevel) : null;
  const canSend = Boolean(settings && models?.chat) && !blocked && !replying && !context.loading && !context.error;
  const send = (text: string) => {
    if (!settings || !models || !canSend) return;
    void sender.send({
      text, attachments: useAssistantStore.getState().draftAttachments, webSearch: searching, signedIn: session.signedIn, routeThreadId: threadId, settings, models,
      projectData: context.data, sourceModes: modes,
    });
  };
  // Messages are memoised, so they get one send that never changes.
  const latestSend = useRef(send);
  latestSend.current = send;
  const sendFollowUp = useCallback((text: string) => latestSend.current(text), []);
  const changeProject = (next: string | null) => {
    if (thread) actions.setThreadProjectContext(thread.id, next);
    else actions.setComposerProjectId(next);
  };

  return (
    <div className="flex h-full min-h-0">
      <aside className="flex w-64 shrink-0 flex-col gap-1 overflow-y-auto border-r border-line p-3" aria-label="Chats">
        <Button variant="secondary" onClick={() => void navigate({ to: "/assistant" })}>New chat</Button>
        {threads.map((held) => (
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
        <ThreadMessages thread={thread} onFollowUp={sendFollowUp} />
        <div className="space-y-2 border-t border-line p-3">
          {(error || blocked || context.error) && <p role="alert" className="text-sm text-red-600">{error ?? blocked ?? context.error}</p>}
          {settings && !models?.chat && <p className="text-sm text-fg-muted">Choose a chat model in Settings before sending a message.</p>}
          <SourceModeControls
            projects={projects}
            projectId={projectId}
            modes={modes}
            onProjectChange={changeProject}
            onModeChange={(source, mode) => projectId && actions.setProjectSourceModes(projectId, { [source]: mode })}
          />
          <Composer
            canSend={canSend}
            replying={replying}
            webSearch={searching}
            onWebSearchChange={setWebSearch}
            signedIn={session.signedIn}
            ownSearchKey={ownSearchKey}
            onSend={send}
            onStop={() => sender.stop()}
            files={files}
          />
        </div>
      </section>
    </div>
  );
}
