// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { builtinTemplateById, type FrameworkBundle, type Project, type ScqaEntry, scqaTextFields } from "../../../data";
import { taskRecord } from "../../../testing/task-records";
import { retrieveArtifacts } from "./artifact-blocks";
import { emptyRetrievalPlan, retrieveProjectContext, retrieverTimeoutMs } from "./context-engine";
import {
  defaultSourceModes,
  type ContextSearchIndex,
  type ProjectContextRequest,
  type SourceModes,
} from "./context-types";
import { fullKnowledgeBlock } from "./knowledge-blocks";
import type { ClassifierChat } from "../intent/intent-classifier";
import type { AssistantMessage } from "../../../ai";

const now = Date.parse("2026-06-15T12:00:00.000Z");

const project: Project = {
  id: "project-1",
  name: "Harbor",
  description: "A harbour booking app.",
  status: "active",
  experienceMode: "standard",
  createdAt: "",
  updatedAt: "",
  metadata: { actionItems: [{ id: "a1", title: "Launch board", type: "kanban_board", description: "Cards" }] },
} as Project;

function opord(sections: Record<string, string>): FrameworkBundle {
  const template = builtinTemplateById("template-opord")!;
  return {
    instance: {
      id: "fw-1",
      templateId: template.id,
      projectId: "project-1",
      noteId: null,
      title: "Launch order",
      createdAt: "",
      updatedAt: "",
    },
    template: { ...template, isBuiltin: true, createdAt: "", updatedAt: "" },
    sections: Object.entries(sections).map(([sectionKey, content], index) => ({
      id: `s-${index}`,
      instanceId: "fw-1",
      sectionKey,
      content,
      sortOrder: index,
      metadata: {},
      createdAt: "",
      updatedAt: "",
    })),
  };
}

function scqa(fields: Partial<Record<(typeof scqaTextFields)[number], string>>): ScqaEntry {
  const empty = Object.fromEntries(scqaTextFields.map((field) => [field, ""]));
  return {
    id: "scqa-1",
    projectId: "project-1",
    frameworkInstanceId: "fw-missing",
    createdAt: "",
    updatedAt: "",
    ...empty,
    ...fields,
  } as ScqaEntry;
}

function stubIndex(overrides: Partial<ContextSearchIndex> = {}) {
  const calls = { forChat: 0, planning: [] as (readonly string[] | undefined)[] };
  const index: ContextSearchIndex = {
    searchForChat:
      overrides.searchForChat ??
      (async () => {
        calls.forChat += 1;
        return [{ title: "Pricing note", snippet: "Berths cost 40 a night.", sourceType: "note", distance: 0.123456 }];
      }),
    searchPlanning: async (_projectId, _query, _options, keys) => {
      calls.planning.push(keys);
      return overrides.searchPlanning ? overrides.searchPlanning(_projectId, _query, _options, keys) : [];
    },
  };
  return { index, calls };
}

function request(patch: Partial<ProjectContextRequest> = {}, modes: Partial<SourceModes> = {}): ProjectContextRequest {
  return {
    query: "What are the risks?",
    projectId: "project-1",
    project,
    modes: { ...defaultSourceModes(), ...modes },
    frameworks: [],
    scqaEntries: [],
    planningNarratives: [],
    tasks: [],
    notes: [],
    documents: [],
    metadata: project.metadata,
    budgets: {},
    classifier: null,
    ...patch,
  };
}

beforeEach(() => localStorage.clear());
afterEach(() => vi.useRealTimers());

