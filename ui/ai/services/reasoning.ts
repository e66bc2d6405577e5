// Reasoning tags: a model may put its reasoning in one tag pair ("think",
// "thinking", "reason" or "reasoning", any case, attributes allowed) before the
// answer. Every surface separates it here, so earlier reasoning is never shown
// as answer text nor sent back to a model.

export const reasoningTagNames = ["think", "thinking", "reason", "reasoning"] as const;
export type ReasoningTagName = (typeof reasoningTagNames)[number];

// An opening tag "<think ...>" or a closing one "< / think>". The look-ahead keeps
// names whole, so "<thinker>" is no tag.
const tagSource = String.raw`<(?:\s*(\/)\s*)?(think|thinking|reason|reasoning)(?=[\s/>])[^>]*>`;

function tagPattern(): RegExp {
  return new RegExp(tagSource, "gi");
}

function withoutTags(text: string): string {
  return text.replace(tagPattern(), "");
}

export interface ReasoningSplit {
  answerText: string;
  reasoningText: string;
}

export function splitReasoning(text: string): ReasoningSplit {
  const answer: string[] = [];
  const reasoning: string[] = [];
  let inside: number | null = null;
  let last = 0;
  for (const match of text.matchAll(tagPattern())) {
    const closing = match[1] !== undefined;
    const start = match.index;
    const end = start + match[0].length;
    if (inside === null) {
      answer.push(text.slice(last, start));
      // A stray closing tag is dropped with nothing else.
      if (!closing) inside = end;
    } else if (closing) {
      reasoning.push(text.slice(inside, start));
      inside = null;
    }
    // A further opening tag inside a stretch is left for the final tag removal.
    last = end;
  }
  if (inside !== null) reasoning.push(text.slice(inside));
  else answer.push(text.slice(last));
  return {
    answerText: withoutTags(answer.join("")).trim(),
    reasoningText: withoutTags(reasoning.join("\n\n")).trim(),
  };
}

// Whether the text holds an opening tag, any text and the closing tag of the
// same name.
export function hasCompleteReasoningPair(text: string): boolean {
  return /<(think|thinking|reason|reasoning)(?=[\s/>])[^>]*>[\s\S]*?<\s*\/\s*\1(?=[\s>])[^>]*>/i.test(text);
}

// The reasoning in a tag pair, a blank line and the answer; the answer alone when
// there is no reasoning.
export function joinReasoningAndAnswer(tag: ReasoningTagName, reasoning: string, answer: string): string {
  return reasoning ? `<${tag}>${reasoning}</${tag}>\n\n${answer}` : answer;
}
