import { describe, expect, it } from "vitest";
import {
  effectiveTranscriptionModel,
  gpuLabel,
  hasGpuBackend,
  isOptionAvailable,
  supportsSpeakerIdentification,
  transcriptionModelOptions,
  transcriptionOption,
} from "./transcription-models";

const signedOutNoKey = { signedIn: false, openAiKeyValid: false };
const signedInNoKey = { signedIn: true, openAiKeyValid: false };
const signedOutWithKey = { signedIn: false, openAiKeyValid: true };

describe("the transcription model selection", () => {
  it.each([
    [
      "signed out without a key lands on Whisper Large V3",
      "cloud:gpt-4o-transcribe",
      signedOutNoKey,
      "local:openai-whisper-large-v3",
    ],
    [
      "signed in without a key lands on Tolvan Lite",
      "cloud:gpt-4o-transcribe",
      signedInNoKey,
      "cloud:tavorin-tolvan-lite",
    ],
    [
      "a valid key keeps the default OpenAI model",
      "cloud:gpt-4o-transcribe",
      signedOutWithKey,
      "cloud:gpt-4o-transcribe",
    ],
    [
      "a Tolvan tier while signed out falls to the first OpenAI model",
      "cloud:tavorin-tolvan-advanced",
      signedOutWithKey,
      "cloud:gpt-4o-transcribe",
    ],
    ["the coming-soon model is never kept", "local:nvidia-parakeet-v3", signedInNoKey, "cloud:tavorin-tolvan-lite"],
    ["a local model stays chosen", "local:openai-whisper-tiny", signedOutNoKey, "local:openai-whisper-tiny"],
    ["an unknown value is replaced", "local:whatever", signedOutNoKey, "local:openai-whisper-large-v3"],
  ])("%s", (_name, selected, access, expected) => {
    expect(effectiveTranscriptionModel(selected, access)).toBe(expected);
  });

  it("lists Cloud before Local and disables what the user cannot use", () => {
    expect(transcriptionModelOptions.map((option) => option.group).join(",")).toMatch(/^(Cloud,){6}(Local,){5}Local$/);
    const available = transcriptionModelOptions
      .filter((option) => isOptionAvailable(option, signedOutNoKey))
      .map((option) => option.value);
    expect(available).toEqual([
      "local:openai-whisper-large-v3",
      "local:openai-whisper-large-v3-turbo",
      "local:openai-whisper-medium",
      "local:openai-whisper-small",
      "local:openai-whisper-tiny",
    ]);
    expect(transcriptionOption("local:openai-whisper-tiny")).toMatchObject({
      modelFile: "ggml-tiny.bin",
      approximateSize: "~150 MB",
    });
  });

  it.each([
    ["cloud:gpt-4o-transcribe", signedOutWithKey, true],
    ["cloud:gpt-4o-transcribe-diarize", signedOutNoKey, false],
    ["cloud:tavorin-tolvan-advanced", signedInNoKey, true],
    ["cloud:tavorin-tolvan-standard", signedInNoKey, false],
    ["local:openai-whisper-large-v3", { signedIn: true, openAiKeyValid: true }, false],
  ])("speaker labels with %s: %s", (value, access, expected) => {
    expect(supportsSpeakerIdentification(value, access)).toBe(expected);
  });

  it.each([
    [{ vulkan: true }, "GPU (Vulkan)", true],
    [{ vulkan: true, vulkanBeta: true }, "GPU (Vulkan, beta)", true],
    [{ cuda: true, vulkan: true }, "GPU (CUDA)", true],
    [{ metal: true }, "GPU (Metal)", true],
    [{ hip: true }, "GPU", false],
    [null, "GPU", false],
  ])("the probe %j reads %s", (probe, label, backend) => {
    expect(gpuLabel(probe)).toBe(label);
    expect(hasGpuBackend(probe)).toBe(backend);
  });
});
