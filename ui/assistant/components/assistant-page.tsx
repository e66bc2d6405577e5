// The assistant's chat: the threads on the left, the open thread's messages
// with the reply being produced, and the composer with the attached project,
// its source modes and the web search switch. Sending, stopping and the
// follow-ups run through the one sender; this page only draws them. The page
// itself reads only what its controls need of the open thread, so a new
// message or a keystroke redraws the list or the composer, not the page.
import { useNavigate } from "@tanstack/react-router";
import { memo, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { buildModelOptions, useOllamaModelNames, type ModelOption } from "../../ai";
import { isDesktopShell } from "../../bridge";
import { Button, cx } from "../../components";
import {
  useAssistantSettings,
  useProjects,
  useUpdateAssistantSettings,
  type AssistantSettings,
  type AssistantSettingsPatch,
} from "../../data";
import { useAppStore } from "../../stores";
import { useAuthSession } from "../../workspace/auth/use-auth-session";
import { useAssistantSender } from "../hooks/use-assistant-sender";
import { useComposerAttachments } from "../hooks/use-composer-attachments";
import { usePendingFollowUps } from "../hooks/use-pending-follow-ups";
import { useStructuredAnswerBackfill } from "../hooks/use-structured-answer-backfill";
import { useProjectContext } from "../hooks/use-project-context";
import { chatFlowLanes, type ChatFlowProject } from "../services/composer/chat-flow";
import { defaultSourceModes } from "../services/context/context-types";
import { chooseSendModels, sendBlockedReason } from "../services/send/send-models";
import { useAssistantStore } from "../stores/assistant-store";
import { ChatFlow } from "./chat-flow";
import { Composer } from "./composer";
import { ComposerControls } from "./composer-controls";
import { KnowledgePickerDialog } from "./knowledge-picker-dialog";
import { LocalAiBanner } from "./local-ai-banner";
import { ProjectContextControls, sourceCounts } from "./project-context-controls";
import { ThreadMessages } from "./thread-messages";

export interface AssistantPageProps {
  threadId: string | null;
  // A message to show on arrival; dropped from the address once shown.
  focusMessageId?: string;
}

const noVersionChoices: Record<string, string> = {};

const ThreadList = memo(function ThreadList({ threadId }: { threadId: string | null }) {
  const navigate = useNavigate();
  const threads = useAssistantStore((state) => state.threads);
  return (
    <aside className="flex w-64 shrink-0 flex-col gap-1 overflow-y-auto border-r border-line p-3" aria-label="Chats">
      <Button variant="secondary" onClick={() => void navigate({ to: "/assistant" })}>
        New chat
      </Button>
      {threads.map((held) => (
        <button
          key={held.id}
          type="button"
          aria-current={held.id === threadId ? "page" : undefined}
          className={cx(
            "truncate rounded px-2 py-1.5 text-left text-sm",
            held.id === threadId ? "bg-accent/12 font-medium" : "hover:bg-surface-muted",
          )}
          onClick={() => void navigate({ to: "/assistant/$threadId", params: { threadId: held.id } })}
        >
          {held.title || "New chat"}
        </button>
      ))}
    </aside>
  );
});

// Settles the open thread's left-pending follow-ups and stores the structured
// answers it lacks; reads the thread itself.
function PendingFollowUps({ threadId, settings }: { threadId: string; settings: AssistantSettings | undefined }) {
  const thread = useAssistantStore((state) => state.threads.find((held) => held.id === threadId) ?? null);
  const replying = useAssistantStore((state) => state.pendingResponse !== null);
  usePendingFollowUps(thread, settings, replying);
  useStructuredAnswerBackfill(thread);
  return null;
}

interface ChatFlowViewProps {
  model: ModelOption | null;
  settings: AssistantSettings | undefined;
  webSearch: boolean;
  project: ChatFlowProject | null;
}

// Reads the draft itself, so typing redraws only the flow and the composer.
const ChatFlowView = memo(function ChatFlowView({ model, settings, webSearch, project }: ChatFlowViewProps) {
  const draft = useAssistantStore((state) => state.draft);
  const attachments = useAssistantStore((state) => state.draftAttachments);
  if (!settings) return null;
  return (
    <ChatFlow
      lanes={chatFlowLanes({
        draft,
        attachments,
        model,
        reasoningLevel: settings.reasoningLevel,
        webSearch,
        detail: settings.verbosityLevel,
        format: settings.assistantOutputFormat,
        project,
      })}
    />
  );
});

export function AssistantPage({ threadId, focusMessageId }: AssistantPageProps) {
  const navigate = useNavigate();
  const threadKnown = useAssistantStore((state) => state.threads.some((held) => held.id === threadId));
  const threadTitle = useAssistantStore((state) => {
    const held = state.threads.find((candidate) => candidate.id === threadId);
    return held && held.messages.length > 0 ? held.title.trim() || "Chat" : null;
  });
  const threadProjectId = useAssistantStore(
    (state) => state.threads.find((held) => held.id === threadId)?.projectContextProjectId ?? null,
  );
  const composerProjectId = useAssistantStore((state) => state.composerProjectId);
  const sourceModesByProjectId = useAssistantStore((state) => state.sourceModesByProjectId);
  const versionIdsByProjectId = useAssistantStore((state) => state.projectNarrativeVersionIdsByProjectId);
  const replying = useAssistantStore((state) => state.pendingResponse !== null);
  const actions = useAssistantStore.getState();
  const [webSearch, setWebSearch] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const settings = useAssistantSettings().data;
  const { mutate: saveSettings } = useUpdateAssistantSettings();
  const [knowledgePickerOpen, setKnowledgePickerOpen] = useState(false);
  const ollama = useOllamaModelNames(settings?.ollamaBaseUrl ?? "", Boolean(settings));
  const projects = useProjects().data;
  const session = useAuthSession();
  // The hosted routing model answers a signed-in account, online, through the core.
  const marluxAvailable = session.signedIn && !session.offline && isDesktopShell();
  const ownSearchKey = (settings?.searchApiKeys.tavily ?? "").trim() !== "";
  // Without the account or a key of one's own there is nothing to search with.
  const searching = webSearch && (session.signedIn || ownSearchKey);
  const options = useMemo(
    () =>
      settings ? buildModelOptions("assistant", { settings, ollamaModels: ollama.data ?? [], marluxAvailable }) : [],
    [settings, ollama.data, marluxAvailable],
  );
  const models = useMemo(() => (settings ? chooseSendModels(settings, options) : null), [settings, options]);
  const liveThreadId = threadKnown ? threadId : null;
  const projectId = liveThreadId ? threadProjectId : composerProjectId;
  const modes = useMemo(
    () => (projectId && sourceModesByProjectId[projectId]) || defaultSourceModes(),
    [projectId, sourceModesByProjectId],
  );
  const versionChoices = (projectId && versionIdsByProjectId[projectId]) || noVersionChoices;
  const detach = useCallback(() => {
    if (liveThreadId) useAssistantStore.getState().setThreadProjectContext(liveThreadId, null);
    else useAssistantStore.getState().setComposerProjectId(null);
  }, [liveThreadId]);
  const context = useProjectContext(projectId, versionChoices, detach);
  const sender = useAssistantSender({
    onThreadCreated: (id) => {
      // The new chat's tab becomes the thread's own.
      useAppStore.getState().removeEditorTab("assistant");
      void navigate({ to: "/assistant/$threadId", params: { threadId: id } });
    },
    onError: setError,
  });

  useEffect(() => {
    if (liveThreadId) useAssistantStore.getState().setActiveThreadId(liveThreadId);
  }, [liveThreadId]);

  const files = useComposerAttachments();
  const blocked = models?.chat ? sendBlockedReason(models.chat, settings!.reasoningLevel) : null;
  const canSend = Boolean(settings && models?.chat) && !blocked && !replying && !context.loading && !context.error;
  const send = (text: string) => {
    if (!settings || !models || !canSend) return;
    void sender.send({
      text,
      attachments: useAssistantStore.getState().draftAttachments,
      webSearch: searching,
      signedIn: session.signedIn,
      routeThreadId: threadId,
      settings,
      models,
      projectData: context.data,
      sourceModes: modes,
    });
  };
  // Messages are memoised, so they get one send that never changes.
  const latestSend = useRef(send);
  latestSend.current = send;
  const sendFollowUp = useCallback((text: string) => latestSend.current(text), []);
  const changeProject = useCallback(
    (next: string | null) => {
      if (liveThreadId) useAssistantStore.getState().setThreadProjectContext(liveThreadId, next);
      else useAssistantStore.getState().setComposerProjectId(next);
    },
    [liveThreadId],
  );
  const changeMode = useCallback(
    (source: keyof typeof modes, mode: (typeof modes)[keyof typeof modes]) => {
      if (projectId) useAssistantStore.getState().setProjectSourceModes(projectId, { [source]: mode });
    },
    [projectId],
  );
  const changeVersion = useCallback(
    (frameworkId: string, versionId: string | null) => {
      if (projectId) useAssistantStore.getState().setProjectNarrativeVersionId(projectId, frameworkId, versionId);
    },
    [projectId],
  );
  const changeSettings = useCallback((patch: AssistantSettingsPatch) => saveSettings(patch), [saveSettings]);
  const dropFocus = useCallback(() => {
    if (threadId) void navigate({ to: "/assistant/$threadId", params: { threadId }, search: {}, replace: true });
  }, [navigate, threadId]);

  const counts = useMemo(() => sourceCounts(context.data), [context.data]);
  const projectName =
    context.data?.project.name ?? projects?.find((project) => project.id === projectId)?.name ?? "Project";
  const flowProject = useMemo<ChatFlowProject | null>(
    () =>
      projectId
        ? {
            name: projectName,
            loading: context.loading,
            modes,
            narratives: counts.planning ?? 0,
            knowledgeItems: counts.knowledge ?? 0,
            artifacts: counts.artifacts ?? 0,
          }
        : null,
    [projectId, projectName, context.loading, modes, counts],
  );
  const chat = models?.chat ?? null;
  const emptyView = useMemo(
    () => <ChatFlowView model={chat} settings={settings} webSearch={searching} project={flowProject} />,
    [chat, settings, searching, flowProject],
  );

  return (
    <div className="flex h-full min-h-0">
      <ThreadList threadId={threadId} />
      <section className="flex min-w-0 flex-1 flex-col" aria-label="Assistant chat">
        {isDesktopShell() && <LocalAiBanner />}
        {liveThreadId && <PendingFollowUps threadId={liveThreadId} settings={settings} />}
        {threadTitle !== null && (
          <header className="border-b border-line px-4 py-2">
            <h1 className="truncate text-sm font-semibold text-fg">{threadTitle}</h1>
          </header>
        )}
        <ThreadMessages
          threadId={liveThreadId}
          onFollowUp={sendFollowUp}
          emptyView={emptyView}
          tabId={threadId ? `assistant:${threadId}` : "assistant"}
          focusMessageId={focusMessageId}
          onFocusShown={dropFocus}
        />
        <div className="space-y-2 border-t border-line p-3">
          {(error || blocked || context.error) && (
            <p role="alert" className="text-sm text-red-600">
              {error ?? blocked ?? context.error}
            </p>
          )}
          {settings && !chat && (
            <p className="text-sm text-fg-muted">Choose a chat model in Settings before sending a message.</p>
          )}
          {settings && <ComposerControls settings={settings} options={options} chat={chat} onChange={changeSettings} />}
          <ProjectContextControls
            projects={projects ?? []}
            projectId={projectId}
            data={context.data}
            modes={modes}
            versionChoices={versionChoices}
            onProjectChange={changeProject}
            onModeChange={changeMode}
            onVersionChange={changeVersion}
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
            onPickKnowledge={projectId ? () => setKnowledgePickerOpen(true) : undefined}
          />
          <KnowledgePickerDialog
            open={knowledgePickerOpen}
            loading={context.loading}
            notes={context.data?.notes ?? []}
            documents={context.data?.documents ?? []}
            onClose={() => setKnowledgePickerOpen(false)}
            onAdd={(attachments) => attachments.forEach((attachment) => actions.addDraftAttachment(attachment))}
          />
        </div>
      </section>
    </div>
  );
}
