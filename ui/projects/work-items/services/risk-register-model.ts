// The counts of a risk register: the summary by rating and the 5 x 5 matrix
// cells (likelihood rows, top row most likely; impact columns). Every count
// reads the likelihood through the one risk reader.
import type { Task } from "../../../data";
import {
  readRiskLikelihood,
  riskLikelihoods,
  type RiskLikelihood,
} from "../../../workspace/work-items/risk-likelihood";
import {
  computeRiskRating,
  impactCategories,
  impactCategoryOf,
  type ImpactCategory,
  type RiskRating,
} from "../../../workspace/work-items/risk-model";

export const matrixRows: readonly RiskLikelihood[] = [...riskLikelihoods].reverse();

export interface MatrixCell {
  likelihood: RiskLikelihood;
  impact: ImpactCategory;
  rating: RiskRating;
  titles: string[];
}

export function riskMatrix(risks: readonly Task[]): MatrixCell[][] {
  return matrixRows.map((likelihood) =>
    impactCategories.map((impact) => ({
      likelihood,
      impact,
      rating: computeRiskRating(impact, likelihood),
      titles: risks
        .filter((risk) => readRiskLikelihood(risk) === likelihood && impactCategoryOf(risk) === impact)
        .map((risk) => risk.title)
        .sort((a, b) => a.localeCompare(b)),
    })),
  );
}

export function riskSummary(risks: readonly Task[]): Record<RiskRating, number> & { total: number } {
  const counts = { Low: 0, Medium: 0, High: 0, "Very High": 0, total: risks.length };
  for (const risk of risks) counts[computeRiskRating(impactCategoryOf(risk), readRiskLikelihood(risk))] += 1;
  return counts;
}
