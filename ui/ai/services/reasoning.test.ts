import { describe, expect, it } from "vitest";
import { hasCompleteReasoningPair, splitReasoning } from "./reasoning";

describe("splitReasoning", () => {
  it.each([
    ["plain answer", "Hello there", "Hello there", ""],
    ["one think pair", "<think>plan it</think>\n\nThe answer.", "The answer.", "plan it"],
    ["names in any case, with attributes", '<Reasoning level="2">why</REASONING> Yes', "Yes", "why"],
    ["unclosed opening tag runs to the end", "Intro <think>still thinking", "Intro", "still thinking"],
    ["stray closing tag is dropped and both sides join", "Part one </think>part two", "Part one part two", ""],
    ["closing tag with spaces after <", "<thinking>a< / thinking>b", "b", "a"],
    ["closing tag of another name ends the stretch", "<think>a</reason>b", "b", "a"],
    ["nested opening tag is dropped", "<think>a <reason>b</think>c", "c", "a b"],
    ["two stretches join with a blank line", "<think>a</think>x<think>b</think>y", "xy", "a\n\nb"],
    ["longer names are not tags", "<thinker>keep</thinker>", "<thinker>keep</thinker>", ""],
    ["other tags stay", "<b>bold</b>", "<b>bold</b>", ""],
  ])("%s", (_name, text, answerText, reasoningText) => {
    expect(splitReasoning(text)).toEqual({ answerText, reasoningText });
  });
});

describe("hasCompleteReasoningPair", () => {
  it.each([
    ["<think>a</think> b", true],
    ["<THINK>a</think>", true],
    ["<think>a</reason>", false],
    ["<think>a", false],
    ["a</think>", false],
    ["<reasoning x=1>\nmulti\nline\n</reasoning>", true],
  ])("%j gives %s", (text, expected) => {
    expect(hasCompleteReasoningPair(text)).toBe(expected);
  });
});
