// Text cutting shared by retrieval, follow-ups and titles: whitespace runs
// become one space, and a text over its limit keeps its first limit − 3
// characters, right-trimmed, followed by "...".

export function collapseWhitespace(text: string): string {
  return text.replace(/\s+/g, " ").trim();
}

export function cutText(text: string, limit: number): string {
  const collapsed = collapseWhitespace(text);
  if (collapsed.length <= limit) return collapsed;
  return `${collapsed.slice(0, Math.max(0, limit - 3)).trimEnd()}...`;
}
