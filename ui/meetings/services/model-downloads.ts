// The download state of the local speech models, as the page keeps it per model
// value, and the two browser-storage records behind it: the models believed
// downloaded (checked against the model folder whenever the page opens) and the
// CPU or GPU choice for local transcription.
import { readStoredJson, storageKeys, writeStoredJson } from "../../data";

export type DownloadStatus = "idle" | "downloading" | "downloaded" | "error";

export interface ModelDownloadState {
  status: DownloadStatus;
  progress: number;
  bytesDownloaded?: number;
  totalBytes?: number | null;
  error?: string;
}

export interface DownloadProgressEvent {
  downloaded?: number;
  total?: number | null;
}

export const idleDownload: ModelDownloadState = { status: "idle", progress: 0 };

// With a known total the share arrived, held below 100 until the command
// answers; without one an estimate that climbs fast, then slowly, never to 100.
export function advanceDownload(state: ModelDownloadState, event: DownloadProgressEvent): ModelDownloadState {
  if (state.status !== "downloading") return state;
  const total = typeof event.total === "number" && event.total > 0 ? event.total : null;
  const downloaded = typeof event.downloaded === "number" ? event.downloaded : state.bytesDownloaded;
  const progress =
    total !== null && downloaded !== undefined
      ? Math.min(99.9, (downloaded / total) * 100)
      : Math.min(99, state.progress + (state.progress < 30 ? 2 : 0.4));
  return { ...state, progress, bytesDownloaded: downloaded, totalBytes: total };
}

export const downloadsStorageKey = storageKeys.transcriptionModelDownloads;
export const runtimeStorageKey = storageKeys.transcriptionRuntime;

export function readDownloadedModels(): string[] {
  const stored = readStoredJson(downloadsStorageKey);
  return Array.isArray(stored) ? stored.filter((entry): entry is string => typeof entry === "string") : [];
}

export function writeDownloadedModels(values: readonly string[]): void {
  writeStoredJson(downloadsStorageKey, [...new Set(values)]);
}

export function rememberDownloaded(value: string, downloaded: boolean): void {
  const others = readDownloadedModels().filter((entry) => entry !== value);
  writeDownloadedModels(downloaded ? [...others, value] : others);
}

export function readUseGpu(): boolean {
  const stored = readStoredJson(runtimeStorageKey) as { useGpu?: unknown } | undefined;
  return typeof stored?.useGpu === "boolean" ? stored.useGpu : true;
}

export function writeUseGpu(useGpu: boolean): void {
  writeStoredJson(runtimeStorageKey, { useGpu });
}

// "Downloading from Hugging Face… 42% (12.3 MB)".
export function downloadingHelp(state: ModelDownloadState): string {
  const bytes = state.bytesDownloaded;
  const size = typeof bytes === "number" && bytes > 0 ? ` (${(bytes / 1_000_000).toFixed(1)} MB)` : "";
  return `Downloading from Hugging Face… ${Math.floor(state.progress)}%${size}`;
}
