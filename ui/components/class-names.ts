// Joins class names, skipping the empty and false ones, so components can add a
// conditional class without string juggling.
export function cx(...parts: Array<string | false | null | undefined>): string {
  return parts.filter(Boolean).join(" ");
}
