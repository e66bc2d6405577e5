// The "Chat Flow" an empty thread shows: what goes in, what processes it and
// what comes out, read from the composer as it stands.
import type { AssistantAttachment } from "../../../ai";
import type { OutputFormat, ReasoningLevel, VerbosityLevel } from "../../../data";
import { cutText } from "../text-cut";
import { sourceLabels, type SourceModes } from "../context/context-types";
import { choiceLabel, detailChoices, outputFormatChoices, reasoningChoices } from "./composer-choices";

export interface ChatFlowCard {
  title: string;
  text: string;
  bullets: string[];
}

export interface ChatFlowLane {
  title: "Input" | "Processing" | "Output";
  cards: ChatFlowCard[];
}

export interface ChatFlowProject {
  name: string;
  loading: boolean;
  modes: SourceModes;
  narratives: number;
  knowledgeItems: number;
  artifacts: number;
}

export interface ChatFlowInput {
  draft: string;
  attachments: readonly Pick<AssistantAttachment, "name">[];
  model: { label: string; reasoningSupported: boolean } | null;
  reasoningLevel: ReasoningLevel;
  webSearch: boolean;
  project: ChatFlowProject | null;
  detail: VerbosityLevel;
  format: OutputFormat;
}

const plural = (count: number, one: string, many: string) => `${count} ${count === 1 ? one : many}`;

function filesCard(attachments: ChatFlowInput["attachments"]): ChatFlowCard | null {
  if (attachments.length === 0) return null;
  const text =
    attachments.length === 1
      ? (attachments[0]?.name ?? "").trim() || "1 file attached"
      : `${attachments.length} files attached`;
  return { title: attachments.length === 1 ? "File" : "Files", text: cutText(text, 48), bullets: [] };
}

function projectCard(project: ChatFlowProject): ChatFlowCard {
  const { modes } = project;
  const strategy =
    modes.planning === "off"
      ? "Strategy narratives excluded"
      : project.narratives > 0
        ? `Using ${plural(project.narratives, "strategy narrative", "strategy narratives")}`
        : `${sourceLabels.planning} on — no narratives yet`;
  return {
    title: project.name,
    text: project.loading ? "Loading project context..." : "Project added for context.",
    bullets: [
      strategy,
      modes.knowledge === "off"
        ? "Knowledge base excluded"
        : `Considering ${plural(project.knowledgeItems, "item", "items")} in KB`,
      modes.artifacts === "off"
        ? "Artifacts excluded"
        : `Reviewing ${plural(project.artifacts, "project artifact", "project artifacts")}`,
      `${sourceLabels.insights} ${modes.insights === "off" ? "excluded" : "added to context"}`,
    ],
  };
}

export function chatFlowLanes(input: ChatFlowInput): ChatFlowLane[] {
  const files = filesCard(input.attachments);
  const modelBullets = [
    ...(input.model?.reasoningSupported ? [`Reasoning: ${choiceLabel(reasoningChoices, input.reasoningLevel)}`] : []),
    ...(input.webSearch ? ["Web Search enabled"] : []),
  ];
  return [
    {
      title: "Input",
      cards: [
        { title: "Prompt", text: input.draft.trim() ? cutText(input.draft, 72) : "Type your request.", bullets: [] },
        ...(files ? [files] : []),
      ],
    },
    {
      title: "Processing",
      cards: [
        {
          title: "Model",
          text: input.model ? cutText(input.model.label, 40) : "Choose a model to run the prompt.",
          bullets: modelBullets,
        },
        ...(input.project ? [projectCard(input.project)] : []),
      ],
    },
    {
      title: "Output",
      cards: [
        {
          title: "Response",
          text: "Reply to the query.",
          bullets: [
            `Detail: ${choiceLabel(detailChoices, input.detail)}`,
            `Format: ${choiceLabel(outputFormatChoices, input.format)}`,
          ],
        },
      ],
    },
  ];
}
