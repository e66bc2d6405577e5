// What the insight rules read of a project's strategy narratives: one plain
// text of them all and the sentences about scope, risks and recommendations,
// plus the text helpers the notes, rules and analysis cards share.
import type { PlanningNarrative } from "../planning/planning-types";

export interface NarrativeContext {
  hasNarratives: boolean;
  projectScope: string;
  keyRisks: string;
  keyRecommendations: string;
  combinedNarrative: string;
  narrativeTitles: string[];
}

// Markdown reduced to plain text: links keep their label, markup characters
// become spaces, white space collapses.
export function plainText(text: string | null | undefined): string {
  return (text ?? "")
    .replace(/!?\[([^\]]*)\]\([^)]*\)/g, "$1")
    .replace(/[#*_`>-]/g, " ")
    .replace(/\s+/g, " ")
    .trim();
}

// At most n characters; longer texts keep their first n, trimmed, and "...".
export function cutText(text: string, n: number): string {
  return text.length <= n ? text : `${text.slice(0, n).trim()}...`;
}

export function sentencesOf(text: string): string[] {
  return text
    .replace(/\s+/g, " ")
    .trim()
    .split(/(?<=[.!?])\s+/)
    .filter(Boolean);
}

export function finishSentence(sentence: string): string {
  const cut = sentence.slice(0, 320);
  return /[.!?]$/.test(cut) ? cut : `${cut}.`;
}

const cueWords = {
  projectScope: ["area of interest", "scope", "context", "current state", "situation"],
  keyRisks: ["risk", "threat", "unknown", "complication", "problem"],
  keyRecommendations: ["recommendation", "next step", "key action", "rationale", "answer"],
};

function cuedSentences(sentences: readonly string[], cues: readonly string[]): string {
  return sentences
    .filter((sentence) => cues.some((cue) => sentence.toLowerCase().includes(cue)))
    .slice(0, 4)
    .map(finishSentence)
    .join(" ");
}

export const emptyNarrativeContext: NarrativeContext = {
  hasNarratives: false,
  projectScope: "",
  keyRisks: "",
  keyRecommendations: "",
  combinedNarrative: "",
  narrativeTitles: [],
};

export function buildNarrativeContext(narratives: readonly PlanningNarrative[]): NarrativeContext {
  if (narratives.length === 0) return emptyNarrativeContext;
  const combinedNarrative = narratives
    .map((narrative) => plainText(narrative.narrative))
    .join(" ")
    .slice(0, 3000);
  const sentences = sentencesOf(combinedNarrative);
  return {
    hasNarratives: true,
    projectScope: cuedSentences(sentences, cueWords.projectScope),
    keyRisks: cuedSentences(sentences, cueWords.keyRisks),
    keyRecommendations: cuedSentences(sentences, cueWords.keyRecommendations),
    combinedNarrative,
    narrativeTitles: narratives.map((narrative) => narrative.title),
  };
}

const stopWords = new Set(
  (
    "the and for are but not you all can her was one our out has have had will with this that from they been said each which " +
    "their what about would make like just over such also into than them very when come could more some time these other " +
    "there does should project based"
  ).split(" "),
);

function wordPairs(text: string): string[] {
  const words = text
    .toLowerCase()
    .replace(/[^a-z0-9\s]/g, " ")
    .split(/\s+/)
    .filter(Boolean);
  const pairs: string[] = [];
  for (let index = 0; index + 1 < words.length; index += 1) {
    const [first, second] = [words[index]!, words[index + 1]!];
    if (first.length > 3 && second.length > 3 && !stopWords.has(first) && !stopWords.has(second))
      pairs.push(`${first} ${second}`);
  }
  return pairs;
}

// Up to six adjacent word pairs of a, in order, that b contains as well.
export function narrativeOverlap(a: string, b: string): string[] {
  const inB = new Set(wordPairs(b));
  const found: string[] = [];
  for (const pair of wordPairs(a)) {
    if (inB.has(pair) && !found.includes(pair)) found.push(pair);
    if (found.length === 6) break;
  }
  return found;
}
