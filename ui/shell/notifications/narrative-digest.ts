// A short digest of a project's planning narratives (scope, risks and
// recommendations, each from a few matching sentences) that rule-based
// recommendations read in place of the full Markdown.
export interface PlanningNarrativeText {
  title: string;
  narrative: string;
}

export interface NarrativeDigest {
  hasNarratives: boolean;
  projectScope: string;
  keyRisks: string;
  keyRecommendations: string;
  combinedNarrative: string;
  narrativeTitles: string[];
}

const combinedLimit = 3_000;
const sentencesPerTopic = 4;
const sentenceLimit = 320;

const topicKeywords = {
  projectScope: ["area of interest", "scope", "context", "current state", "situation"],
  keyRisks: ["risk", "threat", "unknown", "complication", "problem"],
  keyRecommendations: ["recommendation", "next step", "key action", "rationale", "answer"],
} as const;

export function flattenNarrative(text: string): string {
  return text
    .replace(/\[([^\]]*)\]\([^)]*\)/g, "$1")
    .replace(/[#*_`>-]/g, " ")
    .replace(/\s+/g, " ")
    .trim();
}

function topicDigest(sentences: readonly string[], keywords: readonly string[]): string {
  return sentences
    .filter((sentence) => {
      const lower = sentence.toLowerCase();
      return keywords.some((keyword) => lower.includes(keyword));
    })
    .slice(0, sentencesPerTopic)
    .map((sentence) => {
      const cut = sentence.slice(0, sentenceLimit).trim();
      return /[.!?]$/.test(cut) ? cut : `${cut}.`;
    })
    .join(" ");
}

export function narrativeDigest(narratives: readonly PlanningNarrativeText[]): NarrativeDigest {
  if (narratives.length === 0) {
    return {
      hasNarratives: false,
      projectScope: "",
      keyRisks: "",
      keyRecommendations: "",
      combinedNarrative: "",
      narrativeTitles: [],
    };
  }
  const combinedNarrative = narratives
    .map((entry) => flattenNarrative(entry.narrative))
    .join(" ")
    .slice(0, combinedLimit);
  const sentences = combinedNarrative.split(/(?<=[.!?])\s+/).filter((sentence) => sentence.length > 0);
  return {
    hasNarratives: true,
    projectScope: topicDigest(sentences, topicKeywords.projectScope),
    keyRisks: topicDigest(sentences, topicKeywords.keyRisks),
    keyRecommendations: topicDigest(sentences, topicKeywords.keyRecommendations),
    combinedNarrative,
    narrativeTitles: narratives.map((entry) => entry.title),
  };
}
