// The readable copy of a raw transcript. A local model gets a system and a user
// message through the chat client; a cloud model must be an OpenAI GPT model,
// sent as one Responses request of its own. The raw transcript never changes.
import type { AssistantMessage } from "../../ai";
import { isPlainObject, nowIso, type ReasoningLevel } from "../../data";
import { meetingModelChoice } from "./meeting-ai-models";
import { replyAnswer } from "./model-reply";

export const noRawTranscript = "No raw transcript is available yet.";
export const refinementKeyMissing = "Add an OpenAI API key in Settings.";
export const refinementModelUnsupported =
  "Transcript refinement currently supports OpenAI GPT models or local chat models.";
export const refinementFailed = "Could not refine the transcript.";
export const refinementEmpty = "The model returned no refined transcript.";

const ollamaSystemPrompt =
  "You improve raw meeting transcripts for readability. Clean up obvious transcription mistakes, restore punctuation, " +
  "and add sensible paragraph breaks, but do not invent facts, decisions, or speakers that are not present in the source.";
const openAiInstruction =
  "Improve the following meeting transcript for readability. Fix obvious errors, add light punctuation and paragraph breaks, " +
  "but do not invent facts or speakers.";

export function ollamaRefinementMessages(rawTranscript: string): AssistantMessage[] {
  const createdAt = nowIso();
  return [
    { id: "meeting-notes-transcript-refinement-system", role: "system", content: ollamaSystemPrompt, createdAt },
    {
      id: "meeting-notes-transcript-refinement-user",
      role: "user",
      createdAt,
      content: `Please refine this raw meeting transcript without changing its meaning:\n\n${rawTranscript}`,
    },
  ];
}

export function refinementRequestBody(rawTranscript: string, model: string, reasoning: ReasoningLevel) {
  const effort = reasoning === "low" || reasoning === "high" ? reasoning : "medium";
  return {
    input: [{ role: "user", content: `${openAiInstruction}\n\n---\n${rawTranscript}\n---` }],
    model,
    reasoning: { effort, summary: "auto" },
    text: { verbosity: "medium" },
  };
}

// `output_text` when the answer carries it, else the output text parts of its
// message items, each trimmed and separated by a blank line.
export function readRefinementOutput(answer: unknown): string {
  if (!isPlainObject(answer)) return "";
  if (typeof answer.output_text === "string" && answer.output_text.trim()) return answer.output_text.trim();
  if (!Array.isArray(answer.output)) return "";
  const texts: string[] = [];
  for (const item of answer.output) {
    if (!isPlainObject(item) || item.type !== "message" || !Array.isArray(item.content)) continue;
    for (const part of item.content) {
      if (isPlainObject(part) && part.type === "output_text" && typeof part.text === "string")
        texts.push(part.text.trim());
    }
  }
  return texts.join("\n\n");
}

export interface RefinementServices {
  sendOllamaMessage(
    baseUrl: string,
    model: string,
    messages: AssistantMessage[],
  ): Promise<Pick<AssistantMessage, "content">>;
  requestOpenAi(apiKey: string, body: unknown, model: string): Promise<unknown>;
}

export interface RefinementRequest {
  rawTranscript: string;
  modelValue: string;
  reasoning: ReasoningLevel;
  openAiKey: string;
  ollamaBaseUrl: string;
}

// The refined text; a refusal or failure throws the sentence to show.
export async function refineTranscript(request: RefinementRequest, services: RefinementServices): Promise<string> {
  const raw = request.rawTranscript.trim();
  if (!raw) throw new Error(noRawTranscript);
  const choice = meetingModelChoice(request.modelValue);
  let refined: string;
  if (choice?.provider === "ollama") {
    refined = replyAnswer(
      await services.sendOllamaMessage(request.ollamaBaseUrl, choice.model, ollamaRefinementMessages(raw)),
    );
  } else {
    if (!request.openAiKey.trim()) throw new Error(refinementKeyMissing);
    if (!request.modelValue.startsWith("gpt")) throw new Error(refinementModelUnsupported);
    const answer = await services.requestOpenAi(
      request.openAiKey,
      refinementRequestBody(raw, request.modelValue, request.reasoning),
      request.modelValue,
    );
    refined = readRefinementOutput(answer);
  }
  if (!refined) throw new Error(refinementEmpty);
  return refined;
}
