import { afterEach, describe, expect, it, vi } from "vitest";
import {
  createId,
  formatShortDate,
  nowIso,
  parseJsonArray,
  parseJsonObject,
  parseJsonOr,
  parseStringArray,
  readFlag,
  stringifyJson,
} from "./conventions";

const uuidV4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe("createId", () => {
  afterEach(() => vi.unstubAllGlobals());

  it("puts the kind prefix and a hyphen before a version 4 UUID", () => {
    const id = createId("project");
    expect(id.startsWith("project-")).toBe(true);
    expect(id.slice("project-".length)).toMatch(uuidV4);
    expect(createId()).toMatch(uuidV4);
    expect(createId("note")).not.toBe(createId("note"));
  });

  it("falls back to the time and random hex digits without a UUID source", () => {
    vi.stubGlobal("crypto", {});
    expect(createId("task")).toMatch(/^task-\d{13}-[0-9a-f]+$/);
  });
});

describe("record conventions", () => {
  it("takes times as 24-character ISO texts with milliseconds", () => {
    expect(nowIso()).toMatch(/^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z$/);
  });

  it.each([
    ["an array text", "[1,2]", {}],
    ["null", null, {}],
    ["an empty text", "", {}],
    ["text that is no JSON", "{not json", {}],
    ["a JSON string", '"x"', {}],
    ["an object text", '{"a":1}', { a: 1 }],
    ["a number", 5, {}],
  ])("parseJsonObject of %s", (_name, value, expected) => {
    expect(parseJsonObject(value)).toEqual(expected);
  });

  it("parseJsonObject hands an object back unchanged", () => {
    const value = { a: [1] };
    expect(parseJsonObject(value)).toBe(value);
  });

  it("stringifyJson writes {} for an absent or null value", () => {
    expect(stringifyJson(undefined)).toBe("{}");
    expect(stringifyJson(null)).toBe("{}");
    expect(stringifyJson({ a: 1 })).toBe('{"a":1}');
  });

  it("reads JSON arrays leniently", () => {
    expect(parseJsonArray('[1,"a"]')).toEqual([1, "a"]);
    expect(parseJsonArray('{"a":1}')).toEqual([]);
    expect(parseJsonArray("nope")).toEqual([]);
    expect(parseJsonArray(null)).toEqual([]);
    expect(parseStringArray('["a",1,null,"b"]')).toEqual(["a", "b"]);
    expect(parseJsonOr("5", [])).toBe(5);
    expect(parseJsonOr("{bad", [])).toEqual([]);
  });

  it.each([
    [0, false],
    [null, false],
    ["", false],
    [1, true],
    [2, true],
    ["0", true],
    ["x", true],
  ])("readFlag(%j) is %s", (value, expected) => {
    expect(readFlag(value)).toBe(expected);
  });

  it("formats short dates in US English", () => {
    expect(formatShortDate("")).toBe("Unset");
    expect(formatShortDate(null)).toBe("Unset");
    expect(formatShortDate(new Date(2024, 4, 1, 12))).toBe("May 1, 2024");
  });

  it("reads a date-only text as that calendar day in every time zone", () => {
    // Used to show the day before west of Greenwich, where UTC midnight is still yesterday.
    expect(formatShortDate("2024-05-01")).toBe("May 1, 2024");
  });
});
