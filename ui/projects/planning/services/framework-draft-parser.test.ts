import { describe, expect, it } from "vitest";
import { opordTemplateSchema, flattenSectionFields } from "../../../data";
import {
  draftFieldNormalizer,
  ensureSentenceEnd,
  noJsonObject,
  parseFrameworkDraftResponse,
  repairJsonText,
  scanKeyedValues,
  unparsableJson,
} from "./framework-draft-parser";
import { noOpordFields, parseOpordDraftResponse } from "./opord-draft-parser";
import { notJsonObject, parseStrategyDraftResponse } from "./strategy-draft";
import { emptyStrategyWorkspace } from "../../../workspace/planning/strategy-workspace";

const keys = ["context", "risks", "nextSteps", "executiveSummary"];
const normalize = draftFieldNormalizer(["risks", "nextSteps"]);
const parse = (text: string) => parseFrameworkDraftResponse(text, keys, normalize);

describe("parseFrameworkDraftResponse", () => {
  it.each([
    [
      "a fenced json block after prose",
      'Here you go:\n```JSON\n{"context": "Teams ship weekly", "risks": "Churn"}\n```\nThanks',
      { context: "Teams ship weekly.", risks: "Churn.", nextSteps: "", executiveSummary: "" },
    ],
    [
      "a trailing comma before the closing brace",
      '{"context": "Stable", "executiveSummary": "Go",}',
      { context: "Stable.", risks: "", nextSteps: "", executiveSummary: "Go." },
    ],
    [
      "raw line breaks inside strings",
      '{"context": "Line one\nline two", "nextSteps": "- Call Ann\n- Book room"}',
      { context: "Line one line two.", risks: "", nextSteps: "- Call Ann.\n- Book room.", executiveSummary: "" },
    ],
    [
      "typographic quotes and a single-quoted key",
      "{\u201Ccontext\u201D: \u201CCalm\u201D, 'risks': \"Heat\"}",
      { context: "Calm.", risks: "Heat.", nextSteps: "", executiveSummary: "" },
    ],
    [
      "key: value lines without JSON",
      'context: The team is small\nunknown: x\nrisks: "Budget cuts; Vendor delay"',
      {
        context: "The team is small unknown: x.",
        risks: "- Budget cuts.\n- Vendor delay.",
        nextSteps: "",
        executiveSummary: "",
      },
    ],
    [
      "a value that is not text",
      '{"context": ["a", "b"], "risks": 3, "nextSteps": null}',
      { context: "", risks: "", nextSteps: "", executiveSummary: "" },
    ],
  ])("reads %s", (_, text, expected) => {
    expect(parse(text)).toEqual(expected);
  });

  it.each([
    ["an empty answer", "   ", noJsonObject],
    ["prose without any key", "I cannot help with that.", unparsableJson],
    ["a JSON list", "[1, 2]", unparsableJson],
  ])("fails on %s", (_, text, message) => {
    expect(() => parse(text)).toThrow(message);
  });
});

describe("normalizeDraftField", () => {
  it.each([
    ["paragraph without final punctuation", "context", "We are late", "We are late."],
    ["paragraphs apart by blank lines", "context", "One\ntwo\n\n\n\nThree!", "One two.\n\nThree!"],
    [
      "semicolon list of a list-friendly key keeps capitals",
      "risks",
      "Vendor Lock-in; slow hiring",
      "- Vendor Lock-in.\n- slow hiring.",
    ],
    ["semicolons in a paragraph key stay", "context", "a; b", "a; b."],
    ["numbered lines become bullets", "nextSteps", "1. Plan\n2) Build\nOwners:", "- Plan.\n- Build.\nOwners:"],
    [
      "a list inside a paragraph key still reads as a list",
      "context",
      "Facts:\n* one\n* two",
      "Facts:\n- one.\n- two.",
    ],
  ])("%s", (_, key, value, expected) => {
    expect(normalize(key, value)).toBe(expected);
  });

  it("ensureSentenceEnd keeps closing punctuation", () => {
    expect(["", "Done.", "Why?", "Note:", "(see above)", "plain"].map(ensureSentenceEnd)).toEqual([
      "",
      "Done.",
      "Why?",
      "Note:",
      "(see above)",
      "plain.",
    ]);
  });
});

describe("repairJsonText and scanKeyedValues", () => {
  it("repairs a byte-order mark, carriage returns and tabs inside strings only", () => {
    expect(repairJsonText('\uFEFF{"a": "x\r\n\ty", "b": [1,],}')).toBe('{"a": "x\\n\\ty", "b": [1]}');
  });

  it("reads quoted keys, escapes and takes the later of two occurrences", () => {
    expect(scanKeyedValues('{"risks": "a \\"b\\"\\nc",\n"risks": \'late\', "context": x}', keys)).toEqual({
      risks: "late",
      context: "x",
    });
    expect(scanKeyedValues("nothing here", keys)).toBeNull();
  });
});

