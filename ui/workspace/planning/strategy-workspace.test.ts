import { describe, expect, it } from "vitest";
import type { StrategyWorkspace } from "./planning-types";
import {
  buildStrategyContextText,
  emptyStrategyWorkspace,
  listStrategyEntries,
  readStrategyWorkspace,
  strategyHasContent,
  strategyIsComplete,
  strategySectionHasContent,
  strategySections,
  strategyToBrief,
  writeStrategyWorkspace,
} from "./strategy-workspace";

type Texts = {
  intent?: Record<string, string>;
  situation?: Record<string, string>;
  gapsNeeds?: Record<string, string>;
};
const brief = (texts: Texts): StrategyWorkspace => {
  const empty = emptyStrategyWorkspace();
  return {
    version: 1,
    intent: { ...empty.intent, ...texts.intent },
    situation: { ...empty.situation, ...texts.situation },
    gapsNeeds: { ...empty.gapsNeeds, ...texts.gapsNeeds },
  };
};

describe("reading the strategy brief", () => {
  it("has eighteen empty texts in three sections when empty", () => {
    const empty = emptyStrategyWorkspace();
    expect(empty.version).toBe(1);
    expect([empty.intent, empty.situation, empty.gapsNeeds].map((section) => Object.keys(section))).toEqual(
      strategySections.map((section) => section.fields.map((field) => field.key)),
    );
    expect(Object.values({ ...empty.intent, ...empty.situation, ...empty.gapsNeeds })).toEqual(Array(18).fill(""));
    expect(strategySections.map((section) => [section.title, section.eyebrow, section.cta])).toEqual([
      ["Intent", "Intent", "Save"],
      ["Situation", "Situation", "Save"],
      ["Gaps & Needs", "Gaps & Needs", "Save"],
    ]);
  });

  it.each([
    ["no brief", {}],
    ["a list", { strategyWorkspace: [1, 2] }],
    ["a number", { strategyWorkspace: 4 }],
    ["null", { strategyWorkspace: null }],
    ["a text", { strategyWorkspace: "{}" }],
  ])("reads metadata holding %s as the empty brief", (_, metadata) => {
    expect(readStrategyWorkspace(metadata)).toEqual(emptyStrategyWorkspace());
  });

  it("reads a list section as empty, a non-text field as blank, and drops unknown keys", () => {
    const read = readStrategyWorkspace({
      strategyWorkspace: {
        version: 7,
        intent: ["goals"],
        situation: { currentState: "Two stores", knownFacts: 12, extra: "x" },
        gapsNeeds: { risks: "Flour prices", openDecisions: null },
        notes: "dropped",
      },
    });
    expect(read).toEqual(brief({ situation: { currentState: "Two stores" }, gapsNeeds: { risks: "Flour prices" } }));
    expect(readStrategyWorkspace(null)).toEqual(emptyStrategyWorkspace());
  });

  it("writes the whole brief into a copy of the metadata and keeps the other keys", () => {
    const metadata = { actionItems: [{ id: "a" }], strategyWorkspace: { intent: { goals: "old", stray: "x" } } };
    const written = writeStrategyWorkspace(metadata, brief({ intent: { goals: "Grow" } }));
    expect(written).toEqual({ actionItems: [{ id: "a" }], strategyWorkspace: brief({ intent: { goals: "Grow" } }) });
    expect(metadata.strategyWorkspace.intent.goals).toBe("old");
    expect(readStrategyWorkspace(written)).toEqual(brief({ intent: { goals: "Grow" } }));
  });
});

describe("content of the brief", () => {
  it.each([
    ["nothing", {}, false, false],
    ["only blanks", { intent: { goals: "  \n" } }, false, false],
    ["Intent and Situation", { intent: { goals: "Grow" }, situation: { progress: "Pilot done" } }, true, false],
    [
      "all three sections",
      { intent: { goals: "Grow" }, situation: { progress: "Pilot" }, gapsNeeds: { blockers: "Cash" } },
      true,
      true,
    ],
  ])("a brief with %s has content %s and is complete %s", (_, texts, hasContent, complete) => {
    expect(strategyHasContent(brief(texts))).toBe(hasContent);
    expect(strategyIsComplete(brief(texts))).toBe(complete);
  });

  it("tells sections apart and treats a missing brief as empty", () => {
    const partial = brief({ gapsNeeds: { neededResources: "A designer" } });
    expect(strategySections.map((section) => strategySectionHasContent(partial, section.id))).toEqual([
      false,
      false,
      true,
    ]);
    expect(strategyHasContent(null)).toBe(false);
    expect(buildStrategyContextText(undefined)).toBe("");
  });

  it("builds the context text of a brief holding only its goals as four lines", () => {
    expect(buildStrategyContextText(brief({ intent: { goals: "  Open a third store  " } })).split("\n")).toEqual([
      "[STRATEGY CONTEXT]",
      "INTENT",
      "",
      "Goals: Open a third store",
    ]);
  });

  it("builds the context text section by section with the labelled non-blank fields", () => {
    const text = buildStrategyContextText(
      brief({
        intent: { goals: "Grow", purpose: "Jobs" },
        gapsNeeds: { risks: "Flour prices", blockers: " " },
      }),
    );
    expect(text).toBe(
      "[STRATEGY CONTEXT]\nINTENT\n\nGoals: Grow\nPurpose: Jobs\n\nGAPS & NEEDS\n\nRisks: Flour prices",
    );
    expect(
      listStrategyEntries(brief({ intent: { purpose: "Jobs", goals: "Grow" }, gapsNeeds: { risks: " Flour " } })),
    ).toEqual([
      { sectionId: "intent", sectionTitle: "Intent", label: "Goals", text: "Grow" },
      { sectionId: "intent", sectionTitle: "Intent", label: "Purpose", text: "Jobs" },
      { sectionId: "gapsNeeds", sectionTitle: "Gaps & Needs", label: "Risks", text: " Flour " },
    ]);
  });
});

describe("strategyToBrief", () => {
  const none = { who: "", what: "", where: "", when: "", why: "", how: "", misc: "" };

  it.each([
    ["an empty brief", {}, none],
    [
      "stakeholders and purpose",
      { intent: { stakeholders: " Owners ", purpose: "Keep the bakery open" } },
      { ...none, who: "Owners", why: "Keep the bakery open" },
    ],
    [
      "fields that share an answer",
      {
        intent: { goals: "Grow", desiredOutcome: "Three stores", constraints: "No debt" },
        situation: { currentState: "Two stores", knownFacts: "Margins 8%", assumptions: "Demand holds" },
        gapsNeeds: { blockers: "  ", neededResources: "A manager", missingInformation: "Rent levels" },
      },
      {
        ...none,
        what: "Grow\n\nThree stores\n\nTwo stores",
        how: "No debt\n\nA manager",
        misc: "Margins 8%\n\nDemand holds\n\nRent levels",
      },
    ],
  ])("answers the wizard's questions from %s", (_, texts, answers) => {
    expect(strategyToBrief(brief(texts))).toEqual(answers);
  });
});
