// The text a provider receives for one message: its content followed by a block
// of the attached documents; and the image payloads of its attachments.
import type { AssistantAttachment, AssistantMessage } from "../types/chat";

const excerptLimit = 4000;

function collapseWhitespace(text: string | undefined): string {
  return (text ?? "").replace(/\s+/g, " ").trim();
}

export function isImageAttachment(attachment: AssistantAttachment): boolean {
  return attachment.kind !== "document" && typeof attachment.dataUrl === "string" && attachment.dataUrl !== "";
}

export function imageAttachments(message: AssistantMessage): AssistantAttachment[] {
  return (message.attachments ?? []).filter(isImageAttachment);
}

// The base64 part of a data URL (after its comma), or the whole text.
export function imagePayload(dataUrl: string): string {
  const comma = dataUrl.indexOf(",");
  return comma < 0 ? dataUrl : dataUrl.slice(comma + 1);
}

function documentEntry(document: AssistantAttachment, index: number): string {
  const summary = collapseWhitespace(document.summary) || "(no summary available)";
  const excerpt =
    collapseWhitespace(document.extractedText).slice(0, excerptLimit).trim() || "(no extractable text available)";
  return [`File ${index + 1}: ${document.name}`, `Summary: ${summary}`, `Excerpt: ${excerpt}`].join("\n");
}

export function messageTextWithAttachments(message: AssistantMessage, content: string = message.content): string {
  const documents = (message.attachments ?? []).filter((attachment) => attachment.kind === "document");
  if (documents.length === 0) return content;
  const block = [
    "Use the attached file context below when it is relevant to the user request.",
    "[ATTACHED FILES]",
    ...documents.map(documentEntry),
  ].join("\n\n");
  return [content.trim(), block].filter((part) => part !== "").join("\n\n");
}
