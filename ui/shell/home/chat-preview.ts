// The one-line preview of a chat message on the home page: Markdown marks
// removed, code blocks named, white space collapsed.
export function toChatPreviewText(content: string): string {
  const text = content.trim();
  if (!text) return "Open this chat to continue the conversation.";
  return text
    .replace(/```[\s\S]*?```/g, " code block ")
    .replace(/`([^`]*)`/g, "$1")
    .replace(/^#{1,6}\s+/gm, "")
    .replace(/(\*\*|__)(.*?)\1/g, "$2")
    .replace(/(\*|_)(.*?)\1/g, "$2")
    .replace(/\[([^\]]*)\]\([^)]*\)/g, "$1")
    .replace(/^\s*[-*+]\s+/gm, "")
    .replace(/\s+/g, " ")
    .trim();
}
