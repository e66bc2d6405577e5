// The generation request: count reading, the answer schema, the date lines of
// the system message and the budgeted context blocks of the user message.
import { describe, expect, it } from "vitest";
import {
  cutText,
  generationAnswerSchema,
  generationSystemMessage,
  generationUserMessage,
  readGenerationCount,
  type GenerationScheduling,
} from "./work-item-generation-prompts";

const scheduling = (patch: Partial<GenerationScheduling> = {}): GenerationScheduling => ({
  setStartDateToday: false,
  includeDueTargetDates: false,
  includeFollowUpDates: false,
  today: "2026-03-10",
  ...patch,
});
const sources = {
  project: { name: "Apollo", description: "  " },
  brief: "  Plan the launch  ",
  existingItems: [],
  narratives: [],
  documents: [],
};

describe("generation request", () => {
  it.each([
    ["3", 3],
    ["2.6", 3],
    ["9", 5],
    ["0", 1],
    ["", 5],
    ["five", 5],
    [4, 4],
  ])("count %j reads %i", (text, count) => {
    expect(readGenerationCount(text)).toBe(count);
  });

  it("asks for date fields only when dates are wanted", () => {
    const plain = generationAnswerSchema("task", scheduling());
    const item = plain.properties.tasks.items as { required: string[]; properties: Record<string, unknown> };
    expect(item.required).toEqual(["title", "description", "priority"]);
    expect(item.properties).not.toHaveProperty("dueDate");
    const dated = generationAnswerSchema(
      "task",
      scheduling({ includeDueTargetDates: true, includeFollowUpDates: true }),
    );
    expect((dated.properties.tasks.items as { required: string[] }).required).toEqual([
      "title",
      "description",
      "priority",
      "dueDate",
      "followUpDate",
    ]);
    expect(generationSystemMessage("task", 5, scheduling())).toMatch(
      /Do not include date fields in the returned task objects\.$/,
    );
  });

  it("tells the model that starts are today and dates come after it", () => {
    const lines = generationSystemMessage(
      "task",
      4,
      scheduling({ setStartDateToday: true, includeDueTargetDates: true }),
    ).split("\n");
    expect(lines[1]).toBe('Return exactly 4 task objects in JSON with the shape {"tasks":[...]}.');
    expect(lines.slice(12)).toEqual([
      "Include dueDate for every task as a YYYY-MM-DD string. Use targetDate as the same YYYY-MM-DD string unless the context clearly distinguishes due versus target.",
      "Do not choose dueDate or targetDate earlier than 2026-03-10.",
      "The task start date will be set to 2026-03-10; generated dueDate, targetDate, and followUpDate values must be on or after that date.",
    ]);
  });

  it("writes the user message blocks in order, with the empty-selection sentences", () => {
    const text = generationUserMessage("risk", 2, scheduling(), sources);
    expect(text.split("\n\n")).toEqual([
      "Generate exactly 2 new risks for this project's risk register.",
      "Prefer risks that are realistic, material, and mitigation-ready, based on selected strategy narratives and documents.",
      "[GENERATION BRIEF]\nPlan the launch",
      "[PROJECT]\nName: Apollo\nDescription: (not provided)",
      "[SELECTED EXISTING RISKS]\nNo existing risks were selected.",
      "[SELECTED PLANNING NARRATIVES]",
      "No strategy narratives were selected.",
      "[SELECTED KNOWLEDGE DOCUMENTS]",
      "No knowledge documents were selected.",
    ]);
    const task = generationUserMessage("task", 2, scheduling({ includeFollowUpDates: true }), sources);
    expect(task).toContain(
      "[SCHEDULING OPTIONS]\nToday: 2026-03-10\nSet start date as today: no\nSet due/target dates: no\nAdd follow-up dates: yes\nChoose dates",
    );
  });

  it("shares one 12,000-character budget among the narrative excerpts", () => {
    const long = "x".repeat(5000);
    const narratives = Array.from({ length: 6 }, (_, i) => ({ title: `N${i}`, summary: "", narrative: long }));
    const text = generationUserMessage("task", 1, scheduling(), { ...sources, narratives });
    const excerpts = [...text.matchAll(/Excerpt: (x*\.\.\.|\(no narrative content available\))/g)].map(
      (m) => m[1] ?? "",
    );
    expect(excerpts.map((e) => e.length)).toEqual([
      2400,
      2400,
      2400,
      2400,
      2400,
      "(no narrative content available)".length,
    ]);
  });

  it("cuts texts to their length after tidying line breaks", () => {
    expect(cutText("a  \r\n\n\n\nb", 10)).toBe("a\n\nb");
    expect(cutText("abc def ghi", 8)).toBe("abc d...");
    expect(cutText("abcd    efgh", 8)).toBe("abcd...");
    expect(cutText("anything", 0)).toBe("");
  });
});
