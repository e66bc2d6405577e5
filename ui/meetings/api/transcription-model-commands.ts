// The native commands the meeting-notes page calls for its engine choice and its
// sessions' recordings. Each passes a failure on as the command gives it.
import { invoke, listen } from "../../bridge";
import type { AcceleratorProbe } from "../services/transcription-models";
import type { DownloadProgressEvent } from "../services/model-downloads";

export const downloadTranscriptionModel = (modelValue: string, huggingFaceRepo: string, filename: string) =>
  invoke<string>("download_transcription_model", { modelValue, huggingFaceRepo, filename });

export const cancelTranscriptionModelDownload = (modelValue: string) =>
  invoke<null>("cancel_transcription_model_download", { modelValue });

export const listTranscriptionModelFiles = (modelValue: string) =>
  invoke<string[]>("list_transcription_model_files", { modelValue });

export const probeAccelerator = () => invoke<AcceleratorProbe>("probe_accelerator");

export const deleteMeetingRecording = (path: string) => invoke<null>("delete_meeting_recording", { path });

export function onModelDownloadProgress(
  modelValue: string,
  handler: (event: DownloadProgressEvent) => void,
): () => void {
  return listen<DownloadProgressEvent>(`transcription-model:progress:${modelValue}`, handler);
}
