// Cuts a text to a number of characters for titles and snippets: a text
// within the limit is returned as is, a longer one keeps limit - 3 characters
// (trailing blanks trimmed) followed by "...".
export function truncateText(text: string, limit: number): string {
  if (text.length <= limit) return text;
  return `${text.slice(0, Math.max(0, limit - 3)).trimEnd()}...`;
}

// Runs of white space become one blank, and the ends are trimmed.
export const collapseWhiteSpace = (text: string) => text.replace(/\s+/g, " ").trim();

export const capitalize = (text: string) => (text ? text[0]!.toUpperCase() + text.slice(1) : text);
