// Checking for and installing a newer release, and the toasts that announce
// the result. A check that fails because no update service is configured or
// reachable is shown as "not configured", not as an error; the version
// announced in the background is remembered for the run, so it toasts once.
import { isDesktopShell, relaunchApp } from "../../bridge";
import { appVersion, errorMessageOf, showToast } from "../../components";
import { checkForUpdate, downloadAndInstallUpdate } from "../api/updater-commands";

export type AppUpdateStatus = "update_available" | "up_to_date" | "not_configured" | "error";

export interface AppUpdateCheckResult {
  status: AppUpdateStatus;
  currentVersion: string;
  latestVersion?: string;
  releaseNotesUrl?: string;
  publishedAt?: string;
  releaseNotes?: string;
  message: string;
}

export interface InstallProgress {
  downloadedBytes: number;
  totalBytes: number | null;
}

export const appUpdateQueryKey = ["app-update-status"] as const;
export const updateRefetchIntervalMs = 86_400_000;
export const releaseNotesUrl = "https://tavorin.app/changelog";

export const notConfiguredResult = (): AppUpdateCheckResult => ({
  status: "not_configured",
  currentVersion: appVersion,
  message: "Update checks are not configured yet.",
});

const notConfiguredHints = ["not configured", "404", "failed to fetch", "network"];

export function resultOfFailure(failure: unknown): AppUpdateCheckResult {
  const message = errorMessageOf(failure, "Could not check for updates.");
  const lower = message.toLowerCase();
  if (notConfiguredHints.some((hint) => lower.includes(hint))) return notConfiguredResult();
  return { status: "error", currentVersion: appVersion, message };
}

export async function checkForAppUpdate(): Promise<AppUpdateCheckResult> {
  if (!isDesktopShell()) return notConfiguredResult();
  try {
    const update = await checkForUpdate();
    if (!update) return { status: "up_to_date", currentVersion: appVersion, message: "Tavorin is up to date." };
    return {
      status: "update_available",
      currentVersion: update.currentVersion || appVersion,
      latestVersion: update.version,
      releaseNotesUrl,
      publishedAt: update.date ?? undefined,
      releaseNotes: update.body ?? undefined,
      message: `Tavorin ${update.version} is available.`,
    };
  } catch (failure) {
    return resultOfFailure(failure);
  }
}

export async function installAppUpdate(onProgress: (progress: InstallProgress) => void): Promise<void> {
  if (!isDesktopShell()) throw new Error("Updates can only be installed in the desktop app.");
  const update = await checkForUpdate();
  if (!update) throw new Error("No update is available.");
  const progress: InstallProgress = { downloadedBytes: 0, totalBytes: null };
  await downloadAndInstallUpdate((message) => {
    if (message.event === "Started") {
      progress.totalBytes = message.data.contentLength;
      progress.downloadedBytes = 0;
    } else if (message.event === "Progress") {
      progress.downloadedBytes += message.data.chunkLength;
    }
    onProgress({ ...progress });
  });
  await relaunchApp();
}

export function progressBarPercent(progress: InstallProgress | null): number | null {
  if (!progress?.totalBytes || progress.totalBytes <= 0) return null;
  return Math.min(100, Math.round((progress.downloadedBytes / progress.totalBytes) * 100));
}

// A publication time in the user's locale, or the text as given when it does not parse.
export function publishedText(value: string): string {
  const time = new Date(value);
  if (Number.isNaN(time.getTime())) return value;
  return new Intl.DateTimeFormat(undefined, { dateStyle: "medium", timeStyle: "short" }).format(time);
}

let lastAnnouncedVersion: string | null = null;

export function notifyAppUpdate(result: AppUpdateCheckResult | null, reason: "manual" | "background"): void {
  if (!result) return;
  if (result.status === "update_available") {
    const version = result.latestVersion ?? "unknown";
    if (reason === "background" && lastAnnouncedVersion === version) return;
    lastAnnouncedVersion = version;
    showToast(
      "Update available",
      result.message || `Tavorin ${version} is available. Open About to install.`,
      "warning",
      15_000,
    );
    return;
  }
  if (result.status === "up_to_date") lastAnnouncedVersion = null;
  if (reason !== "manual") return;
  if (result.status === "up_to_date") showToast("Up to date", result.message, "success");
  else if (result.status === "error") showToast("Update check failed", result.message, "error");
  else showToast("Updates not configured", result.message, "info");
}

// For tests: forget the version announced in this run.
export function resetAnnouncedVersion(): void {
  lastAnnouncedVersion = null;
}
