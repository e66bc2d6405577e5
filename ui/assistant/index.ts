// The assistant: its settings sections, the Ollama service controls and the
// reads of its saved threads.
export { apiKeyFieldLabels, formatCheckedAt, keyFieldTitle, keyStatusLine } from "./services/key-status-texts";
export { restartOllamaService, restartFailedMessage, type OllamaServiceResult } from "./api/ollama-service";
export { ServiceProvidersSection, type AssistantSettingsSectionProps } from "./components/service-providers-section";
export { ModelSelectionSection } from "./components/model-selection-section";
export { useAssistantThreads } from "./hooks/use-assistant-threads";
