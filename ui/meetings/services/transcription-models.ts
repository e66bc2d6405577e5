// The transcription engines a meeting can use, in the order the picker lists
// them (Cloud first, then Local), and the rules over them: which are available
// to this user, which is selected when the chosen one is not, which can label
// speakers, and which can run now.
import { tolvanTiers } from "../../ai";

export type TranscriptionGroup = "Cloud" | "Local";
export type TranscriptionGate = "tolvan" | "openai" | "none";

export interface TranscriptionModelOption {
  value: string;
  label: string;
  group: TranscriptionGroup;
  gate: TranscriptionGate;
  approximateSize?: string;
  modelFile?: string;
  huggingFaceRepo?: string;
  comingSoon?: boolean;
}

const local = (
  value: string,
  label: string,
  approximateSize: string,
  huggingFaceRepo: string,
  modelFile?: string,
): TranscriptionModelOption => ({
  value,
  label,
  group: "Local",
  gate: "none",
  approximateSize,
  huggingFaceRepo,
  ...(modelFile ? { modelFile } : { comingSoon: true }),
});

export const transcriptionModelOptions: readonly TranscriptionModelOption[] = [
  ...tolvanTiers.map((tier) => ({
    value: tier.value,
    label: tier.label,
    group: "Cloud" as const,
    gate: "tolvan" as const,
  })),
  { value: "cloud:gpt-4o-transcribe", label: "OpenAI GPT-4o Transcribe", group: "Cloud", gate: "openai" },
  { value: "cloud:gpt-4o-transcribe-mini", label: "OpenAI GPT-4o Transcribe Mini", group: "Cloud", gate: "openai" },
  {
    value: "cloud:gpt-4o-transcribe-diarize",
    label: "OpenAI GPT-4o Transcribe Diarize",
    group: "Cloud",
    gate: "openai",
  },
  local("local:nvidia-parakeet-v3", "Nvidia Parakeet V3", "~2.4 GB", "nvidia/parakeet-tdt-0.6b-v3"),
  local(
    "local:openai-whisper-large-v3",
    "OpenAI Whisper Large V3",
    "~3.0 GB",
    "openai/whisper-large-v3",
    "ggml-large-v3.bin",
  ),
  local(
    "local:openai-whisper-large-v3-turbo",
    "OpenAI Whisper Large V3 Turbo",
    "~1.6 GB",
    "openai/whisper-large-v3-turbo",
    "ggml-large-v3-turbo.bin",
  ),
  local("local:openai-whisper-medium", "OpenAI Whisper Medium", "~1.5 GB", "openai/whisper-medium", "ggml-medium.bin"),
  local("local:openai-whisper-small", "OpenAI Whisper Small", "~480 MB", "openai/whisper-small", "ggml-small.bin"),
  local("local:openai-whisper-tiny", "OpenAI Whisper Tiny", "~150 MB", "openai/whisper-tiny", "ggml-tiny.bin"),
];

export const defaultTranscriptionModel = "cloud:gpt-4o-transcribe";

// The one repository that publishes whisper.cpp's ggml conversions; every
// local download comes from it, whatever the option's own repository.
export const ggmlWhisperRepository = "ggerganov/whisper.cpp";

// US dollars per minute of audio at OpenAI's list price.
export const openAiPricePerMinute: Readonly<Record<string, number>> = {
  "cloud:gpt-4o-transcribe": 0.006,
  "cloud:gpt-4o-transcribe-diarize": 0.006,
  "cloud:gpt-4o-transcribe-mini": 0.003,
};

export interface ModelAccess {
  signedIn: boolean;
  openAiKeyValid: boolean;
}

export function transcriptionOption(value: string): TranscriptionModelOption | undefined {
  return transcriptionModelOptions.find((option) => option.value === value);
}

export function isOptionAvailable(option: TranscriptionModelOption, access: ModelAccess): boolean {
  if (option.comingSoon) return false;
  if (option.gate === "tolvan") return access.signedIn;
  if (option.gate === "openai") return access.openAiKeyValid;
  return true;
}

// The selection itself while it is available, else the first available option.
export function effectiveTranscriptionModel(selected: string, access: ModelAccess): string {
  const chosen = transcriptionOption(selected);
  if (chosen && isOptionAvailable(chosen, access)) return selected;
  return transcriptionModelOptions.find((option) => isOptionAvailable(option, access))?.value ?? selected;
}

export function supportsSpeakerIdentification(value: string, access: ModelAccess): boolean {
  if (value === "cloud:tavorin-tolvan-advanced") return access.signedIn;
  return transcriptionOption(value)?.gate === "openai" && access.openAiKeyValid;
}

export function isOptionUsable(option: TranscriptionModelOption, downloaded: boolean): boolean {
  return option.group === "Cloud" || downloaded;
}

export interface AcceleratorProbe {
  metal?: boolean;
  vulkan?: boolean;
  vulkanBeta?: boolean;
  cuda?: boolean;
  hip?: boolean;
}

export function hasGpuBackend(probe: AcceleratorProbe | null): boolean {
  return Boolean(probe && (probe.metal || probe.vulkan || probe.cuda));
}

export function gpuLabel(probe: AcceleratorProbe | null): string {
  if (probe?.metal) return "GPU (Metal)";
  if (probe?.cuda) return "GPU (CUDA)";
  if (probe?.vulkan) return probe.vulkanBeta ? "GPU (Vulkan, beta)" : "GPU (Vulkan)";
  return "GPU";
}
