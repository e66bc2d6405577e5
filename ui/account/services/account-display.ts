// How the account page names its user and writes its figures: the name and
// initials an e-mail address gives, byte sizes, usage bars, and which section
// a route's `section` parameter opens.
export const accountSections = ["overview", "velomar", "sync", "zevra", "tolvan", "marlux", "progress", "account"] as const;
export type AccountSection = (typeof accountSections)[number];

export function accountSectionOf(value: unknown): AccountSection {
  return accountSections.find((section) => section === value) ?? "overview";
}

const upperFirst = (word: string) => word.charAt(0).toUpperCase() + word.slice(1);

// "team.lead-ops@example.com" gives "Team Lead Ops".
export function nameFromEmail(email: string): string {
  const local = email.split("@")[0] ?? "";
  const name = local.split(/[._-]+/).filter((piece) => piece !== "").map(upperFirst).join(" ");
  return name === "" ? "Tavorin account" : name;
}

// The first letters of the first two words (of the name an e-mail gives), else "TA".
export function avatarInitials(text: string): string {
  const source = text.includes("@") ? nameFromEmail(text) : text;
  const initials = source.split(/\s+/).filter((word) => word !== "").slice(0, 2).map((word) => word.charAt(0).toUpperCase()).join("");
  return initials === "" ? "TA" : initials;
}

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
