// The structure of the SCQA page: four groups of SCQA entry texts, each with a
// notes field of its own. The entry's executive summary stands outside the
// groups. "Advanced" fields are shown like the others on the SCQA page and left
// out of the strategy page's framework preview.
import type { ScqaTextField } from "../types/records";

export interface ScqaFieldDefinition {
  key: ScqaTextField;
  label: string;
  placeholder: string;
  helper: string;
  advanced: boolean;
}

export interface ScqaSectionGroup {
  key: "situation" | "complication" | "question" | "answer";
  label: string;
  description: string;
  fields: ScqaFieldDefinition[];
  notesField: ScqaTextField;
}

type Row = [ScqaTextField, string, string, string, boolean];
const fields = (rows: Row[]): ScqaFieldDefinition[] =>
  rows.map(([key, label, placeholder, helper, advanced]) => ({ key, label, placeholder, helper, advanced }));

export const scqaSectionGroups: readonly ScqaSectionGroup[] = [
  {
    key: "situation",
    label: "Situation",
    description: "Define the environment, baseline, and operating context.",
    notesField: "situationNotes",
    fields: fields([
      ["context", "Context", "What is happening?", "Describe the environment or backdrop.", false],
      ["currentState", "Current State", "What is the current status?", "Capture the baseline facts right now.", false],
      ["stakeholders", "Stakeholders", "Who is involved?", "List teams, owners, customers, or decision-makers.", false],
      ["scope", "Scope", "What is included/excluded?", "Clarify what belongs inside the problem space.", true],
      ["assets", "Assets", "What resources are available?", "Note people, budget, systems, or advantages.", true],
      [
        "constraints",
        "Constraints",
        "What limitations exist?",
        "Capture policy, budget, legal, or timing limits.",
        true,
      ],
      ["timeline", "Timeline", "What is the urgency or deadline?", "Record deadlines, windows, and urgency.", true],
    ]),
  },
  {
    key: "complication",
    label: "Complication",
    description: "Identify friction, threats, and what is blocking progress.",
    notesField: "complicationNotes",
    fields: fields([
      ["problems", "Problems", "What is going wrong?", "Call out the concrete issues or failures.", false],
      ["risks", "Risks", "What could go wrong?", "List threats that could worsen the situation.", false],
      ["unknowns", "Unknowns", "What is unclear?", "Document what is still not understood.", true],
      ["dependencies", "Dependencies", "What are we waiting on?", "Capture blockers owned by others.", true],
      ["tradeoffs", "Tradeoffs", "What conflicts exist?", "Describe competing goals or tensions.", true],
    ]),
  },
  {
    key: "question",
    label: "Question",
    description: "Turn the complication into a precise decision question.",
    notesField: "questionNotes",
    fields: fields([
      [
        "coreQuestion",
        "Core Question",
        "What decision needs to be made?",
        "Write the decision in one sharp sentence.",
        false,
      ],
      ["successCriteria", "Success Criteria", "What does success look like?", "Define the outcome you need.", false],
      [
        "decisionConstraints",
        "Decision Constraints",
        "What limits the decision?",
        "Call out fixed boundaries and requirements.",
        true,
      ],
      [
        "alternatives",
        "Alternatives",
        "What options are being considered?",
        "Capture the main options on the table.",
        true,
      ],
    ]),
  },
  {
    key: "answer",
    label: "Answer",
    description: "Commit to the recommendation and explain how to execute it.",
    notesField: "answerNotes",
    fields: fields([
      ["recommendation", "Recommendation", "What should we do?", "State the recommended path clearly.", false],
      [
        "rationale",
        "Rationale",
        "Why is this the best option?",
        "Explain the reasoning behind the recommendation.",
        true,
      ],
      ["keyActions", "Key Actions", "What needs to happen?", "List the highest-priority actions.", false],
      [
        "risksMitigation",
        "Risks & Mitigation",
        "What could go wrong and how do we reduce it?",
        "Pair key risks with responses.",
        true,
      ],
      [
        "nextSteps",
        "Next Steps",
        "What happens immediately after?",
        "Capture the first moves after the decision.",
        false,
      ],
    ]),
  },
];
