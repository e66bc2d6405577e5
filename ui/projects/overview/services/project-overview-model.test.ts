import { describe, expect, it } from "vitest";
import type { Document, Note, Project, Task } from "../../../data";
import { analysisEntries, artifactSummary, cleanMarkdown, documentSummary, threadSummary } from "./project-analysis";
import {
  newestProjectTime,
  projectSetupItems,
  readProjectArtifacts,
  relativeDay,
  scqaInsightText,
  firstWorkItems,
  knowledgeCardEntries,
  knowledgeCardPreview,
  workItemSignal,
  type WorkItemOrder,
} from "./project-overview-model";

const task = (title: string, status: string, priority: string): Task => ({
  id: title,
  projectId: "p",
  title,
  description: "",
  status: status as Task["status"],
  priority: priority as Task["priority"],
  owner: "",
  parentId: null,
  startDate: null,
  dueDate: null,
  completedAt: null,
  impactScore: null,
  effortPoints: null,
  sortOrder: 0,
  groupField: "",
  createdAt: "2026-01-01T00:00:00Z",
  updatedAt: "2026-01-01T00:00:00Z",
  metadata: {},
});

const project = (patch: Partial<Project> = {}): Project => ({
  id: "p",
  name: "Harbour",
  description: "",
  status: "active",
  experienceMode: "standard",
  createdAt: "2026-01-01T00:00:00Z",
  updatedAt: "2026-01-02T00:00:00Z",
  metadata: {},
  ...patch,
});

describe("the work-item orders", () => {
  const tasks = [
    task("Delta", "done", "critical"),
    task("alpha", "todo", "low"),
    task("Charlie", "blocked", "high"),
    task("Bravo", "in_progress", "high"),
    task("Echo", "cancelled", "critical"),
    task("Foxtrot", "in_review", "medium"),
  ];
  it.each<[WorkItemOrder, string[]]>([
    ["alpha", ["alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot"]],
    // blocked and in review count as in progress, cancelled as to do
    ["status", ["Bravo", "Charlie", "Foxtrot", "alpha", "Echo", "Delta"]],
    ["precedence", ["Echo", "Delta", "Bravo", "Charlie", "Foxtrot", "alpha"]],
  ])("%s", (order, expected) => {
    expect(firstWorkItems(tasks, order, tasks.length).map((entry) => entry.title)).toEqual(expected);
  });

  // A project's thousands of tasks are never sorted whole: the few kept must
  // be the ones a stable sort puts first, ties in the given order.
  it.each<WorkItemOrder>(["alpha", "status", "precedence"])("%s keeps what a stable sort puts first", (order) => {
    const titles = ["Kiwi", "apple", "Mango", "banana", "kiwi"];
    const many = Array.from({ length: 300 }, (_, i) => ({
      ...task(titles[(i * 7) % titles.length]!, ["todo", "done", "blocked", "in_progress"][i % 4]!, "low"),
      id: `t${i}`,
      priority: (["low", "medium", "high", "critical"] as const)[(i * 3) % 4]!,
    }));
    const sorted = firstWorkItems(many, order, many.length).map((entry) => entry.id);
    for (const count of [0, 1, 6, 299]) {
      expect(firstWorkItems(many, order, count).map((entry) => entry.id)).toEqual(sorted.slice(0, count));
    }
    const rank = (entry: Task) => (entry.status === "done" ? 2 : entry.status === "todo" ? 1 : 0);
    const weight = { critical: 4, high: 3, medium: 2, low: 1 };
    const reference = [...many].sort((left, right) => {
      const titles = left.title.localeCompare(right.title);
      if (order === "alpha") return titles;
      if (order === "status") return rank(left) - rank(right) || titles;
      return weight[right.priority] - weight[left.priority] || rank(left) - rank(right) || titles;
    });
    expect(sorted).toEqual(reference.map((entry) => entry.id));
  });
});

