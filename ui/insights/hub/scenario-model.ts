// Scenario Mode's exchange with a model: the prompt and its one repair
// prompt, the lenient reading of the answer and its strict check, and what a
// chosen scenario writes into a task or risk and into a decision note. Model
// output reaches a task only through `scenarioTaskUpdate`, which the user
// triggers; a task without a due date keeps none, and shifted dates stay
// "YYYY-MM-DD" calendar days.
import { isPlainObject, type Task, type TaskPriority } from "../../data";
import { localDateKey, localDayOf } from "../../workspace/insights/local-dates";

export const scenarioIds = ["safe", "balanced", "conservative", "aggressive"] as const;
export type ScenarioId = (typeof scenarioIds)[number];
const scenarioNames: Record<ScenarioId, string> = {
  safe: "Safe",
  balanced: "Balanced",
  conservative: "Conservative",
  aggressive: "Aggressive",
};

const levels = ["Low", "Medium", "High"] as const;
type Level = (typeof levels)[number];
const scoreEnums = {
  cost: levels,
  risk: levels,
  scheduleImpact: ["Improves", "Neutral", "Delays", "Compresses"],
  stakeholderImpact: ["Positive", "Mixed", "Negative"],
  confidence: levels,
  reversibility: ["Easy", "Moderate", "Hard"],
} as const;

export interface ScenarioScore {
  value: number;
  cost: Level;
  risk: Level;
  scheduleImpact: "Improves" | "Neutral" | "Delays" | "Compresses";
  stakeholderImpact: "Positive" | "Mixed" | "Negative";
  confidence: Level;
  reversibility: "Easy" | "Moderate" | "Hard";
}

export interface ScenarioOption {
  id: ScenarioId;
  name: string;
  summary: string;
  score: ScenarioScore;
  assumptions: Array<{ text: string; confidence: Level; validation: string }>;
  risks: Array<{ text: string; severity: Level; mitigation: string }>;
}

export interface ScenarioRecommendation {
  scenarioId: ScenarioId;
  scenarioName: string;
  reason: string;
  tradeoff: string;
  avoidWhen: string;
  confidence: Level;
}

export interface ScenarioResult {
  prompt: string;
  scenarios: ScenarioOption[];
  recommendation: ScenarioRecommendation;
  generatedAt: string;
}

export class ScenarioError extends Error {
  constructor(
    readonly kind: "parse" | "schema",
    message: string,
  ) {
    super(message);
  }
}

const schemaError = (message: string) => new ScenarioError("schema", message);
const text = (value: unknown) => (typeof value === "string" ? value.trim() : "");
const isOneOf = <T extends string>(allowed: readonly T[], value: unknown): value is T => allowed.includes(value as T);

// The first "{...}" whose braces balance outside string literals.
function firstBalancedObject(source: string): string | null {
  const start = source.indexOf("{");
  if (start < 0) return null;
  let depth = 0;
  let inString = false;
  for (let index = start; index < source.length; index += 1) {
    const char = source[index];
    if (inString) {
      if (char === "\\") index += 1;
      else if (char === '"') inString = false;
    } else if (char === '"') inString = true;
    else if (char === "{") depth += 1;
    else if (char === "}" && --depth === 0) return source.slice(start, index + 1);
  }
  return null;
}