describe("planning retrieval", () => {
  const risky = opord({
    "situation.enemy_forces": "Two rival marinas.",
    "situation.area_of_operations.weather": "Storm season in May.",
    "situation.attachments_detachments.detachments": "Designer leaves in May.",
    "situation.assumptions": "Owners book online.",
    "mission.statement": "Open bookings by May.",
  });

  it("takes four or more section blocks without asking the planning index", async () => {
    const { index, calls } = stubIndex();
    const plan = await retrieveProjectContext(request({ frameworks: [risky] }), { index, now: () => now });
    const planning = plan.blocks.filter((block) => block.source === "planning");
    expect(calls.planning).toHaveLength(0);
    expect(planning.map((block) => block.subtitle)).toEqual([
      "Situation / Area of Operations / Weather",
      "Situation / Enemy Forces",
      "Situation / Attachments and Detachments / Detachments",
      "Situation / Assumptions",
    ]);
    expect(planning[1]).toMatchObject({
      title: "Launch order",
      metadata: { sectionKey: "situation.enemy_forces", selector: "risks" },
    });
  });

  it("tops up fewer than four blocks from the planning index, given the keys found so far", async () => {
    const { index, calls } = stubIndex({
      searchPlanning: async () => [
        {
          title: "Launch order",
          snippet: "Marketing starts in April.",
          sectionKey: "execution.x",
          sectionLabel: "Execution",
          distance: 0.5,
        },
      ],
    });
    const plan = await retrieveProjectContext(request({ scqaEntries: [scqa({ risks: "Late permits." })] }), {
      index,
      now: () => now,
    });
    expect(calls.planning).toEqual([["scqa.risks"]]);
    expect(
      plan.blocks
        .filter((block) => block.source === "planning")
        .map((block) => [block.title, block.subtitle, block.content]),
    ).toEqual([
      ["SCQA", "SCQA risks", "Late permits."],
      ["Launch order", "Execution", "Marketing starts in April."],
    ]);
  });

  it("gives one narrative per framework in full mode", async () => {
    const narratives = Array.from({ length: 8 }, (_, at) => ({
      title: `Plan ${at}`,
      narrative: "x ".repeat(1000),
      versionLabel: `Version ${at}`,
    }));
    const plan = await retrieveProjectContext(
      request({ planningNarratives: narratives, budgets: { planning: 100 } }, { planning: "full" }),
      stubIndex(),
    );
    const planning = plan.blocks.filter((block) => block.source === "planning");
    expect(planning).toHaveLength(6);
    expect(planning[0]).toMatchObject({ title: "Plan 0", subtitle: "Version 0" });
    expect(planning[0]!.content).toHaveLength(100);
    expect(planning[0]!.content.endsWith("...")).toBe(true);
  });
});

