// Web results for a send: a search query made from the user's message, and
// the search itself. The hosted search is asked first for a signed-in user;
// Tavily with the user's own key serves otherwise and whenever the hosted one
// fails. No results, no key or a failure give an empty text, never an error.
import { hostedWebSearch, tavilyWebSearch } from "../api/web-search-commands";
import { isPlainObject } from "../../data";

const fillers = [
  /\b(?:based on|considering|given|looking at|taking into account|with regard to|in (?:light|terms|the context) of|according to|as (?:described|mentioned|noted|shown|outlined) (?:in|above|below|earlier))\b/gi,
  /\b(?:the attached|my attached|our attached|this attached|the uploaded|the provided)\b/gi,
  /\b(?:can you|could you|would you|please|i (?:want|need|would like)(?: you)? to)\b/gi,
  /\b(?:help me|tell me|let me know|figure out|think about)\b/gi,
];

const selfReference =
  /\b(?:our|my|project|product|app|application|company|startup|business|brand|team|strategy|roadmap|market|customers?|users?|competitors?|pricing|positioning|sales|pipeline|marketing|launch|feature|features)\b/i;

const queryLimit = 120;

export function buildWebSearchQuery(userText: string, projectName?: string): string {
  if (userText.trim() === "") return "";
  const sentences = (userText.match(/[^.!?\n]+[.!?]*/g) ?? []).map((sentence) => sentence.trim()).filter(Boolean);
  const chosen = [...sentences].reverse().find((sentence) => sentence.endsWith("?")) ?? sentences.at(-1) ?? "";
  let query = fillers.reduce((text, filler) => text.replace(filler, " "), chosen);
  query = query.replace(/\s+/g, " ").replace(/^[,;:\s]+|[,;:\s]+$/g, "");
  const name = (projectName ?? "").trim();
  if (name && !query.toLowerCase().includes(name.toLowerCase()) && selfReference.test(query))
    query = `${query} ${name}`;
  if (query.length > queryLimit) {
    const cut = query.slice(0, queryLimit);
    // The last partial word goes unless the cut fell on a word's end.
    query = /\s/.test(query.charAt(queryLimit)) ? cut.trimEnd() : cut.replace(/\s+\S*$/, "");
  }
  return query || userText.slice(0, queryLimit).trim();
}

export interface WebSearchAccess {
  // The hosted search needs a signed-in account.
  signedIn: () => boolean;
}

// Who is asked when the caller knows of no account.
export const signedOut: WebSearchAccess = { signedIn: () => false };

function zevraText(answer: unknown): string {
  const results = isPlainObject(answer) && Array.isArray(answer.results) ? answer.results.slice(0, 5) : [];
  return results
    .map((result, index) => {
      const entry = isPlainObject(result) ? result : {};
      const text = (value: unknown) => (typeof value === "string" ? value.trim() : "");
      return [
        `[${index + 1}] ${text(entry.title) || `Result ${index + 1}`}`,
        text(entry.url) || "No URL",
        text(entry.snippet),
      ]
        .filter(Boolean)
        .join("\n");
    })
    .join("\n")
    .trim();
}

export async function runWebSearch(
  tavilyKey: string,
  query: string,
  signal?: AbortSignal,
  access: WebSearchAccess = signedOut,
): Promise<string> {
  if (query.trim() === "" || signal?.aborted) return "";
  if (access.signedIn()) {
    try {
      const answer = await hostedWebSearch(query, crypto.randomUUID());
      const text = zevraText(answer);
      if (text) return text;
    } catch {
      // The hosted search failed: Tavily answers instead.
    }
  }
  if (tavilyKey.trim() === "") return "";
  const answer = await tavilyWebSearch(tavilyKey, query);
  return isPlainObject(answer) && typeof answer.contextBlock === "string" ? answer.contextBlock.trim() : "";
}
