// How a risk is rated: five impact categories (stored as impactScore 1, 3, 5,
// 7, 9), five likelihoods (risk-likelihood.ts) and the 5 x 5 rating matrix, plus
// the readers for the initial and residual ratings and the risk texts.
import type { Task } from "../../data";
import { isRiskLikelihood, readRiskLikelihood, riskLikelihoods, type RiskLikelihood } from "./risk-likelihood";

export const impactCategories = ["insignificant", "minor", "moderate", "major", "severe"] as const;
export type ImpactCategory = (typeof impactCategories)[number];

export const impactLabels: Record<ImpactCategory, string> = {
  insignificant: "Insignificant",
  minor: "Minor",
  moderate: "Moderate",
  major: "Major",
  severe: "Severe",
};

export const impactScores: Record<ImpactCategory, number> = {
  insignificant: 1,
  minor: 3,
  moderate: 5,
  major: 7,
  severe: 9,
};

export type RiskRating = "Low" | "Medium" | "High" | "Very High";
export const riskRatings: readonly RiskRating[] = ["Low", "Medium", "High", "Very High"];

const isImpactCategory = (value: unknown): value is ImpactCategory =>
  typeof value === "string" && (impactCategories as readonly string[]).includes(value);

export function impactCategoryOfScore(score: number | null | undefined): ImpactCategory {
  if (typeof score !== "number" || !Number.isFinite(score)) return "moderate";
  if (score <= 2) return "insignificant";
  if (score <= 4) return "minor";
  if (score <= 6) return "moderate";
  if (score <= 8) return "major";
  return "severe";
}

// Rows by likelihood (rare first), columns by impact (insignificant first).
const ratingMatrix: readonly (readonly RiskRating[])[] = [
  ["Low", "Low", "Low", "Low", "Medium"],
  ["Low", "Low", "Medium", "Medium", "High"],
  ["Low", "Medium", "High", "High", "Very High"],
  ["Medium", "High", "High", "Very High", "Very High"],
  ["Medium", "High", "Very High", "Very High", "Very High"],
];

export function computeRiskRating(impact: string, likelihood: string): RiskRating {
  const row = riskLikelihoods.indexOf(isRiskLikelihood(likelihood) ? likelihood : "possible");
  const column = impactCategories.indexOf(isImpactCategory(impact) ? impact : "moderate");
  return ratingMatrix[row]![column]!;
}

const nonBlank = (value: unknown): string | null => (typeof value === "string" && value.trim() ? value : null);
const textOf = (value: unknown): string => (typeof value === "string" ? value : "");

type RiskFields = Pick<Task, "metadata" | "effortPoints" | "impactScore" | "description">;

export const impactCategoryOf = (task: Pick<Task, "impactScore">) => impactCategoryOfScore(task.impactScore);

export function initialRiskRating(task: RiskFields): string {
  return (
    nonBlank(task.metadata.initialRiskRating) ?? computeRiskRating(impactCategoryOf(task), readRiskLikelihood(task))
  );
}

export function residualImpactOf(task: RiskFields): ImpactCategory {
  const score = task.metadata.residualRiskImpactScore;
  return typeof score === "number" ? impactCategoryOfScore(score) : impactCategoryOf(task);
}

export function residualLikelihoodOf(task: RiskFields): RiskLikelihood {
  const stored = task.metadata.residualRiskLikelihood;
  if (stored === "almost_certain") return "extremely_likely";
  return isRiskLikelihood(stored) ? stored : readRiskLikelihood(task);
}

export function residualRiskRating(task: RiskFields): string {
  return (
    nonBlank(task.metadata.residualRiskRating) ?? computeRiskRating(residualImpactOf(task), residualLikelihoodOf(task))
  );
}

export const riskDescriptionOf = (task: RiskFields) => nonBlank(task.metadata.riskDescription) ?? task.description;
export const mitigationOf = (task: RiskFields) => textOf(task.metadata.mitigation);
export const evaluationOf = (task: RiskFields) => textOf(task.metadata.evaluation);
