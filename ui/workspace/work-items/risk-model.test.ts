import { describe, expect, it } from "vitest";
import type { Task } from "../../data";
import { readRiskLikelihood, riskLikelihoodChip, storedRiskLikelihood } from "./risk-likelihood";
import { computeRiskRating, impactCategoryOfScore, initialRiskRating, residualRiskRating } from "./risk-model";

const risk = (
  fields: Partial<Pick<Task, "impactScore" | "effortPoints" | "description">>,
  metadata: Task["metadata"] = {},
) => ({
  impactScore: null,
  effortPoints: null,
  description: "",
  ...fields,
  metadata: { workItemType: "risk", ...metadata },
});

describe("the risk rating matrix", () => {
  const impacts = ["insignificant", "minor", "moderate", "major", "severe"];
  const rows: [string, string[]][] = [
    ["rare", ["Low", "Low", "Low", "Low", "Medium"]],
    ["unlikely", ["Low", "Low", "Medium", "Medium", "High"]],
    ["possible", ["Low", "Medium", "High", "High", "Very High"]],
    ["likely", ["Medium", "High", "High", "Very High", "Very High"]],
    ["extremely_likely", ["Medium", "High", "Very High", "Very High", "Very High"]],
  ];
  const cells = rows.flatMap(([likelihood, ratings]) =>
    ratings.map((rating, column) => [likelihood, impacts[column]!, rating] as const),
  );

  it.each(cells)("%s x %s rates %s", (likelihood, impact, rating) => {
    expect(computeRiskRating(impact, likelihood)).toBe(rating);
  });

  it("counts an unknown likelihood as possible and an unknown impact as moderate", () => {
    expect(computeRiskRating("moderate", "whenever")).toBe("High");
    expect(computeRiskRating("huge", "rare")).toBe("Low");
    expect(computeRiskRating("huge", "extremely_likely")).toBe("Very High");
  });
});

describe("reading a risk", () => {
  it.each([
    [null, "moderate"],
    [1, "insignificant"],
    [2, "insignificant"],
    [3, "minor"],
    [4, "minor"],
    [5, "moderate"],
    [6, "moderate"],
    [7, "major"],
    [8, "major"],
    [8.5, "severe"],
    [9, "severe"],
    [10, "severe"],
  ])("impact score %s reads as %s", (score, category) => {
    expect(impactCategoryOfScore(score)).toBe(category);
  });

  it.each([
    ["a stored value", { riskLikelihood: "rare" }, 5, "rare", "Rare"],
    ["almost_certain", { riskLikelihood: "almost_certain" }, null, "extremely_likely", "Extremely Likely"],
    ["low", { riskLikelihood: "low" }, null, "unlikely", "Unlikely"],
    ["medium", { riskLikelihood: "medium" }, null, "possible", "Possible"],
    ["high", { riskLikelihood: "high" }, null, "likely", "Likely"],
    ["points 5", {}, 5, "extremely_likely", "Extremely Likely"],
    ["points 4", { riskLikelihood: "someday" }, 4, "likely", "Likely"],
    ["points 3", {}, 3, "possible", "Possible"],
    ["points 2", {}, 2, "unlikely", "Unlikely"],
    ["points 1", {}, 1, "rare", "Rare"],
    ["nothing", {}, null, "possible", "Not set"],
  ] as const)("%s reads one likelihood everywhere", (_, metadata, points, likelihood, chip) => {
    const task = risk({ effortPoints: points }, metadata);
    expect(readRiskLikelihood(task)).toBe(likelihood);
    expect(riskLikelihoodChip(task)).toBe(chip);
    expect(storedRiskLikelihood(task)).toBe(chip === "Not set" ? null : likelihood);
  });

  it("rates a legacy high-likelihood risk the same in every view", () => {
    // The register's matrix used to put this risk in the "possible" row (Medium) while the editor said High.
    const task = risk({ impactScore: 3 }, { riskLikelihood: "high" });
    expect(initialRiskRating(task)).toBe("High");
    expect(readRiskLikelihood(task)).toBe("likely");
  });

  it("prefers stored ratings and falls back to the residual pair", () => {
    expect(initialRiskRating(risk({ impactScore: 9, effortPoints: 5 }, { initialRiskRating: "Low" }))).toBe("Low");
    expect(initialRiskRating(risk({ impactScore: 9, effortPoints: 5 }, { initialRiskRating: "  " }))).toBe("Very High");
    const reduced = risk(
      { impactScore: 9, effortPoints: 5 },
      { residualRiskImpactScore: 1, residualRiskLikelihood: "rare" },
    );
    expect(residualRiskRating(reduced)).toBe("Low");
    const unchanged = risk({ impactScore: 9, effortPoints: 5 }, { residualRiskLikelihood: "almost_certain" });
    expect(residualRiskRating(unchanged)).toBe("Very High");
    expect(residualRiskRating(risk({ impactScore: 1 }, { residualRiskRating: "Medium" }))).toBe("Medium");
  });
});