const opordFields = flattenSectionFields(opordTemplateSchema.sections);
const parseOpord = (answer: unknown) =>
  parseOpordDraftResponse(typeof answer === "string" ? answer : JSON.stringify(answer), opordFields);

describe("parseOpordDraftResponse", () => {
  it("has the 53 fields of the order", () => {
    expect(opordFields).toHaveLength(53);
  });

  it.each([
    [
      "a nested object keyed by labels",
      { Mission: { "Mission statement": "Win two pilots by June" } },
      "mission.statement",
      "Win two pilots by June.",
    ],
    [
      "nested objects with dotted keys",
      { execution: { commanders_intent: { purpose: "Fund the next hire" } } },
      "execution.commanders_intent.purpose",
      "Fund the next hire.",
    ],
    [
      "a list of key tasks",
      { "execution.commanders_intent.key_tasks": ["Qualify leads", "- Ship the demo", "Close one client"] },
      "execution.commanders_intent.key_tasks",
      "Qualify leads.\nShip the demo.\nClose one client.",
    ],
    [
      "a label prefix",
      { "mission.statement": "Mission statement: We deliver two MVPs" },
      "mission.statement",
      "We deliver two MVPs.",
    ],
    [
      "a (U) marker and a repeated prefix",
      { "mission.statement": "(U) Mission - Mission statement: Deliver" },
      "mission.statement",
      "Deliver.",
    ],
    ["a time zone code", { "header.time_zone": "CDT / UTC-5" }, "header.time_zone", "CDT / UTC-5"],
    ["a lower-case time zone", { "header.time_zone": "central time" }, "header.time_zone", "central time."],
    [
      "an intent alias",
      { "Commander's intent end state": "Two MVPs delivered" },
      "execution.commanders_intent.end_state",
      "Two MVPs delivered.",
    ],
    [
      "list entries split on semicolons and sentences",
      { "situation.assumptions": "Pilots agree. Dev stays; Budget holds" },
      "situation.assumptions",
      "Pilots agree.\nDev stays.\nBudget holds.",
    ],
    [
      "steps in a narrative field",
      { "execution.concept_of_operations": "Phase 1: Build the demo\nPhase 2: Run pilots" },
      "execution.concept_of_operations",
      "Phase 1: Build the demo.\nPhase 2: Run pilots.",
    ],
    [
      "prose lines in a narrative field",
      { "execution.concept_of_operations": "We build\nthen we sell" },
      "execution.concept_of_operations",
      "We build then we sell.",
    ],
    ["bullets written with •", { "header.references": "• Plan v3 • Notes" }, "header.references", "Plan v3.\nNotes."],
  ])("reads %s", (_, answer, key, expected) => {
    expect(parseOpord(answer)[key]).toBe(expected);
  });

  it("answers every field and fails when none is recognised", () => {
    expect(Object.keys(parseOpord({ "mission.statement": "Go" }))).toHaveLength(53);
    expect(() => parseOpord({ unrelated: "text" })).toThrow(noOpordFields);
  });
});

describe("parseStrategyDraftResponse", () => {
  const current = emptyStrategyWorkspace();
  current.intent.goals = "Ship v2";
  current.situation.progress = "Beta done";

  it("refine keeps a field the answer leaves out or gives as a non-string; an explicit empty text clears", () => {
    const answer = JSON.stringify({ intent: { goals: "Ship v2 in May", purpose: ["x"] }, situation: { progress: "" } });
    const refined = parseStrategyDraftResponse(answer, "refine", current);
    expect(refined.intent.goals).toBe("Ship v2 in May");
    expect(refined.intent.purpose).toBe("");
    expect(refined.situation.progress).toBe("");
    const kept = parseStrategyDraftResponse(JSON.stringify({ intent: { purpose: 3 } }), "refine", current);
    expect(kept.intent.goals).toBe("Ship v2");
    expect(kept.situation.progress).toBe("Beta done");
  });

  it("generate overwrites every field the answer lacks", () => {
    const generated = parseStrategyDraftResponse('```json\n{"intent": {"purpose": "Grow"}}\n```', "generate", current);
    expect(generated).toMatchObject({
      version: 1,
      intent: { goals: "", purpose: "Grow" },
      situation: { progress: "" },
    });
  });

  it.each([
    ["", noJsonObject],
    ["{not json", unparsableJson],
    ['"text"', notJsonObject],
    ["[1]", notJsonObject],
  ])("fails on %j", (text, message) => {
    expect(() => parseStrategyDraftResponse(text, "generate", current)).toThrow(message);
  });
});
