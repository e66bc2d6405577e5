// An answer block's Markdown as safe HTML: numbered citations "[n]" become
// links to the reply's sources, GitHub-flavoured Markdown with every line break
// kept, then the shared sanitiser, which also turns pictures into plain links.
// While a reply streams, a blinking cursor follows its last text.
import { marked } from "marked";
import { sanitizeHtmlWithImagesAsLinks } from "../../../components/sanitize-html";

const escapeAttribute = (value: string) =>
  value.replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

export const citationLinkClass = "assistant-citation";

export function linkCitations(markdown: string, citations: readonly string[]): string {
  if (citations.length === 0) return markdown;
  return markdown.replace(/\[(\d{1,3})\](?!\()/g, (whole, digits: string) => {
    const url = citations[Number(digits) - 1];
    if (!url) return whole;
    return `<a href="${escapeAttribute(url)}" rel="noreferrer" target="_blank" class="${citationLinkClass}">${digits}</a>`;
  });
}

// Parsing and sanitising are most of what drawing an answer costs; a thread
// opened again draws its answers from here. Oldest entries leave first.
const renderedAnswers = new Map<string, string>();
const renderedAnswersLimit = 600;

export function renderAnswerMarkdown(markdown: string, options: { citations?: readonly string[] } = {}): string {
  const citations = options.citations ?? [];
  const key = `${citations.join("\n")}\u0000${markdown}`;
  const held = renderedAnswers.get(key);
  if (held !== undefined) return held;
  const linked = linkCitations(markdown, citations);
  const html = sanitizeHtmlWithImagesAsLinks(marked.parse(linked, { async: false, gfm: true, breaks: true })).trim();
  renderedAnswers.set(key, html);
  if (renderedAnswers.size > renderedAnswersLimit) renderedAnswers.delete(renderedAnswers.keys().next().value!);
  return html;
}

export const streamingCursorHtml = '<span aria-hidden="true" data-streaming-cursor="true"></span>';

const textClosers = /<\/(?:p|li|td|th|pre|h[1-6])>/gi;

export function insertStreamingCursor(html: string): string {
  if (!html.trim()) return streamingCursorHtml;
  let at = -1;
  for (const match of html.matchAll(textClosers)) at = match.index;
  if (at < 0) at = html.toLowerCase().lastIndexOf("</blockquote>");
  if (at < 0) at = html.length;
  let before = html.slice(0, at);
  const after = html.slice(at);
  // A trailing line break would leave the cursor alone on an empty line.
  const breaks = /(?:\s*<br\s*\/?>\s*)+$/i.exec(before);
  let trailing = "";
  if (breaks) {
    trailing = breaks[0];
    before = before.slice(0, breaks.index);
  }
  return `${before}${streamingCursorHtml}${trailing}${after}`;
}
