// Reading the JSON a model was asked for out of its reply, however it wrapped
// it: one fenced block (marked json or not), stray backticks, a leading word
// "json", or prose around an object or array.

const wholeFence = /^```(?:json)?\s*([\s\S]*?)\s*```$/i;

// The word "json" left of a fence's opening line, not the first word of a
// sentence such as "JSON export for the board".
const leadingJsonWord = /^json(?=\s*(?:$|\n|[{[]))\s*/i;

// The reply without its fence, backticks and leading "json" word.
export function cleanReplyText(reply: string): string {
  let text = reply.trim();
  const fenced = wholeFence.exec(text);
  if (fenced) text = fenced[1] ?? "";
  return text
    .replace(/^`+|`+$/g, "")
    .trim()
    .replace(leadingJsonWord, "")
    .trim();
}

function tryParse(text: string): { value: unknown } | null {
  try {
    return { value: JSON.parse(text) };
  } catch {
    return null;
  }
}

function slice(text: string, open: string, close: string): string | null {
  const start = text.indexOf(open);
  const end = text.lastIndexOf(close);
  return start !== -1 && end > start ? text.slice(start, end + 1) : null;
}

// The parsed value, or undefined when nothing in the reply parses.
export function readReplyJson(reply: string): unknown {
  const text = cleanReplyText(reply);
  const whole = tryParse(text);
  if (whole) return whole.value;
  const candidate = slice(text, "{", "}") ?? slice(text, "[", "]");
  return candidate === null ? undefined : tryParse(candidate)?.value;
}
