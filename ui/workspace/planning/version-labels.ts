// The texts under which versions are listed: a label numbered from the count of
// versions, and the time a version was made or changed.
import type { FrameworkVersion } from "./planning-types";

const separator = " \u00b7 ";

// Numbers come from the count, so after a deletion a label can repeat.
export function frameworkVersionLabel(source: string, versions: readonly FrameworkVersion[]): string {
  const base = `Version ${versions.length + 1}`;
  if (source === "generate") return `${base}${separator}Generated`;
  if (source === "revise") return `${base}${separator}Revised`;
  return base;
}

// The label of a copy of the current draft.
export function frameworkVersionCopyLabel(versions: readonly FrameworkVersion[]): string {
  return `${frameworkVersionLabel("manual", versions)}${separator}Copy`;
}

const months = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

// "Mar 5, 2026, 3:07 PM" in local time, written out by hand: the platform's
// formatter puts a narrow no-break space before the meridiem on some engines and
// a plain one on others. Text that is no valid date is answered unchanged.
export function formatVersionTimestamp(iso: string): string {
  const date = new Date(iso);
  if (!iso || Number.isNaN(date.getTime())) return iso;
  const hours = date.getHours();
  const hour12 = hours % 12 === 0 ? 12 : hours % 12;
  const minutes = String(date.getMinutes()).padStart(2, "0");
  return `${months[date.getMonth()]} ${date.getDate()}, ${date.getFullYear()}, ${hour12}:${minutes} ${hours < 12 ? "AM" : "PM"}`;
}
