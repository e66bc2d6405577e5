import { describe, expect, it } from "vitest";
import type { AssistantMessage } from "../../ai";
import {
  cardText,
  emptySections,
  notApplicable,
  readSummaryReply,
  summaryCards,
  summaryMessages,
} from "./meeting-summary";

describe("reading a summary reply", () => {
  it.each([
    {
      name: "a fenced json reply with the aliases participants and nextSteps",
      reply:
        '```json\n{"summary": "Budget approved.", "participants": ["Ana", "", "Ben"], "nextSteps": "Send the budget"}\n```',
      expected: { executiveSummary: "Budget approved.", attendees: "Ana\nBen", wayForward: "Send the budget" },
    },
    {
      name: "purpose and decision joined, questions and action items as aliases",
      reply:
        '{"purpose": "Plan Q3", "decision": "Ship in May", "questions": ["Who pays?"], "actionItems": ["Book the room"], "risks": 3}',
      expected: {
        purposeDecision: "Plan Q3\nShip in May",
        openQuestions: "Who pays?",
        wayForward: "Book the room",
        risks: "3",
      },
    },
    {
      name: "the own keys win over their aliases, objects as indented JSON",
      reply:
        'Here it is: {"executiveSummary": " Short. ", "summary": "Long", "attendees": {"lead": "Ana"}, "purpose": "Only purpose"}',
      expected: { executiveSummary: "Short.", attendees: '{\n  "lead": "Ana"\n}', purposeDecision: "Only purpose" },
    },
    {
      name: "plain prose becomes the executive summary",
      reply: "The team agreed to move the launch to June.",
      expected: { executiveSummary: "The team agreed to move the launch to June." },
    },
    {
      name: "broken JSON is never shown as the summary",
      reply: '{"executiveSummary": "cut off',
      expected: {},
    },
    {
      name: "an answer with the keys in quotes but no object is not prose either",
      reply: 'Sections: "attendees" were none',
      expected: {},
    },
  ])("$name", ({ reply, expected }) => {
    expect(readSummaryReply(reply)).toEqual({ ...emptySections(), ...expected });
  });

  it("asks for the six keys over the transcript between rules", () => {
    const [system, user] = summaryMessages("Ana: ship it") as [AssistantMessage, AssistantMessage];
    expect(system.id).toBe("meeting-notes-summary-system");
    expect(system.content).toContain("executiveSummary, attendees, purposeDecision, risks, openQuestions, wayForward");
    expect(user.id).toBe("meeting-notes-summary-user");
    expect(user.content.endsWith("Transcript:\n---\nAna: ship it\n---")).toBe(true);
  });

  it("shows hints before a summary and Not applicable for an empty section after", () => {
    const [executive, attendees] = summaryCards as [(typeof summaryCards)[number], (typeof summaryCards)[number]];
    expect(cardText(executive, { executiveSummary: "Done." }, false)).toBe(executive.hint);
    expect(cardText(executive, { executiveSummary: "Done." }, true)).toBe("Done.");
    expect(cardText(attendees, { attendees: "  " }, true)).toBe(notApplicable);
  });
});
