// The assistant's store: chat threads, the active thread, the project attached
// to a new chat and the per-project source and narrative choices, kept in
// local storage; the composer's draft and the reply being produced live only
// in memory. Every change of a persisted field is written at once.
import { create } from "zustand";
import type { AssistantAttachment, AssistantMessage } from "../../ai";
import { defaultSourceModes, type SourceModes } from "../services/context/context-types";
import {
  readPersistedState,
  writePersistedState,
  type AssistantChatThread,
  type PersistedAssistantState,
} from "./assistant-store-storage";

export interface PendingResponse {
  threadId: string;
  message: AssistantMessage;
}

// The mini chat's own composer while it is not linked to the page's.
export interface MiniChatScope {
  draft: string;
  attachments: AssistantAttachment[];
  projectId: string | null;
  threadId: string | null;
}

export interface AssistantStoreState extends PersistedAssistantState {
  miniChat: MiniChatScope;
  draft: string;
  draftAttachments: AssistantAttachment[];
  pendingResponse: PendingResponse | null;
}

export interface AssistantStoreActions {
  setActiveThreadId(id: string | null): void;
  setComposerProjectId(projectId: string | null): void;
  setProjectNarrativeVersionId(projectId: string, frameworkId: string, versionId: string | null): void;
  setProjectSourceModes(projectId: string, modes: Partial<SourceModes>): void;
  setDraft(draft: string): void;
  updateMiniChat(patch: Partial<MiniChatScope> | ((scope: MiniChatScope) => Partial<MiniChatScope>)): void;
  setPendingResponse(pending: PendingResponse | null): void;
  addDraftAttachment(attachment: AssistantAttachment): void;
  updateDraftAttachment(id: string, patch: Partial<AssistantAttachment>): void;
  replaceDraftAttachment(id: string, attachment: AssistantAttachment): void;
  removeDraftAttachment(id: string): void;
  clearDraftAttachments(): void;
  upsertThread(thread: AssistantChatThread): void;
  updateThreadTitle(threadId: string, title: string): void;
  addMessageToThread(threadId: string, message: AssistantMessage): void;
  updateMessageInThread(threadId: string, messageId: string, patch: Partial<AssistantMessage>): void;
  replaceThreadMessages(threadId: string, messages: AssistantMessage[]): void;
  setThreadProjectContext(threadId: string, projectId: string | null): void;
  clearThreadMessages(threadId: string): void;
}

export type AssistantStore = AssistantStoreState & AssistantStoreActions;

const mapThread = (
  threads: AssistantChatThread[],
  id: string,
  change: (thread: AssistantChatThread) => AssistantChatThread,
) => threads.map((thread) => (thread.id === id ? change(thread) : thread));

// A store saved in local storage, or kept in memory only.
export function createAssistantStore(saved = true) {
  const store = create<AssistantStore>()((set) => ({
    ...readPersistedState(saved),
    miniChat: { draft: "", attachments: [], projectId: null, threadId: null },
    draft: "",
    draftAttachments: [],
    pendingResponse: null,
    updateMiniChat: (patch) =>
      set((state) => ({
        miniChat: { ...state.miniChat, ...(typeof patch === "function" ? patch(state.miniChat) : patch) },
      })),
    setActiveThreadId: (activeThreadId) => set({ activeThreadId }),
    setComposerProjectId: (composerProjectId) => set({ composerProjectId }),
    setProjectNarrativeVersionId: (projectId, frameworkId, versionId) =>
      set((state) => {
        const all = { ...state.projectNarrativeVersionIdsByProjectId };
        const choices = { ...all[projectId] };
        if (versionId === null) delete choices[frameworkId];
        else choices[frameworkId] = versionId;
        if (Object.keys(choices).length === 0) delete all[projectId];
        else all[projectId] = choices;
        return { projectNarrativeVersionIdsByProjectId: all };
      }),
    setProjectSourceModes: (projectId, modes) =>
      set((state) => ({
        sourceModesByProjectId: {
          ...state.sourceModesByProjectId,
          [projectId]: { ...(state.sourceModesByProjectId[projectId] ?? defaultSourceModes()), ...modes },
        },
      })),
    setDraft: (draft) => set({ draft }),
    setPendingResponse: (pendingResponse) => set({ pendingResponse }),
    addDraftAttachment: (attachment) => set((state) => ({ draftAttachments: [...state.draftAttachments, attachment] })),
    updateDraftAttachment: (id, patch) =>
      set((state) => ({
        draftAttachments: state.draftAttachments.map((attachment) =>
          attachment.id === id ? { ...attachment, ...patch } : attachment,
        ),
      })),
    replaceDraftAttachment: (id, attachment) =>
      set((state) => ({
        draftAttachments: state.draftAttachments.map((held) => (held.id === id ? attachment : held)),
      })),
    removeDraftAttachment: (id) =>
      set((state) => ({ draftAttachments: state.draftAttachments.filter((attachment) => attachment.id !== id) })),
    clearDraftAttachments: () => set({ draftAttachments: [] }),
    upsertThread: (thread) =>
      set((state) => ({
        threads: state.threads.some((held) => held.id === thread.id)
          ? state.threads.map((held) => (held.id === thread.id ? thread : held))
          : [thread, ...state.threads],
        activeThreadId: thread.id,
      })),
    updateThreadTitle: (threadId, title) =>
      set((state) => ({ threads: mapThread(state.threads, threadId, (thread) => ({ ...thread, title })) })),
    addMessageToThread: (threadId, message) =>
      set((state) => ({
        threads: mapThread(state.threads, threadId, (thread) => ({
          ...thread,
          messages: [...thread.messages, message],
          updatedAt: message.createdAt,
        })),
      })),
    updateMessageInThread: (threadId, messageId, patch) =>
      set((state) => ({
        threads: mapThread(state.threads, threadId, (thread) => ({
          ...thread,
          messages: thread.messages.map((message) => (message.id === messageId ? { ...message, ...patch } : message)),
        })),
      })),
    replaceThreadMessages: (threadId, messages) =>
      set((state) => ({
        threads: mapThread(state.threads, threadId, (thread) => ({ ...thread, messages })),
      })),
    setThreadProjectContext: (threadId, projectId) =>
      set((state) => ({
        threads: mapThread(state.threads, threadId, (thread) => ({ ...thread, projectContextProjectId: projectId })),
      })),
    clearThreadMessages: (threadId) =>
      set((state) => ({ threads: mapThread(state.threads, threadId, (thread) => ({ ...thread, messages: [] })) })),
  }));

  const persisted = (state: AssistantStoreState): PersistedAssistantState => ({
    threads: state.threads,
    activeThreadId: state.activeThreadId,
    composerProjectId: state.composerProjectId,
    projectNarrativeVersionIdsByProjectId: state.projectNarrativeVersionIdsByProjectId,
    sourceModesByProjectId: state.sourceModesByProjectId,
  });
  store.subscribe((state, previous) => {
    const now = persisted(state);
    const before = persisted(previous);
    if ((Object.keys(now) as (keyof PersistedAssistantState)[]).some((key) => now[key] !== before[key]))
      writePersistedState(now, saved);
  });
  return store;
}

export const useAssistantStore = createAssistantStore();
