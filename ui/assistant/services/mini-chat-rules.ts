// The mini chat's rules: when its composer is the assistant page's, which
// project it attaches, what it names a new thread and whether its model can
// answer.
import { getApiKeyState, isApiKeyUsable, type AssistantAttachment, type ModelOption } from "../../ai";
import type { AssistantSettings } from "../../data";
import type { MiniChatScope } from "../stores/assistant-store";
import { collapseWhitespace, cutText } from "./text-cut";

// The page shown at `pathname` composes the same message as the mini chat:
// it shows the mini chat's thread, or the mini chat has none and the page is
// a new chat.
export function isLinkedToPage(scope: Pick<MiniChatScope, "threadId">, pathname: string): boolean {
  const path = pathname.replace(/\/+$/, "");
  if (scope.threadId) return path === `/assistant/${scope.threadId}`;
  return path === "/assistant";
}

export function attachedProjectId(
  threadProjectId: string | null | undefined,
  scope: Pick<MiniChatScope, "projectId">,
  linked: boolean,
  composerProjectId: string | null,
): string | null {
  return threadProjectId || scope.projectId || (linked ? composerProjectId : null) || null;
}

export function miniChatThreadTitle(text: string, attachments: readonly Pick<AssistantAttachment, "name">[]): string {
  if (collapseWhitespace(text)) return cutText(text, 42);
  if (attachments.length > 0) {
    const names = attachments.map((attachment) => attachment.name).join(", ");
    return collapseWhitespace(names) ? cutText(`Files: ${names}`, 42) : "Files";
  }
  return "Chat";
}

export function isProviderReady(
  model: ModelOption | null,
  settings: AssistantSettings,
  options: readonly ModelOption[],
): boolean {
  if (!model) return false;
  if (model.provider === "ollama") return true;
  if (model.provider === "marlux") return options.some((option) => option.provider === "marlux");
  const validation = settings.apiKeyValidation[model.provider];
  return isApiKeyUsable(getApiKeyState(model.provider, settings.apiKeys[model.provider], { validation }));
}
