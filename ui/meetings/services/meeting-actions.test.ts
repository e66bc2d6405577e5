import { describe, expect, it } from "vitest";
import type { AssistantMessage } from "../../ai";
import {
  acceptSuggestion,
  actionsMessages,
  discardSuggestion,
  emptyColumnText,
  readActionsReply,
  saveSuggestionEdit,
  storedSuggestions,
  suggestionsOf,
} from "./meeting-actions";

describe("reading an actions reply", () => {
  it.each([
    {
      name: "bullets, numbers and a placeholder in the task list",
      reply: '{"tasks": ["- Send the budget", "1) Book the room", "none"], "risks": []}',
      tasks: ["Send the budget", "Book the room"],
      risks: [],
    },
    {
      name: "prose sections split at semicolons",
      reply: "Tasks: Call the vendor; Draft the plan",
      tasks: ["Call the vendor", "Draft the plan"],
      risks: [],
    },
    {
      name: "prose sections on their own lines",
      reply: "Tasks:\n- Call the vendor\n- Draft the plan\nRisks:\n* Vendor may slip",
      tasks: ["Call the vendor", "Draft the plan"],
      risks: ["Vendor may slip"],
    },
    {
      name: "a fenced reply with aliases, objects and one multi-line string",
      reply:
        '```json\n{"actionItems": [{"title": "Order chairs"}, {"owner": "Ana"}], "blockers": "1. Permit late\\n2. Permit late\\n3) Crane busy"}\n```',
      tasks: ["Order chairs"],
      risks: ["Permit late", "Crane busy"],
    },
    {
      name: "repeats across array elements stay, within one string they go",
      reply: '{"tasks": ["Call Ana", "Call Ana", "Call Ben; Call Ben"], "watchouts": ["No risks", 7, true]}',
      tasks: ["Call Ana", "Call Ana", "Call Ben"],
      risks: ["7", "true"],
    },
    {
      name: "empty JSON lists are no prose to search",
      reply: '{"tasks": [], "risks": []}',
      tasks: [],
      risks: [],
    },
    {
      name: "a placeholder answer",
      reply: "none",
      tasks: [],
      risks: [],
    },
    {
      name: "a sentence that only mentions tasks",
      reply: "There were no tasks discussed in this meeting.",
      tasks: [],
      risks: [],
    },
    {
      name: "a JSON word that begins an item stays",
      reply: '{"tasks": ["JSON export for the board"]}',
      tasks: ["JSON export for the board"],
      risks: [],
    },
  ])("$name", ({ reply, tasks, risks }) => {
    expect(readActionsReply(reply)).toEqual({ tasks, risks });
  });

  it("makes draft suggestions, tasks first, with ids per kind and position", () => {
    let n = 0;
    const made = suggestionsOf({ tasks: ["A", "B"], risks: ["C"] }, () => `u${++n}`);
    expect(made.map((item) => [item.id, item.kind, item.text, item.draftText, item.status, item.isEditing])).toEqual([
      ["task-u1-0", "task", "A", "A", "draft", false],
      ["task-u2-1", "task", "B", "B", "draft", false],
      ["risk-u3-0", "risk", "C", "C", "draft", false],
    ]);
  });

  it("sends the summary as indented JSON beside the transcript", () => {
    const [system, user] = actionsMessages({ risks: "Late permit" }, "Refined text") as [
      AssistantMessage,
      AssistantMessage,
    ];
    expect(system.id).toBe("meeting-notes-actions-system");
    expect(user.id).toBe("meeting-notes-actions-user");
    expect(user.content).toContain(
      'Structured summary JSON:\n{\n  "risks": "Late permit"\n}\n\nAI-refined transcript:\n---\nRefined text\n---',
    );
  });
});

describe("reviewing suggestions", () => {
  const items = suggestionsOf({ tasks: ["Send the budget"], risks: ["Crane busy"] }, () => "x");

  it("accepts, discards and saves edits, a blank draft keeping the text", () => {
    const accepted = acceptSuggestion(items, "task-x-0", "task-123");
    expect(accepted[0]).toMatchObject({ status: "accepted", workItemId: "task-123", isEditing: false });
    expect(saveSuggestionEdit(items, "risk-x-0", "  Crane booked twice ")[1]).toMatchObject({
      text: "Crane booked twice",
      draftText: "Crane booked twice",
    });
    expect(saveSuggestionEdit(items, "risk-x-0", "   ")[1]).toMatchObject({
      text: "Crane busy",
      draftText: "Crane busy",
      isEditing: false,
    });
    const discarded = discardSuggestion(items, "risk-x-0");
    expect(emptyColumnText("risk", discarded, true)).toBe("All generated risk items have been discarded.");
    expect(emptyColumnText("task", discarded, true)).toBeNull();
  });

  it("names an empty column by what happened", () => {
    expect(emptyColumnText("task", [], false)).toBe(
      "Summary-driven tasks will appear here once action generation is available.",
    );
    expect(emptyColumnText("risk", items.slice(0, 1), true)).toBe(
      "No applicable risk items were identified from this summary.",
    );
  });

  it("reads stored suggestions back without their editing state or malformed entries", () => {
    const stored = [
      { ...items[0], status: "accepted", isEditing: true, workItemId: "task-9" },
      { id: "risk-1", kind: "risk", text: "Old", status: "odd" },
      { id: "x", kind: "note", text: "?" },
      null,
      "text",
    ];
    expect(storedSuggestions(stored)).toEqual([
      { ...items[0], status: "accepted", isEditing: false, workItemId: "task-9" },
      { id: "risk-1", kind: "risk", text: "Old", draftText: "Old", status: "draft", isEditing: false },
    ]);
  });
});
