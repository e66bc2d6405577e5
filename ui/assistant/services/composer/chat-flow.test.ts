import { describe, expect, it } from "vitest";
import { chatFlowLanes, type ChatFlowInput } from "./chat-flow";

const base: ChatFlowInput = {
  draft: "",
  attachments: [],
  model: null,
  reasoningLevel: "medium",
  webSearch: false,
  project: null,
  detail: "medium",
  format: "hybrid",
};
const cards = (input: Partial<ChatFlowInput>) =>
  chatFlowLanes({ ...base, ...input }).flatMap((lane) =>
    lane.cards.map((card) => [lane.title, card.title, card.text, ...card.bullets].join(" | ")),
  );

describe("the chat flow of an empty thread", () => {
  it("asks for a prompt and a model until there are some", () => {
    expect(cards({})).toEqual([
      "Input | Prompt | Type your request.",
      "Processing | Model | Choose a model to run the prompt.",
      "Output | Response | Reply to the query. | Detail: Medium | Format: Hybrid",
    ]);
  });

  it.each([
    [
      { draft: `  ${"word ".repeat(30)}` },
      "Input | Prompt | word word word word word word word word word word word word word word...",
    ],
    [{ attachments: [{ name: "plan.pdf" }] }, "Input | File | plan.pdf"],
    [{ attachments: [{ name: "" }] }, "Input | File | 1 file attached"],
    [{ attachments: [{ name: "a" }, { name: "b" }] }, "Input | Files | 2 files attached"],
    [
      { model: { label: "qwen3:8b", reasoningSupported: true }, webSearch: true },
      "Processing | Model | qwen3:8b | Reasoning: Medium | Web Search enabled",
    ],
    [{ model: { label: "Sonar", reasoningSupported: false } }, "Processing | Model | Sonar"],
    [
      { format: "tables-lists", detail: "low" },
      "Output | Response | Reply to the query. | Detail: Low | Format: Tables & Lists",
    ],
  ] as [Partial<ChatFlowInput>, string][])("shows %j", (input, card) => {
    expect(cards(input)).toContain(card);
  });

  it("lists what the attached project brings, one bullet per source", () => {
    const project = {
      name: "Harbor",
      loading: false,
      narratives: 1,
      knowledgeItems: 3,
      artifacts: 0,
      modes: { planning: "smart", knowledge: "full", artifacts: "smart", insights: "smart" },
    } as const;
    expect(cards({ project })[2]).toBe(
      "Processing | Harbor | Project added for context. | Using 1 strategy narrative | Considering 3 items in KB | Reviewing 0 project artifacts | Insights added to context",
    );
    const off = {
      ...project,
      loading: true,
      narratives: 0,
      modes: { planning: "off", knowledge: "off", artifacts: "off", insights: "off" },
    } as const;
    expect(cards({ project: off })[2]).toBe(
      "Processing | Harbor | Loading project context... | Strategy narratives excluded | Knowledge base excluded | Artifacts excluded | Insights excluded",
    );
    expect(cards({ project: { ...project, narratives: 0 } })[2]).toContain("| Strategy on — no narratives yet |");
  });
});