describe("artifact retrieval", () => {
  it("counts every blocked task in Delivery Status but lists five in Blocked Work", () => {
    const tasks = [
      ...Array.from({ length: 12 }, (_, at) =>
        taskRecord(`blocked-${at}`, { status: "blocked", owner: at === 0 ? "Ana" : "" }),
      ),
      taskRecord("done", { status: "done" }),
      taskRecord("late", { dueDate: "2026-06-01" }),
      taskRecord("cancelled", { status: "cancelled" }),
    ];
    const blocks = retrieveArtifacts({
      mode: "smart",
      selectors: ["completion_rate", "blocked", "owners_waiting", "overdue"],
      tasks,
      metadata: project.metadata,
      now,
    });
    expect(blocks.map((block) => block.title)).toEqual([
      "Delivery Status",
      "Blocked Work",
      "Owners Waiting",
      "Overdue Work",
    ]);
    expect(blocks[0]!.content).toBe("7% of active tasks are complete. 12 blocked, 1 overdue, 1 configured artifacts.");
    expect(blocks[1]!.content.split("\n")).toHaveLength(5);
    expect(blocks[1]!.content.split("\n")[0]).toBe("Blocked: blocked-0 (Blocked · Ana)");
    expect(blocks[2]!.content).toBe("Ana: blocked-0");
    expect(blocks[3]!.content).toBe("Overdue: late (To Do · due 2026-06-01)");
  });

  it.each([
    [
      "upcoming_milestones",
      [
        ["soon", { dueDate: "2026-06-20" }],
        ["far", { dueDate: "2026-08-01" }],
        ["sooner", { dueDate: "2026-06-16" }],
      ],
      "Due soon: sooner",
    ],
    [
      "recent_changes",
      [
        ["old", { updatedAt: "2026-05-01T00:00:00Z" }],
        ["new", { updatedAt: "2026-06-14T00:00:00Z" }],
      ],
      "Updated: new",
    ],
    [
      "stale_items",
      [
        ["fresh", { updatedAt: "2026-06-14T00:00:00Z" }],
        ["dusty", { updatedAt: "2026-01-01T00:00:00Z" }],
      ],
      "Stale: dusty",
    ],
    [
      "priority_focus",
      [
        ["low", { priority: "low" }],
        ["urgent", { priority: "critical" }],
        ["done", { priority: "critical", status: "done" }],
      ],
      "Priority: urgent",
    ],
  ] as const)("%s lists the right task first", (selector, specs, first) => {
    const tasks = specs.map(([id, patch]) => taskRecord(id, patch as never));
    const [block] = retrieveArtifacts({ mode: "smart", selectors: [selector], tasks, metadata: {}, now });
    expect(block!.content.split("\n")[0]).toMatch(new RegExp(`^${first} `));
  });

  // One project's tasks are sorted once and then read at each send's own time:
  // the edges of each window count as before, and a later send sees later.
  it("reads the windows' edges at each send's time from one list of tasks", () => {
    const day = 86_400_000;
    const at = (offset: number) => new Date(now + offset).toISOString();
    const tasks = [
      taskRecord("due-now", { dueDate: at(0), updatedAt: at(-14 * day) }),
      taskRecord("due-in-14", { dueDate: at(14 * day), updatedAt: at(-7 * day) }),
      taskRecord("due-after-14", { dueDate: at(14 * day + 1), updatedAt: at(-7 * day - 1) }),
      taskRecord("due-before", { dueDate: at(-1), updatedAt: at(-14 * day - 1) }),
      taskRecord("undated", { dueDate: null, updatedAt: "" }),
      taskRecord("done-late", { dueDate: at(-day), status: "done", updatedAt: at(-30 * day) }),
      taskRecord("tie-a", { dueDate: at(day), updatedAt: at(-day) }),
      taskRecord("tie-b", { dueDate: at(day), updatedAt: at(-day) }),
    ];
    const listed = (selector: string, time: number) =>
      (retrieveArtifacts({ mode: "smart", selectors: [selector], tasks, metadata: {}, now: time })[0]?.content ?? "")
        .split("\n")
        .filter(Boolean)
        .map((line) => line.split(": ")[1]!.split(" (")[0]);
    expect(listed("overdue", now)).toEqual(["due-before"]);
    expect(listed("upcoming_milestones", now)).toEqual(["due-now", "tie-a", "tie-b", "due-in-14"]);
    expect(listed("recent_changes", now)).toEqual(["tie-a", "tie-b", "due-in-14"]);
    expect(listed("stale_items", now)).toEqual(["due-before"]);
    expect(listed("overdue", now + 2 * day)).toEqual(["due-before", "due-now", "tie-a", "tie-b"]);
    expect(listed("stale_items", now + 2 * day)).toEqual(["due-before", "due-now"]);
  });

  it("summarises everything in full mode, with the count of tasks beyond the sample", () => {
    const tasks = Array.from({ length: 30 }, (_, at) => taskRecord(`t${at}`, { status: at % 2 ? "done" : "todo" }));
    const [block] = retrieveArtifacts({ mode: "full", selectors: [], tasks, metadata: project.metadata, now });
    expect(block!.content).toContain(
      "[ARTIFACTS]\n— Launch board (kanban board)\nCards\n\nTasks (workspace):\n• Done: 15\n• To Do: 15\nTotal tasks: 30",
    );
    expect(block!.content).toContain("• …and 2 more");
    expect(retrieveArtifacts({ mode: "full", selectors: [], tasks: [], metadata: {}, now })[0]!.content).toBe(
      "[ARTIFACTS]\nNo artifacts (boards, charts, or registers) are configured for this project yet.\n\nNo tasks in this project workspace yet.",
    );
  });
});

