// Which models a send uses: the chat model, the follow-up model (none when
// follow-ups are off) and the background model that names new threads; and
// the pairings of model and reasoning level a send refuses.
import { findOption, modelOption, type ChatProviderId, type ModelOption, type ReasoningLevel } from "../../../ai";
import type { AssistantSettings } from "../../../data";

export interface SendModels {
  chat: ModelOption | null;
  followUp: ModelOption | null;
  background: ModelOption | null;
}

const madeUp = (provider: string, id: string) => modelOption(provider as ChatProviderId, id);

export function chooseSendModels(settings: AssistantSettings, options: readonly ModelOption[]): SendModels {
  const provider = settings.selectedChatModelProvider;
  const id = settings.selectedChatModelId.trim();
  const marluxOffered = options.some((option) => option.provider === "marlux");
  const chat =
    findOption(options, provider, settings.selectedChatModelId) ??
    (provider !== "none" && id !== "" && (provider !== "marlux" || marluxOffered) ? madeUp(provider, id) : undefined) ??
    findOption(options, "ollama", settings.selectedOllamaModel) ??
    options[0] ??
    null;
  let followUp: ModelOption | null = null;
  if (settings.followUpAgentEnabled) {
    const followUpId = settings.selectedFollowUpAgentModel.trim();
    followUp = settings.followUpAgentUsesChatModel
      ? chat
      : (findOption(options, settings.selectedFollowUpAgentProvider, settings.selectedFollowUpAgentModel) ??
        (followUpId ? madeUp(settings.selectedFollowUpAgentProvider, followUpId) : chat));
  }
  const background =
    findOption(options, settings.selectedBackgroundAgentProvider, settings.selectedBackgroundAgentModel) ??
    findOption(options, "ollama", settings.selectedBackgroundAgentModel) ??
    chat ??
    options[0] ??
    null;
  return { chat, followUp, background };
}

export const geminiProNeedsThinking = "Gemini 2.5 Pro only works in thinking mode. Set Reasoning to Low or higher.";
export const gptProNeedsMedium =
  "gpt-5.4-pro requires Reasoning to be at least Medium. Set Reasoning to Medium or higher.";

export function sendBlockedReason(chat: ModelOption | null, reasoningLevel: ReasoningLevel): string | null {
  if (!chat) return null;
  if (chat.id === "Gemini 2.5 Pro" && reasoningLevel === "none") return geminiProNeedsThinking;
  if (chat.id === "gpt-5.4-pro" && (reasoningLevel === "none" || reasoningLevel === "low")) return gptProNeedsMedium;
  return null;
}

// "Parsing 2 files. ..." or "Could not finish parsing 1 file. ..." under the
// composer; null when every attachment is ready.
export function attachmentWaitMessage(parsing: number, failed: number): string | null {
  const files = (count: number) => (count === 1 ? "file" : "files");
  if (failed > 0)
    return `Could not finish parsing ${failed} ${files(failed)}. Remove the ${files(failed)} or try another upload.`;
  if (parsing > 0) return `Parsing ${parsing} ${files(parsing)}. Wait until it finishes before sending.`;
  return null;
}
