// The AI providers' client every AI surface uses: the chat types, the
// transport to Ollama and the cloud providers, the assistant chat service,
// the model catalogue and options, the Tolvan transcription tiers, the saved assistant threads, and the
// model step of the framework generation dialogs.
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
export { imageAttachments, messageTextWithAttachments } from "./services/message-text";
export { ollamaModelMissing, ollamaSilent } from "./services/ollama-chat";
export { perplexityImagesRefused } from "./services/provider-requests";
export { noResponseText } from "./services/provider-replies";
export { reasoningTagNames, splitReasoning, type ReasoningSplit } from "./services/reasoning";
export * from "./services/model-catalogue";
export * from "./tolvan-tiers";
export * from "./services/model-options";
export * from "./services/api-key-state";
export * from "./services/assistant-threads";
export { sendOllamaDraftMessage, ollamaDraftStalled, type OllamaDraftOptions } from "./services/ollama-chat";
export { ollamaModelsAddress, ollamaModelsPrefix, ollamaModelsQuery } from "./api/ollama-model-queries";
export { useOllamaModelNames } from "./hooks/use-ollama-model-names";
export {
  useModelChoices,
  type DefaultModelRule,
  type ModelChoices,
  type ModelChoicesInput,
} from "./hooks/use-model-choices";
export {
  useFrameworkGenerationModels,
  type FrameworkGenerationModels,
  type FrameworkGenerationModelsInput,
} from "./hooks/use-framework-generation-models";
export {
  FrameworkGenerationModelStep,
  type FrameworkGenerationModelStepProps,
} from "./components/framework-generation-model-step";
export {
  checkOllamaStatus,
  installOllamaConfirmed,
  readInstallWizardCompleted,
  startOllamaService,
  type OllamaInstallResult,
  type OllamaStatus,
} from "./api/ollama-server-commands";
export * from "./services/ollama-setup-flow";
export { useOllamaSetup, type OllamaSetup, type OllamaStartSettings } from "./hooks/use-ollama-setup";
