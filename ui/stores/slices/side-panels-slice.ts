// The side panels: the mini-chat panel with its behaviour and the prompt
// handed to it, and the notifications panel with its attention count, project
// filter and dismissed cards.
import type { ContextPanelBehavior, DismissibleNotification } from "../app-store-types";
import { entrySetter, fieldSetter, type SliceSet } from "./slice-setters";

export interface SidePanelsState {
  miniChatPanelOpen: boolean;
  notificationsPanelOpen: boolean;
  contextPanelBehavior: ContextPanelBehavior;
  miniChatPromptRequestId: number;
  miniChatPromptDraft: string | null;
  contextPanelNotificationsAttentionCount: number;
  contextPanelNotificationsProjectFilterId: string | null;
  contextPanelDismissedNotificationSignatures: Record<string, string>;
}

export interface SidePanelsActions {
  setMiniChatPanelOpen(open: boolean): void;
  setNotificationsPanelOpen(open: boolean): void;
  setContextPanelBehavior(behavior: ContextPanelBehavior): void;
  toggleMiniChatPanel(): void;
  toggleNotificationsPanel(): void;
  requestMiniChatPrompt(text: string): void;
  setContextPanelNotificationsAttentionCount(count: number): void;
  setContextPanelNotificationsProjectFilterId(id: string | null): void;
  dismissContextPanelNotification(card: DismissibleNotification): void;
  clearAllContextPanelNotifications(cards: DismissibleNotification[]): void;
}

export const sidePanelsDefaults = (): SidePanelsState => ({
  miniChatPanelOpen: true,
  notificationsPanelOpen: false,
  contextPanelBehavior: "modal",
  miniChatPromptRequestId: 0,
  miniChatPromptDraft: null,
  contextPanelNotificationsAttentionCount: 0,
  contextPanelNotificationsProjectFilterId: null,
  contextPanelDismissedNotificationSignatures: {},
});

export function createSidePanelsSlice(set: SliceSet<SidePanelsState>): SidePanelsActions {
  const field = fieldSetter(set);
  const entry = entrySetter(set);
  return {
    setMiniChatPanelOpen: field("miniChatPanelOpen"),
    setNotificationsPanelOpen: field("notificationsPanelOpen"),
    setContextPanelBehavior: field("contextPanelBehavior"),
    toggleMiniChatPanel: () => set((state) => ({ miniChatPanelOpen: !state.miniChatPanelOpen })),
    toggleNotificationsPanel: () => set((state) => ({ notificationsPanelOpen: !state.notificationsPanelOpen })),
    requestMiniChatPrompt: (text) =>
      set((state) => ({
        miniChatPanelOpen: true,
        miniChatPromptRequestId: state.miniChatPromptRequestId + 1,
        miniChatPromptDraft: text,
      })),
    setContextPanelNotificationsAttentionCount: field("contextPanelNotificationsAttentionCount"),
    setContextPanelNotificationsProjectFilterId: field("contextPanelNotificationsProjectFilterId"),
    dismissContextPanelNotification: (card) =>
      entry("contextPanelDismissedNotificationSignatures", card.id, card.signature),
    clearAllContextPanelNotifications: (cards) =>
      set((state) => {
        if (cards.length === 0) return state;
        const signatures = { ...state.contextPanelDismissedNotificationSignatures };
        for (const card of cards) signatures[card.id] = card.signature;
        return { contextPanelDismissedNotificationSignatures: signatures };
      }),
  };
}
