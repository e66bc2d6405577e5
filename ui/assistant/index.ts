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
export * from "./services/model-catalogue";
export * from "./services/model-options";
export * from "./services/api-key-state";
export { apiKeyFieldLabels, formatCheckedAt, keyFieldTitle, keyStatusLine } from "./services/key-status-texts";
export { restartOllamaService, restartFailedMessage, type OllamaServiceResult } from "./api/ollama-service";
export { assistantQueryKeys } from "./api/query-keys";
export { useOllamaModels } from "./hooks/use-ollama-models";
export { ServiceProvidersSection, type AssistantSettingsSectionProps } from "./components/service-providers-section";
export { ModelSelectionSection } from "./components/model-selection-section";
export * from "./services/assistant-threads";
export { useAssistantThreads } from "./hooks/use-assistant-threads";
export { sendOllamaDraftMessage, ollamaDraftStalled, type OllamaDraftOptions } from "./services/ollama-chat";
export {
  useFrameworkGenerationModels, type FrameworkGenerationModels, type FrameworkGenerationModelsInput,
} from "./hooks/use-framework-generation-models";
export { FrameworkGenerationModelStep, type FrameworkGenerationModelStepProps } from "./components/framework-generation-model-step";
