// Thread titles: the fallback a new thread starts with (its first words, else
// its files), and the short title the background model writes after the
// first exchange.
import {
  assistantChatService,
  isAbortError,
  requestOllamaJson,
  type ApiKeys,
  type AssistantAttachment,
  type ChatProviderId,
} from "../../../ai";
import { isPlainObject } from "../../../data";
import { collapseWhitespace, cutText } from "../text-cut";

export function fallbackThreadTitle(text: string, attachments: readonly AssistantAttachment[]): string {
  if (collapseWhitespace(text)) return cutText(text, 42);
  if (attachments.length) return cutText(`Files: ${attachments.map((attachment) => attachment.name).join(", ")}`, 42);
  return "New chat";
}

export const backgroundModelMissing = "Choose a background agent model before generating a chat title.";

export const titleSystemPrompt = [
  "Write a short chat title for the conversation.",
  "Use 2 to 5 words.",
  "Do not use quotes, bullets, numbering, or punctuation at the end.",
  "Return only the title text.",
].join(" ");

export function cleanTitle(answer: string): string {
  const unquoted = answer.replace(/^["'`“”‘’]+|["'`“”‘’]+$/g, "");
  return collapseWhitespace(unquoted)
    .slice(0, 60)
    .replace(/[.:,;!?-]+$/, "")
    .trim();
}

export interface TitleRequest {
  apiKeys: ApiKeys;
  baseUrl: string;
  model: string;
  provider: ChatProviderId;
  userText: string;
  answerText: string;
  signal?: AbortSignal;
}

export async function generateThreadTitle(request: TitleRequest, chat = assistantChatService): Promise<string> {
  if (request.model.trim() === "") throw new Error(backgroundModelMissing);
  const userPrompt = [
    `User request: ${cutText(request.userText, 220)}`,
    `Assistant response: ${cutText(request.answerText, 360)}`,
  ].join("\n");
  if (request.provider === "ollama") {
    try {
      const answer = await requestOllamaJson({
        baseUrl: request.baseUrl,
        path: "/api/chat",
        body: {
          model: request.model,
          stream: false,
          options: { num_predict: 24, temperature: 0.2 },
          messages: [
            { role: "system", content: titleSystemPrompt },
            { role: "user", content: userPrompt },
          ],
        },
        signal: request.signal,
      });
      const message = isPlainObject(answer) && isPlainObject(answer.message) ? answer.message : {};
      return cleanTitle(typeof message.content === "string" ? message.content : "");
    } catch (error) {
      if (isAbortError(error)) throw error;
      console.warn("[assistant] could not generate a chat title", error);
      return "";
    }
  }
  return cleanTitle(
    await chat.sendBackgroundAgentTask({
      apiKeys: request.apiKeys,
      baseUrl: request.baseUrl,
      model: request.model,
      provider: request.provider,
      signal: request.signal,
      systemPrompt: titleSystemPrompt,
      userPrompt,
    }),
  );
}
