// The one reading of a risk's likelihood. The editor, the work-item tables, the
// board cards, the register's summary and matrix and the project page's risk
// card all read it here, so one risk sits in one row everywhere.
//
// A risk stores its likelihood twice: as metadata.riskLikelihood and as
// effortPoints (1 to 5). Older data used other words ("almost_certain", "low",
// "medium", "high"), and some rows only carry the points.
import type { Task } from "../../data";

export const riskLikelihoods = ["rare", "unlikely", "possible", "likely", "extremely_likely"] as const;
export type RiskLikelihood = (typeof riskLikelihoods)[number];

export const riskLikelihoodLabels: Record<RiskLikelihood, string> = {
  rare: "Rare",
  unlikely: "Unlikely",
  possible: "Possible",
  likely: "Likely",
  extremely_likely: "Extremely Likely",
};

export const riskLikelihoodPoints: Record<RiskLikelihood, number> = {
  rare: 1,
  unlikely: 2,
  possible: 3,
  likely: 4,
  extremely_likely: 5,
};

const legacyWords: Record<string, RiskLikelihood> = {
  almost_certain: "extremely_likely",
  low: "unlikely",
  medium: "possible",
  high: "likely",
};

export const isRiskLikelihood = (value: unknown): value is RiskLikelihood =>
  typeof value === "string" && (riskLikelihoods as readonly string[]).includes(value);

// One of the five values, or an older word for one; anything else is null.
export function likelihoodOfWord(value: unknown): RiskLikelihood | null {
  if (isRiskLikelihood(value)) return value;
  return typeof value === "string" ? (legacyWords[value] ?? null) : null;
}

export function likelihoodOfPoints(points: number): RiskLikelihood {
  if (points >= 5) return "extremely_likely";
  if (points >= 4) return "likely";
  if (points >= 3) return "possible";
  if (points >= 2) return "unlikely";
  return "rare";
}

// null when the risk carries neither a likelihood word nor points.
export function storedRiskLikelihood(task: Pick<Task, "metadata" | "effortPoints">): RiskLikelihood | null {
  const word = likelihoodOfWord(task.metadata.riskLikelihood);
  if (word) return word;
  const points = task.effortPoints;
  return typeof points === "number" && Number.isFinite(points) ? likelihoodOfPoints(points) : null;
}

// A risk that says nothing about its likelihood counts as possible.
export function readRiskLikelihood(task: Pick<Task, "metadata" | "effortPoints">): RiskLikelihood {
  return storedRiskLikelihood(task) ?? "possible";
}

// The label a card chip shows: "Not set" rather than an assumed value.
export function riskLikelihoodChip(task: Pick<Task, "metadata" | "effortPoints">): string {
  const stored = storedRiskLikelihood(task);
  return stored ? riskLikelihoodLabels[stored] : "Not set";
}
