import { describe, expect, it } from "vitest";
import { findFollowUpMarker } from "./follow-up-marker";

describe("findFollowUpMarker", () => {
  it.each([
    ["explicit marker", "Answer.\n|||FOLLOWUPS|||\nA?|||B?", 8],
    ["marker in lower case with spaces", "Answer. ||| followups ||| more", 8],
    ["three question pieces", "Answer.|||What is next?|||Who owns it?|||When is it due?", 7],
    [
      "long pieces count without a question mark",
      "Done.|||Tell me more about the plan|||Summarise the risks for me|||List the owners of each task",
      5,
    ],
    ["Arabic question mark", "Done.|||ما التالي؟|||من المسؤول؟|||متى الموعد؟", 5],
    ["only two questions", "Answer.|||What is next?|||Who owns it?", -1],
    ["a short piece is no question", "Answer.|||What is next?|||Why?|||When is it due?", -1],
    ["no answer before the list leaves only three pieces", "|||What is next?|||Who owns it?|||When is it due?", -1],
    ["nothing", "Just an answer.", -1],
  ])("%s", (_name, text, expected) => {
    expect(findFollowUpMarker(text)).toBe(expected);
  });
});
