// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  builtinTemplateById,
  opordTemplateSchema,
  scqaTextFields,
  type FrameworkSectionDefinition,
  findSectionPath,
  flattenSectionFields,
  isGroupSection,
  sectionPathLabel,
  scqaSectionGroups,
} from "../../data";
import type { ProjectFramework } from "./planning-types";
import { frameworkDisplayName, normalizeFrameworkTitle } from "./framework-names";
import {
  frameworkOrderStorageKey,
  orderFrameworks,
  readFrameworkOrder,
  reconcileFrameworkOrder,
  writeFrameworkOrder,
} from "./framework-order";
import { buildScqaNarrativeText } from "./scqa-narrative";
import { swotQuadrants } from "./swot-quadrants";

// [key, label, input, structured, required, prominence], in field order.
const opordFields: [string, string, string, boolean, boolean, string | null][] = [
  ["header.references", "References", "list", true, false, "high"],
  ["header.time_zone", "Time Zone Used Throughout the OPLAN/OPORD", "short-text", true, true, "high"],
  ["header.task_organization", "Task Organization", "list", true, false, "high"],
  ["situation.area_of_interest", "Area of Interest", "textarea", false, false, null],
  ["situation.area_of_operations.terrain", "Terrain", "textarea", false, false, null],
  ["situation.area_of_operations.weather", "Weather", "textarea", false, false, null],
  ["situation.enemy_forces", "Enemy Forces", "list", true, false, null],
  [
    "situation.friendly_forces.higher_hq.two_levels_up_mission",
    "Two levels up: Mission",
    "textarea",
    false,
    false,
    null,
  ],
  [
    "situation.friendly_forces.higher_hq.two_levels_up_intent",
    "Two levels up: Commander's Intent",
    "textarea",
    false,
    false,
    null,
  ],
  ["situation.friendly_forces.higher_hq.higher_hq_mission", "Higher HQ: Mission", "textarea", false, false, null],
  [
    "situation.friendly_forces.higher_hq.higher_hq_intent",
    "Higher HQ: Commander's Intent",
    "textarea",
    false,
    false,
    null,
  ],
  ["situation.friendly_forces.adjacent_units", "Missions of Adjacent Units", "list", true, false, null],
  [
    "situation.interagency_ingo_ngo",
    "Interagency / Intergovernmental / Nongovernmental Organizations",
    "list",
    true,
    false,
    null,
  ],
  ["situation.civil_considerations", "Civil Considerations", "textarea", false, false, null],
  ["situation.attachments_detachments.attachments", "Attachments", "list", true, false, null],
  ["situation.attachments_detachments.detachments", "Detachments", "list", true, false, null],
  ["situation.assumptions", "Assumptions", "list", true, false, null],
  ["mission.statement", "Mission statement", "textarea", false, true, "hero"],
  ["execution.commanders_intent.purpose", "Purpose", "textarea", false, true, "hero"],
  ["execution.commanders_intent.key_tasks", "Key Tasks", "list", true, true, "hero"],
  ["execution.commanders_intent.end_state", "End State", "textarea", false, true, "hero"],
  ["execution.concept_of_operations", "Concept of Operations", "textarea", false, false, "high"],
  [
    "execution.scheme_of_movement_and_maneuver.mobility_countermobility",
    "Mobility/Countermobility",
    "textarea",
    false,
    false,
    null,
  ],
  [
    "execution.scheme_of_movement_and_maneuver.battlefield_obscuration",
    "Battlefield Obscuration",
    "textarea",
    false,
    false,
    null,
  ],
  [
    "execution.scheme_of_movement_and_maneuver.information_collection",
    "Information Collection",
    "list",
    true,
    false,
    null,
  ],
  ["execution.scheme_of_intelligence", "Scheme of Intelligence", "textarea", false, false, null],
  ["execution.scheme_of_protection", "Scheme of Protection", "textarea", false, false, null],
  ["execution.stability_tasks", "Stability Tasks", "textarea", false, false, null],
  ["execution.assessment", "Assessment", "textarea", false, false, null],
  ["execution.tasks_to_subordinate_units", "Tasks to Subordinate Units", "list", true, false, null],
  [
    "execution.coordinating_instructions.effective_time_condition",
    "Effective time/condition",
    "short-text",
    true,
    false,
    null,
  ],
  [
    "execution.coordinating_instructions.ccirs",
    "Commander's Critical Information Requirements (CCIRs)",
    "list",
    true,
    false,
    null,
  ],
  [
    "execution.coordinating_instructions.eefis",
    "Essential Elements of Friendly Information (EEFIs)",
    "list",
    true,
    false,
    null,
  ],
  [
    "execution.coordinating_instructions.ffirs",
    "Friendly Force Information Requirements (FFIRs)",
    "list",
    true,
    false,
    null,
  ],
  ["execution.coordinating_instructions.pirs", "Priority Intelligence Requirements (PIRs)", "list", true, false, null],
  ["execution.coordinating_instructions.rules_of_engagement", "Rules of Engagement", "list", true, false, null],
  [
    "execution.coordinating_instructions.risk_reduction_control_measures",
    "Risk Reduction Control Measures",
    "list",
    true,
    false,
    null,
  ],
  [
    "execution.coordinating_instructions.personnel_recovery_coordination_measures",
    "Personnel Recovery Coordination Measures",
    "textarea",
    false,
    false,
    null,
  ],
  [
    "execution.coordinating_instructions.environmental_considerations",
    "Environmental Considerations",
    "textarea",
    false,
    false,
    null,
  ],
  [
    "execution.coordinating_instructions.soldier_and_leader_engagement",
    "Leader Engagement",
    "textarea",
    false,
    false,
    null,
  ],
  ["execution.coordinating_instructions.other", "Other Coordinating Instructions", "textarea", false, false, null],
  ["sustainment.logistics", "Logistics", "textarea", false, false, "high"],
  ["sustainment.personnel", "Personnel", "textarea", false, false, null],
  ["sustainment.health_service_support", "Health Service Support", "textarea", false, false, null],
  [
    "command_signal.command.location_of_commander_and_key_leaders",
    "Location of Commander and Key Leaders",
    "list",
    true,
    false,
    null,
  ],
  ["command_signal.command.succession_of_command", "Succession of Command", "short-text", true, false, null],
  ["command_signal.command.liaison_requirements", "Liaison Requirements", "textarea", false, false, null],
  ["command_signal.control.command_posts", "Command Posts", "textarea", false, false, null],
  ["command_signal.control.reports", "Reports", "list", true, false, null],
  ["command_signal.signal.pace_plan", "PACE Plan", "textarea", false, false, "high"],
  ["command_signal.signal.triggers_for_switching_pace", "Triggers for Switching PACE", "list", true, false, "high"],
  ["command_signal.signal.communication_windows", "Communication Windows", "list", true, false, "high"],
  ["command_signal.signal.reporting_procedures", "Reporting Procedures", "textarea", false, false, "high"],
];

