// Assistant constants the settings service needs for defaults and bounds: the
// cloud model lists of each provider (in catalogue order) and the limits of the
// assistant's tunable values.
export const cloudModelCatalogue = {
  openai: ["gpt-5.4-nano", "gpt-5.4-mini", "gpt-5.4", "gpt-5.4-pro"],
  anthropic: ["claude-haiku-4-5", "claude-sonnet-4-6", "claude-opus-4-6"],
  gemini: ["Gemini 2.5 Flash-Lite", "Gemini 2.5 Flash", "Gemini 2.5 Pro"],
  perplexity: ["Sonar", "Sonar Pro", "Sonar Reasoning Pro", "Sonar Deep Research"],
} as const;

export const assistantSettingLimits = {
  contextWindowChoices: [4096, 8192, 16384, 32768, 65536, 131072],
  contextWindowDefault: 32768,
  temperature: 1,
  topP: 1,
  outputFormat: "hybrid",
  ragTimeoutMs: 1400,
  webSearchTimeoutMs: 2200,
  localFollowUpTimeoutMs: 6000,
  cloudFollowUpTimeoutMs: 8000,
  contextCompressionPercent: 100,
  ollamaNumParallel: 4,
  ollamaIdleTimeoutMs: 2500,
  computeBackends: ["cpu", "metal", "cuda", "vulkan", "rocm"],
} as const;