describe("knowledge retrieval", () => {
  it("asks for the three nearest chunks in smart mode", async () => {
    const { index } = stubIndex();
    const plan = await retrieveProjectContext(request({}, { planning: "off", artifacts: "off", insights: "off" }), {
      index,
    });
    expect(plan.blocks.filter((block) => block.source === "knowledge")).toEqual([
      {
        source: "knowledge",
        title: "Pricing note",
        subtitle: "Note match",
        content: "Berths cost 40 a night.",
        metadata: { distance: 0.1235, sourceType: "note" },
      },
    ]);
  });

  it("writes the knowledge base out in full mode, and says when it is empty", () => {
    expect(fullKnowledgeBlock([], []).content).toBe(
      "[KNOWLEDGE BASE]\nNo knowledge base notes or documents are available yet.",
    );
    const note = {
      id: "n",
      title: "",
      content: "Keep slips free.",
      projectId: "project-1",
      createdAt: "",
      updatedAt: "",
      metadata: {},
    };
    expect(fullKnowledgeBlock([note], []).content).toBe("[KNOWLEDGE BASE] Note: Untitled note Keep slips free.");
    expect(fullKnowledgeBlock([note], [], 10).content).toBe("[KNOWLEDGE");
  });
});

describe("insights retrieval", () => {
  it("reads the insights pages' saved data per selector", async () => {
    localStorage.setItem(
      "tavorin-insights-recommendations-ai",
      JSON.stringify({
        "project-1": {
          items: [{ category: "Growth", title: "Add winter rates", detail: "Fill empty berths." }],
          generatedAt: "2026-06-01T00:00:00Z",
        },
      }),
    );
    localStorage.setItem(
      "tavorin-trends-keyword-bank",
      JSON.stringify({ "project-1": [{ keyword: "marina  booking" }, { keyword: "Marina booking" }] }),
    );
    const plan = await retrieveProjectContext(
      request({ query: "Any market news?" }, { planning: "off", artifacts: "off", knowledge: "off" }),
      stubIndex(),
    );
    expect(
      plan.blocks.filter((block) => block.source === "insights").map((block) => [block.title, block.content]),
    ).toEqual([
      ["Trend Signals", "Tracked keywords: marina booking"],
      ["Attention Summary", "1 saved AI recommendations. 1 tracked trend keywords."],
    ]);
  });
});