const opord = opordTemplateSchema.sections;

describe("the OPORD template's fields", () => {
  const fields = flattenSectionFields(opord);

  it("flattens to the 53 fields in document order with their inputs, badges and emphasis", () => {
    expect(
      fields.map((field) => [
        field.key,
        field.label,
        field.input ?? "textarea",
        field.structured === true,
        field.required,
        field.prominence ?? null,
      ]),
    ).toEqual(opordFields);
  });

  it("gives every field a hint and an example placeholder, and numbers the paragraphs after the header", () => {
    for (const field of fields) {
      expect(field.hint, field.key).not.toBe("");
      expect(field.placeholder, field.key).toMatch(/^Example: /);
    }
    expect(opord.map((group) => [group.key, isGroupSection(group)])).toEqual([
      ["header", true],
      ["situation", true],
      ["mission", true],
      ["execution", true],
      ["sustainment", true],
      ["command_signal", true],
    ]);
    expect(opord[2]?.hint).toBe("State the mission clearly and unambiguously.");
  });

  it.each([
    ["execution.commanders_intent.purpose", "Execution / Commander's Intent / Purpose"],
    ["header", "Header Fields (Optional)"],
    [
      "situation.friendly_forces.higher_hq.higher_hq_intent",
      "Situation / Friendly Forces / Higher HQ Mission and Intent / Higher HQ: Commander's Intent",
    ],
    ["execution.nope", ""],
    ["", ""],
  ])("labels the path of %j as %j", (key, label) => {
    expect(sectionPathLabel(opord, key)).toBe(label);
  });

  it("finds the path of a key from the top down, or null", () => {
    expect(findSectionPath(opord, "mission.statement")?.map((definition) => definition.key)).toEqual([
      "mission",
      "mission.statement",
    ]);
    expect(findSectionPath(opord, "mission.none")).toBeNull();
  });

  it("flattens the other built-ins and a custom tree depth first", () => {
    expect(
      flattenSectionFields(builtinTemplateById("template-scqa")!.schema.sections).map((field) => field.key),
    ).toEqual(["situation", "complication", "question", "answer"]);
    expect(flattenSectionFields(builtinTemplateById("template-swot")!.schema.sections)).toHaveLength(16);
    const field = (key: string): FrameworkSectionDefinition => ({ key, label: key, hint: "", required: false });
    const group = (key: string, children: FrameworkSectionDefinition[]): FrameworkSectionDefinition => ({
      ...field(key),
      type: "group",
      children,
    });
    expect(
      flattenSectionFields([
        group("a", [field("a.1"), group("a.b", [field("a.b.1")]), field("a.2")]),
        field("c"),
        group("empty", []),
      ]).map((definition) => definition.key),
    ).toEqual(["a.1", "a.b.1", "a.2", "c"]);
  });
});

