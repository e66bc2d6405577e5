// The plain-text SCQA narrative of an SCQA entry, or of the same keys taken from
// a saved version: four bracketed headings, each over its block or, when the
// block is empty, a sentence that says what belongs there.
import type { ScqaTextField } from "../../data";

export type ScqaTexts = Partial<Record<ScqaTextField, string | null | undefined>>;

type Piece = ScqaTextField | readonly [label: string, key: ScqaTextField];

interface Block {
  heading: string;
  pieces: readonly Piece[];
  fallback: string;
}

const blocks: readonly Block[] = [
  {
    heading: "[SITUATION]",
    pieces: [
      "context",
      "currentState",
      ["Stakeholders", "stakeholders"],
      ["Scope", "scope"],
      ["Constraints", "constraints"],
      ["Timeline", "timeline"],
    ],
    fallback: "Add context, current state, and stakeholders to build the opening narrative.",
  },
  {
    heading: "[COMPLICATION]",
    pieces: [
      "problems",
      ["Risks", "risks"],
      ["Unknowns", "unknowns"],
      ["Dependencies", "dependencies"],
      ["Tradeoffs", "tradeoffs"],
    ],
    fallback: "Document the problems, risks, and unknowns shaping the decision.",
  },
  {
    heading: "[QUESTION]",
    pieces: ["coreQuestion", ["Success criteria", "successCriteria"], ["Decision constraints", "decisionConstraints"]],
    fallback: "Define the core decision and what success looks like.",
  },
  {
    heading: "[ANSWER]",
    pieces: ["recommendation", ["Rationale", "rationale"], ["Key actions", "keyActions"], ["Next steps", "nextSteps"]],
    fallback: "State the recommendation and the actions that follow.",
  },
];

const listLine = /^[ \t]*(?:[-*]|\d+[.)])[ \t]+/m;

function pieceText(texts: ScqaTexts, piece: Piece): string {
  if (typeof piece === "string") return (texts[piece] ?? "").trim();
  const [label, key] = piece;
  const value = (texts[key] ?? "").trim();
  if (!value) return "";
  return listLine.test(value) ? `${label}:\n${value}` : `${label}: ${value}`;
}

export function buildScqaNarrativeText(texts: ScqaTexts): string {
  return blocks
    .map((block) => {
      const body = block.pieces
        .map((piece) => pieceText(texts, piece))
        .filter(Boolean)
        .join("\n\n");
      return `${block.heading}\n${body || block.fallback}`;
    })
    .join("\n\n");
}