describe("the knowledge card", () => {
  const note = (id: string, updatedAt: string, content: string) =>
    ({ id, projectId: "p", title: ` ${id} `, content, createdAt: updatedAt, updatedAt, metadata: {} }) as Note;
  const document = (id: string, updatedAt: string, summary: string) =>
    ({ id, name: `${id}.pdf`, summary, extractedText: "Body  text", updatedAt }) as Document;

  it("lists notes and documents newest first, an unreadable time last, and previews the one shown", () => {
    const entries = knowledgeCardEntries(
      [
        note("old", "2026-01-01T00:00:00Z", "First\n\n line"),
        note("broken", "soon", ""),
        note("new", "2026-03-01T00:00:00Z", ""),
      ],
      [document("mid", "2026-02-01T00:00:00Z", "")],
    );
    expect(entries.map((entry) => [entry.kind, entry.title])).toEqual([
      ["Note", "new"],
      ["Document", "mid.pdf"],
      ["Note", "old"],
      ["Note", "broken"],
    ]);
    expect(entries.map(knowledgeCardPreview)).toEqual([
      "No note preview available yet. Open the Knowledge Base to keep writing.",
      "Body text",
      "First line",
      "No note preview available yet. Open the Knowledge Base to keep writing.",
    ]);
  });
});

describe("the line under a work item", () => {
  const risk = (impactScore: number | null, effortPoints: number | null, metadata: Task["metadata"]): Task => ({
    ...task("R", "todo", "medium"),
    impactScore,
    effortPoints,
    metadata: { workItemType: "risk", ...metadata },
  });
  // A risk used to show only its stored rating (nothing when none was stored)
  // with "_" turned into blanks, and no likelihood.
  it.each<[string, Task, string]>([
    [
      "a risk's likelihood word and stored rating",
      risk(7, 4, { riskLikelihood: "likely", initialRiskRating: "Very High" }),
      "Likely · Very High Severity",
    ],
    [
      "an older likelihood word",
      risk(9, null, { riskLikelihood: "almost_certain" }),
      "Extremely Likely · Very High Severity",
    ],
    ["the likelihood from the points, the rating computed", risk(3, 2, {}), "Unlikely · Low Severity"],
    ["a risk without either", risk(null, null, {}), "Possible · High Severity"],
    ["a task under its parent status", task("T", "blocked", "critical"), "In Progress · Critical"],
    ["a cancelled task", task("T", "cancelled", "low"), "To Do · Low"],
  ])("%s", (_name, item, expected) => {
    expect(workItemSignal(item)).toBe(expected);
  });
});

describe("relative days", () => {
  const now = Date.parse("2026-03-31T12:00:00Z");
  it.each([
    ["an hour ago", "2026-03-31T11:00:00Z", "today"],
    ["not a time", "soon", "Unknown timestamp"],
    ["two months ago", "2026-01-20T12:00:00Z", new Date(Date.parse("2026-01-20T12:00:00Z")).toLocaleDateString()],
  ])("%s", (_name, iso, expected) => {
    expect(relativeDay(iso, now)).toBe(expected);
  });

  it("words days within a month in the locale's way", () => {
    expect(relativeDay("2026-03-28T12:00:00Z", now)).toBe(
      new Intl.RelativeTimeFormat(undefined, { numeric: "auto" }).format(-3, "day"),
    );
  });
});

