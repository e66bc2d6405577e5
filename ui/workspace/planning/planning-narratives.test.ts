// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import {
  builtinTemplateById,
  scqaTextFields,
  type FrameworkTemplate,
  type ScqaEntry,
  flattenSectionFields,
} from "../../data";
import type { ProjectFramework, StrategyWorkspace } from "./planning-types";
import { addFrameworkVersion, deleteFrameworkVersion } from "./framework-versions";
import {
  buildPlanningNarratives,
  listFrameworkVersionOptions,
  pickNarrativeVersion,
  renderFrameworkNarrative,
} from "./planning-narratives";
import { emptyStrategyWorkspace } from "./strategy-workspace";

const template = (id: string): FrameworkTemplate => ({
  ...builtinTemplateById(id)!,
  isBuiltin: true,
  createdAt: "",
  updatedAt: "",
});

// A framework of the template with the given texts; every section last changed
// at `updatedAt`.
function framework(
  id: string,
  templateValue: FrameworkTemplate,
  texts: Record<string, string>,
  updatedAt: string,
  title = "",
): ProjectFramework {
  return {
    instance: {
      id,
      templateId: templateValue.id,
      projectId: "project-bakery",
      noteId: null,
      title,
      createdAt: "2026-01-01T00:00:00.000Z",
      updatedAt: "2026-01-01T00:00:00.000Z",
    },
    template: templateValue,
    sections: flattenSectionFields(templateValue.schema.sections).map((field, index) => ({
      id: `${id}-section-${index}`,
      instanceId: id,
      sectionKey: field.key,
      content: texts[field.key] ?? "",
      sortOrder: index,
      metadata: {},
      createdAt: "2026-01-01T00:00:00.000Z",
      updatedAt,
    })),
  };
}

function scqaEntry(
  id: string,
  frameworkInstanceId: string,
  texts: Partial<Record<string, string>>,
  updatedAt: string,
): ScqaEntry {
  const entry = {
    id,
    projectId: "project-bakery",
    frameworkInstanceId,
    createdAt: "2026-01-01T00:00:00.000Z",
    updatedAt,
  } as ScqaEntry;
  for (const field of scqaTextFields) entry[field] = texts[field] ?? "";
  return entry;
}

const strategy: StrategyWorkspace = {
  ...emptyStrategyWorkspace(),
  intent: { ...emptyStrategyWorkspace().intent, goals: "Open a third store" },
};
const strategyText = "[STRATEGY CONTEXT]\nINTENT\n\nGoals: Open a third store";

// The bakery project: one SCQA, one OPORD with only its mission, one SWOT.
const scqa = framework("framework-scqa", template("template-scqa"), {}, "2026-01-01T00:00:00.000Z", "Expansion");
const opord = framework(
  "framework-opord",
  template("template-opord"),
  { "mission.statement": "  Open the Elm Street store by 1 May.  " },
  "2026-03-01T00:00:00.000Z",
);
const swot = framework(
  "framework-swot",
  template("template-swot"),
  {
    "strengths.advantages": "Loyal regulars",
    "strengths.notes": "",
    "threats.risks": "Flour prices",
    "threats.signals": "Supplier letters",
  },
  "2026-02-01T00:00:00.000Z",
  "Market",
);
const entry = scqaEntry(
  "scqa-1",
  scqa.instance.id,
  {
    context: "Two stores in town.",
    problems: "Rent is rising.",
    coreQuestion: "Where should the third store go?",
    recommendation: "Elm Street.",
    situationNotes: "not in the narrative",
  },
  "2026-04-01T00:00:00.000Z",
);

afterEach(() => localStorage.clear());