describe("the SWOT quadrants and the SCQA groups", () => {
  it("reads the quadrants off the SWOT schema, the last two fields of each advanced", () => {
    expect(
      swotQuadrants.map((quadrant) => [quadrant.key, quadrant.label, quadrant.fields.map((field) => field.advanced)]),
    ).toEqual(
      ["strengths", "weaknesses", "opportunities", "threats"].map((key) => [
        key,
        key[0]!.toUpperCase() + key.slice(1),
        [false, false, true, true],
      ]),
    );
    expect(swotQuadrants[3]?.fields[1]).toEqual({
      key: "threats.pressure",
      label: "Competitive Pressure",
      placeholder: "Where are competitors or substitutes creating pressure?",
      helper: "Describe the rivals, substitutes, or alternatives that threaten differentiation.",
      advanced: false,
    });
  });

  it("covers every SCQA entry text but the executive summary exactly once", () => {
    const keys = scqaSectionGroups.flatMap((group) => [...group.fields.map((field) => field.key), group.notesField]);
    expect([...keys, "executiveSummary"].sort()).toEqual([...scqaTextFields].sort());
    expect(scqaSectionGroups.map((group) => group.fields.length)).toEqual([7, 5, 4, 5]);
  });
});

describe("framework names", () => {
  const swot = (title: string) => ({ instance: { title }, template: { name: "SWOT Analysis" } }) as ProjectFramework;

  it.each([
    ["Launch plan", "Launch plan (SWOT Analysis)"],
    ["  Launch plan  ", "Launch plan (SWOT Analysis)"],
    ["  SWOT Analysis ", "SWOT Analysis"],
    ["", "SWOT Analysis"],
    ["   ", "SWOT Analysis"],
  ])("shows a framework titled %j as %j", (title, shown) => {
    expect(frameworkDisplayName(swot(title))).toBe(shown);
  });

  it("names a template and custom name pair the same way", () => {
    expect(frameworkDisplayName({ templateName: "OPORD (Operations Order)", customName: "Q3" })).toBe(
      "Q3 (OPORD (Operations Order))",
    );
    expect(frameworkDisplayName({ templateName: "SCQA Framework", customName: null })).toBe("SCQA Framework");
  });

  it.each([
    ["x".repeat(50), "x".repeat(50)],
    [`  ${"x".repeat(50)}  `, "x".repeat(50)],
    [undefined, ""],
    ["\u{1F680}".repeat(25), "\u{1F680}".repeat(25)],
  ])("accepts the custom name %j", (name, stored) => {
    expect(normalizeFrameworkTitle(name)).toBe(stored);
  });

  it.each([["x".repeat(51)], ["\u{1F680}".repeat(25) + "x"]])("refuses the custom name %j", (name) => {
    expect(() => normalizeFrameworkTitle(name)).toThrow("Custom framework names must be 50 characters or fewer.");
  });
});

