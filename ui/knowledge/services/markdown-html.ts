// The Markdown preview's HTML, made on the page itself (it is synchronous and
// marked reads in one pass), and the text of an empty preview. Not safe to
// show as it is: the page passes it through `sanitizeHtml`.
import { marked } from "marked";

export const noPreviewHtml = "<p>No preview available.</p>";

export function renderMarkdownPreview(text: string): string {
  return marked.parse(text.trim() ? text : "_Nothing to preview yet._", { async: false, gfm: true, breaks: true });
}