export function parseScenarioJson(answer: string): Record<string, unknown> {
  const trimmed = answer.trim();
  const unthought = trimmed.replace(/<(think|thinking|reason|reasoning)\b[^>]*>[\s\S]*?<\/\1>/gi, " ");
  const unfenced = unthought.replace(/```(?:json)?/gi, "");
  for (const candidate of [trimmed, unthought, unfenced, firstBalancedObject(unfenced)]) {
    if (!candidate) continue;
    try {
      const parsed: unknown = JSON.parse(candidate);
      if (isPlainObject(parsed)) return parsed;
    } catch {
      // The next, looser candidate may parse.
    }
  }
  throw new ScenarioError("parse", "Scenario model response was not valid JSON.");
}

function readScenario(entry: unknown): ScenarioOption {
  if (!isPlainObject(entry)) throw schemaError("Scenario entry is malformed.");
  const id = text(entry.name).toLowerCase();
  if (!isOneOf(scenarioIds, id)) throw schemaError("Scenario names must be Safe, Balanced, Conservative, Aggressive.");
  const summary = text(entry.summary);
  if (!summary) throw schemaError(`Scenario ${id} is missing summary.`);
  const score = entry.score;
  if (!isPlainObject(score)) throw schemaError(`Scenario ${id} is missing score.`);
  if (typeof score.value !== "number" || !Number.isInteger(score.value) || score.value < 1 || score.value > 5) {
    throw schemaError(`Scenario ${id} value score must be 1-5.`);
  }
  for (const [field, allowed] of Object.entries(scoreEnums)) {
    if (!isOneOf(allowed as readonly string[], score[field]))
      throw schemaError(`Scenario ${id} score fields are invalid.`);
  }
  if (!Array.isArray(entry.assumptions) || !Array.isArray(entry.risks))
    throw schemaError(`Scenario ${id} assumptions/risks must be arrays.`);
  const assumptions = entry.assumptions.map((item: unknown) => {
    if (!isPlainObject(item)) throw schemaError(`Scenario ${id} assumption is malformed.`);
    if (!isOneOf(levels, item.confidence)) throw schemaError(`Scenario ${id} assumption confidence is invalid.`);
    return { text: text(item.text), confidence: item.confidence, validation: text(item.validation) };
  });
  const risks = entry.risks.map((item: unknown) => {
    if (!isPlainObject(item)) throw schemaError(`Scenario ${id} risk is malformed.`);
    if (!isOneOf(levels, item.severity)) throw schemaError(`Scenario ${id} risk severity is invalid.`);
    return { text: text(item.text), severity: item.severity, mitigation: text(item.mitigation) };
  });
  return { id, name: scenarioNames[id], summary, score: score as unknown as ScenarioScore, assumptions, risks };
}

export function validateScenarioResult(
  root: Record<string, unknown>,
  prompt: string,
  generatedAt: string,
): ScenarioResult {
  if (!Array.isArray(root.scenarios) || root.scenarios.length !== 4)
    throw schemaError("Scenario response must contain exactly 4 scenarios.");
  const read = root.scenarios.map(readScenario);
  const scenarios = scenarioIds.map((id) => {
    const found = read.find((scenario) => scenario.id === id);
    if (!found) throw schemaError(`Missing required scenario: ${id}.`);
    return found;
  });
  const recommendation = root.recommendation;
  if (!isPlainObject(recommendation)) throw schemaError("Recommendation section is missing.");
  const recommendedId = text(recommendation.scenarioName).toLowerCase();
  if (!isOneOf(scenarioIds, recommendedId))
    throw schemaError("Recommendation scenarioName must match one of the four scenarios.");
  if (!isOneOf(levels, recommendation.confidence)) throw schemaError("Recommendation confidence is invalid.");
  return {
    prompt,
    scenarios,
    generatedAt,
    recommendation: {
      scenarioId: recommendedId,
      scenarioName: scenarioNames[recommendedId],
      reason: text(recommendation.reason),
      tradeoff: text(recommendation.tradeoff),
      avoidWhen: text(recommendation.avoidWhen),
      confidence: recommendation.confidence,
    },
  };
}

export const readScenarioAnswer = (answer: string, prompt: string, generatedAt: string) =>
  validateScenarioResult(parseScenarioJson(answer), prompt, generatedAt);

export interface ScenarioContext {
  projectName: string;
  item: Pick<Task, "title" | "description" | "metadata">;
  change: string;
  provider: string;
  modelId: string;
  reasoningLevel: string;
}

export const itemTypeOf = (item: Pick<Task, "metadata">) => (item.metadata.workItemType === "risk" ? "risk" : "task");

function contextLines(context: ScenarioContext): string[] {
  const type = itemTypeOf(context.item);
  return [
    `Project: ${context.projectName}`,
    `Selected ${type}: ${context.item.title}`,
    `Selected ${type} description: ${context.item.description.trim() || "No description provided."}`,
    `What to do differently: ${context.change}`,
    `Model context: ${context.provider}/${context.modelId}, reasoning=${context.reasoningLevel}`,
  ];
}

const exampleShape = JSON.stringify({
  scenarios: [
    {
      name: "Safe",
      summary: "...",
      score: {
        value: 3,
        cost: "Low",
        risk: "Low",
        scheduleImpact: "Neutral",
        stakeholderImpact: "Positive",
        confidence: "Medium",
        reversibility: "Easy",
      },
      assumptions: [{ text: "...", confidence: "Medium", validation: "..." }],
      risks: [{ text: "...", severity: "Low", mitigation: "..." }],
    },
  ],
  recommendation: { scenarioName: "Balanced", reason: "...", tradeoff: "...", avoidWhen: "...", confidence: "Medium" },
});

export function scenarioPrompt(context: ScenarioContext): string {
  return [
    "You are Tavorin Scenario Mode. Return strict JSON only, no markdown fences or commentary.",
    "Generate exactly 4 options in this order: Safe, Balanced, Conservative, Aggressive.",
    "Each option must include: name, summary, score, assumptions, risks.",
    "Score fields: value(1-5), cost(Low/Medium/High), risk(Low/Medium/High), scheduleImpact(Improves/Neutral/Delays/Compresses), stakeholderImpact(Positive/Mixed/Negative), confidence(Low/Medium/High), reversibility(Easy/Moderate/Hard).",
    "Each assumption: text, confidence, validation.",
    "Each risk: text, severity, mitigation.",
    "Include recommendation object with: scenarioName, reason, tradeoff, avoidWhen, confidence.",
    "",
    ...contextLines(context),
    "",
    "Response JSON shape:",
    exampleShape,
  ].join("\n");
}

export function scenarioRepairPrompt(context: ScenarioContext, previous: string): string {
  return [
    "Your previous response failed JSON/schema validation.",
    "Return exactly ONE JSON object. No prose. No markdown fences. No reasoning tags.",
    "Use this exact shape and enums:",
    "- Root keys: scenarios, recommendation",
    "- scenarios must be exactly 4 entries in this order: Safe, Balanced, Conservative, Aggressive",
    "- Each scenario keys: name, summary, score, assumptions, risks",
    "- score keys and enums:",
    "  value: integer 1..5",
    "  cost: Low|Medium|High",
    "  risk: Low|Medium|High",
    "  scheduleImpact: Improves|Neutral|Delays|Compresses",
    "  stakeholderImpact: Positive|Mixed|Negative",
    "  confidence: Low|Medium|High",
    "  reversibility: Easy|Moderate|Hard",
    "- assumptions: array of {text, confidence, validation}",
    "- risks: array of {text, severity, mitigation} where severity is Low|Medium|High",
    "- recommendation keys: scenarioName, reason, tradeoff, avoidWhen, confidence",
    "- recommendation.scenarioName must be one of: Safe, Balanced, Conservative, Aggressive",
    "",
    ...contextLines(context),
    "",
    "Previous invalid output (for correction):",
    previous.trim(),
  ].join("\n");
}

// Asks once, and once more with the repair prompt when the first answer
// cannot be used; the second failure is final.
export async function generateScenarios(
  ask: (prompt: string) => Promise<string>,
  context: ScenarioContext,
  now: () => string = () => new Date().toISOString(),
): Promise<ScenarioResult> {
  const first = await ask(scenarioPrompt(context));
  try {
    return readScenarioAnswer(first, context.change, now());
  } catch (error) {
    if (!(error instanceof ScenarioError)) throw error;
    return readScenarioAnswer(await ask(scenarioRepairPrompt(context, first)), context.change, now());
  }
}

const scenarioPriority: Record<ScenarioId, TaskPriority> = {
  safe: "medium",
  balanced: "high",
  conservative: "medium",
  aggressive: "critical",
};
const scheduleShiftDays: Record<ScenarioScore["scheduleImpact"], number> = {
  Improves: -2,
  Compresses: -1,
  Delays: 2,
  Neutral: 0,
};

export function scenarioTaskUpdate(item: Pick<Task, "dueDate" | "description">, scenario: ScenarioOption) {
  const due = localDayOf(item.dueDate);
  const shifted = due
    ? localDateKey(
        new Date(due.getFullYear(), due.getMonth(), due.getDate() + scheduleShiftDays[scenario.score.scheduleImpact]),
      )
    : null;
  const block = [
    `Scenario Mode (${scenario.name}): ${scenario.summary}`,
    `Tradeoffs: value ${scenario.score.value}/5, cost ${scenario.score.cost}, risk ${scenario.score.risk}.`,
    "Recommended safeguards:",
    ...scenario.assumptions.slice(0, 2).map((assumption) => `- Validate: ${assumption.validation}`),
    ...scenario.risks.slice(0, 2).map((risk) => `- Risk: ${risk.text}. Mitigation: ${risk.mitigation}`),
  ].join("\n");
  const existing = item.description.trim();
  return {
    priority: scenarioPriority[scenario.id],
    dueDate: shifted,
    description: existing ? `${existing}\n\n${block}` : block,
  };
}

export function decisionNote(result: ScenarioResult, scenario: ScenarioOption) {
  const { recommendation } = result;
  return {
    title: `Scenario Decision: ${scenario.name}`,
    metadata: { source: "scenario_mode" },
    content: [
      `Decision tested: ${scenario.summary}`,
      "",
      `Recommended path: ${recommendation.scenarioName}`,
      `Why: ${recommendation.reason}`,
      `Tradeoff: ${recommendation.tradeoff}`,
      `Do not choose when: ${recommendation.avoidWhen}`,
      "",
      "Assumptions:",
      ...scenario.assumptions.map((item) => `- ${item.text} (${item.confidence}) | Validate: ${item.validation}`),
      "",
      "Risks:",
      ...scenario.risks.map((item) => `- ${item.text} (${item.severity}) | Mitigation: ${item.mitigation}`),
    ].join("\n"),
  };
}