describe("framework order", () => {
  const frameworks = (...ids: string[]) => ids.map((id) => ({ instance: { id } }) as ProjectFramework);
  afterEach(() => localStorage.clear());

  it.each([
    [
      ["b", "x", "b", "a"],
      ["a", "b", "c"],
      ["b", "a", "c"],
    ],
    [[], ["a", "b"], ["a", "b"]],
    [
      ["c", "b", "a"],
      ["a", "b", "c"],
      ["c", "b", "a"],
    ],
    [["gone"], [], []],
  ])("reconciles saved %j with frameworks %j as %j", (saved, present, shown) => {
    expect(reconcileFrameworkOrder(saved, frameworks(...present))).toEqual(shown);
    expect(orderFrameworks(frameworks(...present), saved).map((framework) => framework.instance.id)).toEqual(shown);
  });

  it("keeps one list per project", () => {
    writeFrameworkOrder("project-a", ["f2", "f1"]);
    writeFrameworkOrder("project-b", ["f3"]);
    expect(readFrameworkOrder("project-a")).toEqual(["f2", "f1"]);
    expect(readFrameworkOrder("project-c")).toEqual([]);
    expect(JSON.parse(localStorage.getItem(frameworkOrderStorageKey)!)).toEqual({
      "project-a": ["f2", "f1"],
      "project-b": ["f3"],
    });
  });

  it.each([["{not json"], ["[1,2]"], ['{"project-a":"f1"}'], ['{"project-a":null}']])(
    "reads the damaged store %j as no saved order",
    (stored) => {
      localStorage.setItem(frameworkOrderStorageKey, stored);
      expect(readFrameworkOrder("project-a")).toEqual([]);
    },
  );

  it("skips entries that are no ids", () => {
    localStorage.setItem(frameworkOrderStorageKey, '{"project-a":["f1",2,null,"f2"]}');
    expect(readFrameworkOrder("project-a")).toEqual(["f1", "f2"]);
  });

  it("changes nothing and raises nothing when storage refuses the write", () => {
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(() => writeFrameworkOrder("project-a", ["f1"])).not.toThrow();
    setItem.mockRestore();
    expect(readFrameworkOrder("project-a")).toEqual([]);
  });
});

describe("buildScqaNarrativeText", () => {
  it("writes the four headings over their fallback sentences for an empty entry", () => {
    expect(buildScqaNarrativeText({})).toBe(
      [
        "[SITUATION]",
        "Add context, current state, and stakeholders to build the opening narrative.",
        "",
        "[COMPLICATION]",
        "Document the problems, risks, and unknowns shaping the decision.",
        "",
        "[QUESTION]",
        "Define the core decision and what success looks like.",
        "",
        "[ANSWER]",
        "State the recommendation and the actions that follow.",
      ].join("\n"),
    );
  });

  it("labels the supporting texts, breaking the line before a list and leaving out what the narrative omits", () => {
    const text = buildScqaNarrativeText({
      context: "  Regional bakery chain. ",
      currentState: "Two stores.",
      stakeholders: "Owners",
      timeline: "  ",
      problems: "Flat sales.",
      risks: "- Rising flour costs\n- Staff turnover",
      tradeoffs: "  1) price\n  2) quality",
      coreQuestion: "Open a third store?",
      successCriteria: "Break even in a year",
      recommendation: "Open in spring.",
      keyActions: "Sign the lease",
      assets: "A van",
      alternatives: "Online only",
      risksMitigation: "Insure",
      situationNotes: "notes",
      executiveSummary: "Summary",
    });
    expect(text).toBe(
      [
        "[SITUATION]",
        "Regional bakery chain.",
        "",
        "Two stores.",
        "",
        "Stakeholders: Owners",
        "",
        "[COMPLICATION]",
        "Flat sales.",
        "",
        "Risks:",
        "- Rising flour costs",
        "- Staff turnover",
        "",
        "Tradeoffs:",
        "1) price",
        "  2) quality",
        "",
        "[QUESTION]",
        "Open a third store?",
        "",
        "Success criteria: Break even in a year",
        "",
        "[ANSWER]",
        "Open in spring.",
        "",
        "Key actions: Sign the lease",
      ].join("\n"),
    );
  });

  it.each([["-no blank after the marker"], ["1.5 litres"], ["a - b"]])("keeps %j on the label's line", (value) => {
    expect(buildScqaNarrativeText({ risks: value })).toContain(`Risks: ${value}`);
  });
});
