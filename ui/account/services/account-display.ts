// How the account page writes its figures: byte sizes and usage bars.
export function formatBytes(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes <= 0) return "0 B";
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 ** 2) return `${(bytes / 1024).toFixed(1)} KB`;
  if (bytes < 1024 ** 3) return `${(bytes / 1024 ** 2).toFixed(1)} MB`;
  return `${(bytes / 1024 ** 3).toFixed(2)} GB`;
}

// A usage bar's fill from 0 to 1: used / limit when the limit is above 0, a
// token 0.35 when something was used against no limit (or a limit of 0).
export function usageBarFill(used: number, limit: number | null, unavailable = false): number {
  if (unavailable) return 0;
  if (limit !== null && limit > 0) return Math.min(1, Math.max(0, used / limit));
  return used > 0 ? 0.35 : 0;
}