describe("buildPlanningNarratives for the bakery project", () => {
  it("builds one narrative per framework with text, newest first, each led by the strategy context", () => {
    const narratives = buildPlanningNarratives({
      scqaEntries: [entry],
      frameworks: [scqa, opord, swot],
      strategyContext: strategy,
    });
    expect(
      narratives.map((narrative) => [
        narrative.id,
        narrative.frameworkId,
        narrative.title,
        narrative.summary,
        narrative.updatedAt,
      ]),
    ).toEqual([
      ["scqa-1", "framework-scqa", "Expansion (SCQA Framework)", "Elm Street.", "2026-04-01T00:00:00.000Z"],
      [
        "framework-opord",
        "framework-opord",
        "OPORD (Operations Order)",
        "Open the Elm Street store by 1 May.",
        "2026-03-01T00:00:00.000Z",
      ],
      ["framework-swot", "framework-swot", "Market (SWOT Analysis)", "Loyal regulars", "2026-02-01T00:00:00.000Z"],
    ]);
    expect(narratives[1]?.narrative).toBe(
      `${strategyText}\n\n[MISSION]\nMission statement\nOpen the Elm Street store by 1 May.`,
    );
    expect(narratives[2]?.narrative).toBe(
      [
        strategyText,
        "",
        "[STRENGTHS]",
        "Core Advantages",
        "Loyal regulars",
        "",
        "[THREATS]",
        "External Risks",
        "Flour prices",
        "",
        "Early Warning Signals",
        "Supplier letters",
      ].join("\n"),
    );
    expect(narratives[0]?.narrative).toBe(
      [
        strategyText,
        "",
        "[SITUATION]",
        "Two stores in town.",
        "",
        "[COMPLICATION]",
        "Rent is rising.",
        "",
        "[QUESTION]",
        "Where should the third store go?",
        "",
        "[ANSWER]",
        "Elm Street.",
      ].join("\n"),
    );
    expect(
      narratives.every((narrative) => narrative.versionId === undefined && narrative.versionLabel === undefined),
    ).toBe(true);
  });

  it("leaves out the strategy context when the brief has none", () => {
    const [narrative] = buildPlanningNarratives({ frameworks: [opord], strategyContext: emptyStrategyWorkspace() });
    expect(narrative?.narrative).toBe("[MISSION]\nMission statement\nOpen the Elm Street store by 1 May.");
    expect(buildPlanningNarratives({ frameworks: [opord] })[0]?.narrative).toBe(narrative?.narrative);
  });

  it("gives no narrative for an SCQA entry holding only notes, nor for frameworks without text", () => {
    const notesOnly = scqaEntry(
      "scqa-2",
      scqa.instance.id,
      { situationNotes: "n", answerNotes: "n" },
      "2026-04-01T00:00:00.000Z",
    );
    const blank = framework(
      "framework-blank",
      template("template-swot"),
      { "strengths.advantages": "   " },
      "2026-05-01T00:00:00.000Z",
    );
    expect(buildPlanningNarratives({ scqaEntries: [notesOnly], frameworks: [scqa, blank] })).toEqual([]);
    expect(buildPlanningNarratives({})).toEqual([]);
    expect(buildPlanningNarratives({ scqaEntries: null, frameworks: null })).toEqual([]);
  });

  it("skips an SCQA entry whose framework is missing or of another template", () => {
    const stray = scqaEntry("scqa-3", "framework-gone", { context: "x" }, "2026-04-01T00:00:00.000Z");
    const onSwot = scqaEntry("scqa-4", swot.instance.id, { context: "x" }, "2026-04-01T00:00:00.000Z");
    expect(
      buildPlanningNarratives({ scqaEntries: [stray, onSwot], frameworks: [swot] }).map((narrative) => narrative.id),
    ).toEqual(["framework-swot"]);
  });

  it("takes the SCQA summary from the first filled of executive summary, recommendation, question, state and context", () => {
    const summaryOf = (texts: Record<string, string>) =>
      buildPlanningNarratives({ scqaEntries: [scqaEntry("s", scqa.instance.id, texts, "x")], frameworks: [scqa] })[0]
        ?.summary;
    expect(summaryOf({ context: "C", currentState: "S", executiveSummary: "  E  " })).toBe("E");
    expect(summaryOf({ context: "C", currentState: " S " })).toBe("S");
    expect(summaryOf({ rationale: "only a rationale" })).toBe("");
  });

  it("dates a framework narrative by its latest section or instance change", () => {
    const touched = {
      ...swot,
      sections: swot.sections.map((section, index) =>
        index === 5 ? { ...section, updatedAt: "2026-06-01T00:00:00.000Z" } : section,
      ),
    };
    expect(buildPlanningNarratives({ frameworks: [touched] })[0]?.updatedAt).toBe("2026-06-01T00:00:00.000Z");
  });

  it("renders a custom template's top-level fields under bracketed capital labels", () => {
    const custom = framework(
      "framework-custom",
      {
        id: "template-retro",
        name: "Retro",
        description: "",
        isBuiltin: false,
        createdAt: "",
        updatedAt: "",
        schema: {
          allowCustomSections: false,
          sections: [
            { key: "went_well", label: "Went well", hint: "", required: false },
            { key: "to_change", label: "To change", hint: "", required: false },
          ],
        },
      },
      { went_well: "Deliveries", to_change: "Opening hours" },
      "2026-01-02T00:00:00.000Z",
    );
    expect(renderFrameworkNarrative(custom)).toBe("[WENT WELL]\nDeliveries\n\n[TO CHANGE]\nOpening hours");
    expect(renderFrameworkNarrative(custom, { went_well: "" })).toBe("[TO CHANGE]\nOpening hours");
    expect(pickNarrativeVersion(custom, { defaultMode: "latest" })).toBeNull();
  });
});