describe("the context engine", () => {
  it("starts with the project memory and traces the sources in prompt order", async () => {
    const tasks = [
      taskRecord("Book the crane", { priority: "high" }),
      taskRecord("Paint signs"),
      taskRecord("Hire staff", { priority: "critical" }),
    ];
    const frameworks = [opord({ "mission.statement": "Open bookings by May." })];
    const plan = await retrieveProjectContext(request({ query: "Give me a status overview", tasks, frameworks }), {
      ...stubIndex(),
      now: () => now,
    });
    expect(plan.blocks[0]).toEqual({
      source: "memory",
      title: "Project Memory",
      content: "Project Harbor. Objective: Open bookings by May. Top priorities: Hire staff; Book the crane",
    });
    const order = ["planning", "artifacts", "insights", "knowledge"];
    const traced = plan.trace.details.map((detail) => detail.source);
    expect(traced).toEqual([...traced].sort((a, b) => order.indexOf(a) - order.indexOf(b)));
    expect(new Set(traced)).toEqual(new Set(["planning", "artifacts", "knowledge"]));
    expect(plan.trace.details.map((detail) => detail.index)).toEqual(traced.map((_, at) => at + 1));
    expect(plan.trace).toMatchObject({
      intent: "status_review",
      classifier: "heuristic",
      blockCount: plan.blocks.length - 1,
    });
    expect(plan.trace.sourcesUsed[0]).toBe("Strategy · Launch order · Mission / Mission statement");
    expect(plan.trace.summary).toBe(`Using context: ${plan.trace.sourcesUsed.join(" · ")}`);
    expect(plan.trace.tokenEstimate).toBe(
      Math.round(plan.blocks.reduce((sum, block) => sum + block.content.length, 0) / 4),
    );
  });

  it("gives partial context when a retriever hangs past its limit, without waiting for it", async () => {
    vi.useFakeTimers();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { index } = stubIndex({ searchForChat: () => new Promise(() => {}) });
    const planned = retrieveProjectContext(request({ tasks: [taskRecord("a", { status: "blocked" })] }), {
      index,
      now: () => now,
    });
    await vi.advanceTimersByTimeAsync(retrieverTimeoutMs);
    const plan = await planned;
    expect(plan.blocks.some((block) => block.source === "knowledge")).toBe(false);
    expect(plan.blocks.some((block) => block.title === "Blocked Work")).toBe(true);
    expect(warn).toHaveBeenCalledWith(
      "[contextEngine] knowledge retriever exceeded 4500ms budget; returning partial context.",
    );
    warn.mockRestore();
  });

  it("has the knowledge search's call to the core on its way before any retriever reads the tasks", async () => {
    const events: string[] = [];
    const { index } = stubIndex({
      searchForChat: async () => {
        // The real search awaits its settings and index before it calls the core.
        for (let step = 0; step < 5; step += 1) await Promise.resolve();
        events.push("knowledge call");
        return [];
      },
    });
    const tasks = new Proxy([taskRecord("a", { status: "blocked" })], {
      get(target, key, receiver) {
        if (!events.includes("tasks read")) events.push("tasks read");
        return Reflect.get(target, key, receiver) as unknown;
      },
    });
    const plan = await retrieveProjectContext(request({ tasks }), { index, now: () => now });
    expect(events).toEqual(["knowledge call", "tasks read"]);
    expect(plan.blocks.some((block) => block.title === "Blocked Work")).toBe(true);
  });

  it("sends the knowledge search while the model still classifies a question no keyword matches", async () => {
    let answer: ((reply: AssistantMessage) => void) | null = null;
    const chat: ClassifierChat = { sendMessage: () => new Promise((resolve) => (answer = resolve)) };
    const { index, calls } = stubIndex();
    const planned = retrieveProjectContext(
      request({
        query: "Tell me something about the harbour piers",
        classifier: {
          apiKeys: { openai: "key", anthropic: "", gemini: "", perplexity: "" },
          baseUrl: "",
          model: "gpt-4o-mini",
          provider: "openai",
        },
      }),
      { index, chat },
    );
    await vi.waitFor(() => expect(answer).not.toBeNull());
    expect(calls.forChat).toBe(1);
    answer!({
      id: "reply",
      role: "assistant",
      content: JSON.stringify({ intent: "general_project_chat", confidence: "low" }),
      createdAt: new Date(now).toISOString(),
    });
    const plan = await planned;
    expect(plan.trace.classifier).toBe("llm");
    expect(plan.blocks.some((block) => block.source === "knowledge")).toBe(true);
  });

  it("turns a failing retriever into no blocks for that source alone", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { index } = stubIndex({
      searchForChat: async () => {
        throw new Error("no embeddings");
      },
    });
    const plan = await retrieveProjectContext(request({ tasks: [taskRecord("a", { status: "blocked" })] }), { index });
    expect(plan.blocks.filter((block) => block.source === "knowledge")).toEqual([]);
    expect(plan.blocks.some((block) => block.source === "artifacts")).toBe(true);
    expect(warn.mock.calls[0]![0]).toBe("[contextEngine] knowledge retriever threw — falling back to empty blocks.");
    warn.mockRestore();
  });

  it("runs no retriever without a project, or after the send was stopped", async () => {
    const { index, calls } = stubIndex();
    const alone = await retrieveProjectContext(request({ projectId: null, project: null }), { index });
    expect(alone.blocks).toEqual([]);
    expect(alone.trace.summary).toBe("Using context: project memory only");
    const controller = new AbortController();
    controller.abort();
    const stopped = await retrieveProjectContext(request({ signal: controller.signal }), { index });
    expect(stopped.blocks.map((block) => block.source)).toEqual(["memory"]);
    expect(calls.forChat).toBe(0);
  });

  it("has an empty plan for a retrieval that did not finish", () => {
    expect(emptyRetrievalPlan(defaultSourceModes()).trace).toEqual({
      intent: "general_project_chat",
      classifier: "default",
      sourcesUsed: [],
      blockCount: 0,
      tokenEstimate: 0,
      summary: "Using context: none",
      details: [],
    });
  });
});