describe("what the cards read from the project", () => {
  it("reads artifacts by the Artifacts page's rules, and takes their creation times for freshness", () => {
    const entry = (patch: Record<string, unknown>) => ({
      id: "a1",
      title: "Board",
      type: "kanban_board",
      description: "",
      createdAt: "2026-02-01T00:00:00Z",
      ...patch,
    });
    const metadata = {
      actionItems: [
        entry({}),
        entry({ id: "legacy", type: "waterfall_chart", title: " " }),
        { title: "no id" },
        "junk",
        entry({ id: "no-description", description: undefined }),
        entry({ id: "unknown-type", type: "mind_map" }),
        entry({ id: "bad-metadata", metadata: [] }),
      ],
    };
    expect(readProjectArtifacts(metadata).map((artifact) => [artifact.id, artifact.type, artifact.title])).toEqual([
      ["a1", "kanban_board", "Board"],
      ["legacy", "gantt_chart", "Untitled artifact"],
    ]);
    expect(newestProjectTime(project({ metadata }), [], [], [])).toBe("2026-02-01T00:00:00Z");
    expect(newestProjectTime(project({ updatedAt: "bad" }), [], [], [])).toBeNull();
  });

  it("checks off the setup items that are done", () => {
    const entry = { executiveSummary: "", recommendation: " ", rationale: "Because." } as never;
    const items = projectSetupItems({
      project: project({ description: "Quay works" }),
      frameworkCount: 0,
      knowledgeCount: 2,
      scqaEntries: [entry],
      hasProgressNotes: false,
    });
    expect(items.map((item) => [item.label, item.done])).toEqual([
      ["Project description", true],
      ["Strategy framework", false],
      ["Knowledge base item", true],
      ["Artifact board or register", false],
      ["Insight or progress note", true],
    ]);
  });

  it("takes the first insight text, else the first entry's actions", () => {
    const blank = { executiveSummary: "", recommendation: "", rationale: "", keyActions: "", nextSteps: "" };
    expect(
      scqaInsightText([
        { ...blank, keyActions: "Ship it" },
        { ...blank, recommendation: "Go north" },
      ] as never),
    ).toBe("Go north");
    expect(scqaInsightText([{ ...blank, nextSteps: "Call the pilot" }] as never)).toBe("Call the pilot");
    expect(scqaInsightText([])).toBeNull();
  });
});

describe("the analysis summaries", () => {
  const document = (patch: Partial<Document>): Document => ({
    id: "d",
    projectId: "p",
    name: "Survey.pdf",
    filePath: "",
    mimeType: "",
    kind: "pdf",
    extractedText: "",
    summary: "",
    createdAt: "2026-01-01T00:00:00Z",
    updatedAt: "2026-01-01T00:00:00Z",
    ...patch,
  });
  it.each([
    [
      "the first three sentences of the summary",
      { summary: "# Tides\nHigh water at **six**. Cranes wait! Ships queue? Pilots rest." },
      "Tides High water at six. Cranes wait! Ships queue?",
    ],
    [
      "the extracted text when there is no summary",
      { extractedText: "See [the chart](http://x) now" },
      "See the chart now.",
    ],
    ["the name when there is no text", {}, '"Survey.pdf" is available in the knowledge base for this project.'],
  ])("of a document: %s", (_name, patch, expected) => {
    expect(documentSummary(document(patch))).toBe(expected);
  });

  it("of an artifact and a thread", () => {
    expect(
      artifactSummary({
        id: "a",
        title: "Dock board",
        type: "kanban_board",
        description: "Tracks `berths`",
        createdAt: "",
      }),
    ).toBe('"Dock board" is a Kanban Board artifact for this project. Tracks berths.');
    expect(
      threadSummary({
        id: "t",
        title: "",
        updatedAt: "",
        messages: [
          { role: "user", content: "What is due?" },
          { role: "assistant", content: "x" },
        ],
      }),
    ).toBe("What is due?");
    expect(threadSummary({ id: "t", title: "", updatedAt: "", messages: [{ role: "assistant", content: "x" }] })).toBe(
      "This project chat thread contains 1 messages of project-context reasoning.",
    );
    expect(cleanMarkdown("> - *a*  _b_")).toBe("a b");
  });

  it("orders documents newest first, then artifacts, then threads", () => {
    const entries = analysisEntries(
      [document({ id: "old" }), document({ id: "new", updatedAt: "2026-02-01T00:00:00Z" })],
      [{ id: "a", title: "Board", type: "kanban_board", description: "", createdAt: "" }],
      [{ id: "t", title: "", updatedAt: "", messages: [] }],
    );
    expect(entries.map((entry) => [entry.key, entry.kind])).toEqual([
      ["document:new", "KB Document"],
      ["document:old", "KB Document"],
      ["artifact:a", "Artifact"],
      ["thread:t", "Chat query"],
    ]);
    expect(entries[3]!.title).toBe("Project conversation");
  });
});