describe("narratives from saved versions", () => {
  const saveSwot = (id: string, drafts: Record<string, string>, at: string) =>
    addFrameworkVersion("swot", swot.instance.id, {
      draftsByKey: drafts,
      label: id,
      source: "manual",
      id,
      createdAt: at,
      updatedAt: at,
    });

  it('uses the newest version with "latest" and the stored texts without a preference', () => {
    saveSwot("v1", { "strengths.advantages": "Old advantage" }, "2026-07-01T00:00:00.000Z");
    saveSwot("v2", { "strengths.advantages": "Fresh bread daily" }, "2026-08-01T00:00:00.000Z");
    const [latest] = buildPlanningNarratives({ frameworks: [swot], versionPreference: { defaultMode: "latest" } });
    expect(latest).toMatchObject({
      versionId: "v2",
      versionLabel: "v2",
      updatedAt: "2026-08-01T00:00:00.000Z",
      summary: "Fresh bread daily",
    });
    expect(latest?.narrative).toContain("Core Advantages\nFresh bread daily");
    expect(latest?.narrative).toContain("External Risks\nFlour prices");
    const [stored] = buildPlanningNarratives({ frameworks: [swot] });
    expect(stored).toMatchObject({ summary: "Loyal regulars", updatedAt: "2026-02-01T00:00:00.000Z" });
    expect(stored).not.toHaveProperty("versionId");
  });

  it('uses the chosen version, and on a deleted choice the newest (with "latest") or the stored texts', () => {
    saveSwot("v1", { "strengths.advantages": "Old advantage" }, "2026-07-01T00:00:00.000Z");
    saveSwot("v2", { "strengths.advantages": "Fresh bread daily" }, "2026-08-01T00:00:00.000Z");
    const choose = (id: string, defaultMode?: "latest") =>
      pickNarrativeVersion(swot, { defaultMode, selectedVersionIdsByFrameworkId: { [swot.instance.id]: id } })?.id ??
      null;
    expect(choose("v1")).toBe("v1");
    expect(choose("v1", "latest")).toBe("v1");
    deleteFrameworkVersion("swot", swot.instance.id, "v1");
    expect(choose("v1", "latest")).toBe("v2");
    expect(choose("v1")).toBeNull();
  });

  it("lets a blank draft hide the stored text in the summary", () => {
    saveSwot("v1", { "strengths.advantages": "" }, "2026-07-01T00:00:00.000Z");
    const [narrative] = buildPlanningNarratives({ frameworks: [swot], versionPreference: { defaultMode: "latest" } });
    expect(narrative?.summary).toBe("Flour prices");
    expect(narrative?.narrative).not.toContain("Loyal regulars");
  });

  it("overrides the SCQA entry's texts with the picked version's drafts", () => {
    addFrameworkVersion("scqa", scqa.instance.id, {
      draftsByKey: { executiveSummary: "Go to Elm Street.", context: "" },
      label: "Version 1",
      source: "generate",
      id: "q1",
      createdAt: "2026-09-01T00:00:00.000Z",
      updatedAt: "2026-09-02T00:00:00.000Z",
    });
    const [narrative] = buildPlanningNarratives({
      scqaEntries: [entry],
      frameworks: [scqa],
      versionPreference: { defaultMode: "latest" },
    });
    expect(narrative).toMatchObject({
      id: "scqa-1",
      summary: "Go to Elm Street.",
      updatedAt: "2026-09-02T00:00:00.000Z",
      versionId: "q1",
    });
    expect(narrative?.narrative.startsWith("[SITUATION]\nAdd context, current state, and stakeholders")).toBe(true);
  });

  it("lists the version choices of the frameworks that have versions, newest first", () => {
    saveSwot("v1", {}, "2026-07-01T00:00:00.000Z");
    saveSwot("v2", {}, "2026-08-01T00:00:00.000Z");
    expect(listFrameworkVersionOptions([scqa, opord, swot])).toEqual([
      {
        frameworkId: "framework-swot",
        templateId: "template-swot",
        title: "Market (SWOT Analysis)",
        options: [
          { id: "v2", label: "v2", updatedAt: "2026-08-01T00:00:00.000Z" },
          { id: "v1", label: "v1", updatedAt: "2026-07-01T00:00:00.000Z" },
        ],
      },
    ]);
  });
});
