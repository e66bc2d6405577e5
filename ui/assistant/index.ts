// The AI providers and assistant subsystem: the shared chat client and the
// text functions every AI surface uses.
export * from "./types/chat";
export * from "./api/abort";
export {
  defaultOllamaBaseUrl,
  normalizeOllamaBaseUrl,
  requestOllamaJson,
  requestProviderChat,
  routeMarluxChat,
  streamOllamaChatLines,
  type OllamaChatLineStream,
  type OllamaModelEntry,
} from "./api/chat-transport";
export * from "./services/assistant-chat-service";
export { findFollowUpMarker } from "./services/follow-up-marker";
export { normalizeMarluxReply, type MarluxReply } from "./services/marlux-reply";
export { messageTextWithAttachments } from "./services/message-text";
export { ollamaModelMissing, ollamaSilent } from "./services/ollama-chat";
export { perplexityImagesRefused } from "./services/provider-requests";
export { noResponseText } from "./services/provider-replies";
export { reasoningTagNames, splitReasoning, type ReasoningSplit } from "./services/reasoning";
