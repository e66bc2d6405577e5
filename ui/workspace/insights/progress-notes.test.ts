import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { artifactOf, narrativeOf, riskOf, taskOf, zoneHooks } from "./insight-fixtures";
import { buildNarrativeContext, emptyNarrativeContext, narrativeOverlap } from "./narrative-context";
import {
  buildProgressEntry,
  isOverdue,
  progressSteps,
  readProgressEntries,
  readGenerationRecord,
  singleNote,
  taskNote,
} from "./progress-notes";
import { buildArtifactProgressRows, riskSeverity } from "./progress-rows";

const narrative = narrativeOf(
  "n1",
  "## Situation\nThe current state of the **market entry** is unclear. Our scope covers the [northern region](http://x) pilot. " +
    "A key risk is supplier delay for market entry. The recommendation is to secure supplier contracts early. Unrelated sentence here.",
);

describe("narrative context", () => {
  it("is empty without narratives and picks cued sentences of the plain text", () => {
    expect(buildNarrativeContext([])).toEqual(emptyNarrativeContext);
    const context = buildNarrativeContext([narrative]);
    expect(context.combinedNarrative).toContain(
      "The current state of the market entry is unclear. Our scope covers the northern region pilot.",
    );
    expect(context.projectScope).toBe(
      "Situation The current state of the market entry is unclear. Our scope covers the northern region pilot.",
    );
    expect(context.keyRisks).toBe("A key risk is supplier delay for market entry.");
    expect(context.keyRecommendations).toBe("The recommendation is to secure supplier contracts early.");
    expect(context.narrativeTitles).toEqual(["Narrative n1"]);
  });

  it.each([
    [
      "Secure supplier contracts for market entry",
      "we must secure supplier contracts before market entry",
      ["secure supplier", "supplier contracts", "market entry"],
    ],
    ["This project should have a plan", "this project should have a plan", []],
    ["the risk register will track supplier delay", "supplier delay", ["supplier delay"]],
    ["Market-entry plan; market entry!", "market entry", ["market entry"]],
  ])("overlap of %j with %j", (a, b, pairs) => {
    expect(narrativeOverlap(a, b)).toEqual(pairs);
  });
});

describe("progress rows and severity", () => {
  it("offers every task to a lone board when nothing is mapped, and risks only to registers", () => {
    const tasks = [taskOf("t1"), taskOf("t2", { status: "done" }), riskOf("r1")];
    const [row] = buildArtifactProgressRows([artifactOf("b")], tasks);
    expect(row!.tasks.map((task) => task.id)).toEqual(["t1", "t2"]);
    expect(row!.statusCounts).toEqual({ blocked: 0, done: 1, inProgress: 0, todo: 1, total: 2 });
    expect(row!.completionPercent).toBe(50);
  });

  it("maps by stack assignments and applied ids, and a register without risks gives one step and an empty entry", () => {
    const tasks = [
      taskOf("t1", { metadata: { kanbanStackAssignments: { b: "col-1", g: 5 } } }),
      taskOf("t2", { metadata: { appliedArtifactIds: ["g"] } }),
    ];
    const rows = buildArtifactProgressRows(
      [artifactOf("b"), artifactOf("g", "gantt_chart"), artifactOf("r", "risk_register", "Risk log")],
      tasks,
    );
    expect(rows.map((row) => row.tasks.map((task) => task.id))).toEqual([["t1"], ["t2"], []]);
    expect(progressSteps(rows).map((step) => step.label)).toEqual([
      "Task: Task t1",
      "Task: Task t2",
      "Risk log: no risks mapped",
    ]);
    expect(buildProgressEntry(rows[2]!, emptyNarrativeContext, new Date())).toEqual({ kind: "perRisk", notes: {} });
  });

  it.each([
    [7, "high", "very_high"],
    [7, undefined, "high"],
    [null, "rare", "low"],
    [9, "almost_certain", "very_high"],
    [1, "low", "low"],
    [5, "weird", "high"],
  ])("impact %j with likelihood %j is %s", (impactScore, likelihood, band) => {
    expect(
      riskSeverity(riskOf("r", { impactScore }, likelihood === undefined ? {} : { riskLikelihood: likelihood })),
    ).toBe(band);
  });

  it("counts an item that is no risk as medium", () => {
    expect(riskSeverity(taskOf("t", { impactScore: 9, metadata: { riskLikelihood: "likely" } }))).toBe("medium");
  });
});

describe("progress note templates", () => {
  const now = new Date(2026, 2, 10, 9, 30);
  const context = buildNarrativeContext([narrative]);

  it("writes the artifact note with and without narratives", () => {
    const rows = buildArtifactProgressRows(
      [artifactOf("x", "other")],
      [
        taskOf("t1", { status: "blocked", metadata: { appliedArtifactIds: ["x"] } }),
        taskOf("t2", { metadata: { appliedArtifactIds: ["x"] } }),
      ],
    );
    const bare = singleNote(rows[0]!, emptyNarrativeContext);
    expect(bare.taskSummary).toBe(
      "Top task focus: Task t1. This artifact currently tracks 2 mapped tasks with 0 completed and 1 still in todo.",
    );
    expect(bare.howItRelates).toMatch(/^No strategy narrative is available yet/);
    expect(bare.risks).toBe(
      "1 blocked tasks may become schedule bottlenecks. Todo volume exceeds completed work, which may indicate slippage risk if priorities are not tightened. Review task dependencies and ownership to avoid silent delivery risk.",
    );
    const aligned = singleNote(rows[0]!, context);
    expect(aligned.howItRelates).toBe(
      `This artifact supports strategy narratives (Narrative n1) by translating strategy into execution status. The narrative scope highlights: ${context.projectScope}`,
    );
    expect(aligned.risks).toMatch(/Strategy risk factors include: A key risk is supplier delay/);
    expect(buildProgressEntry(rows[0]!, context, now).kind).toBe("single");
  });

  const zones = ["America/Los_Angeles", "Asia/Tokyo"];
  describe.each(zones)("task risks in %s", (zone) => {
    zoneHooks(zone, { beforeAll, afterAll });
    const row = (task: ReturnType<typeof taskOf>) =>
      buildArtifactProgressRows([artifactOf("b", "kanban_board", "Launch board")], [task])[0]!;
    it.each([
      [
        { status: "blocked" as const, dueDate: "2026-03-09" },
        "This task is blocked; unblock dependencies or clarify decision rights before dates slip.",
      ],
      [
        { dueDate: "2026-03-09" },
        "The due date is in the past; re-baseline the date, split the work, or close the task if it is obsolete.",
      ],
      [{ dueDate: "2026-03-10" }, "Strategy risk context: A key risk is supplier delay for market entry."],
      [
        { dueDate: "2026-03-09", status: "cancelled" as const },
        "Strategy risk context: A key risk is supplier delay for market entry.",
      ],
    ])("%j reads %j", (fields, risks) => {
      const local = new Date(2026, 2, 10, 0, 30);
      const task = taskOf("t1", fields);
      expect(taskNote(task, row(task), context, local).risks).toBe(risks);
    });

    it("does not count today as overdue, but yesterday unless done", () => {
      const local = new Date(2026, 2, 10, 23, 50);
      expect(local.getTimezoneOffset()).not.toBe(0);
      expect(isOverdue({ dueDate: "2026-03-10", status: "todo" }, local)).toBe(false);
      expect(isOverdue({ dueDate: "2026-03-09", status: "todo" }, local)).toBe(true);
      expect(isOverdue({ dueDate: "2026-03-09", status: "done" }, local)).toBe(false);
    });
  });

  it("writes the task note's summary, relation and ways", () => {
    const task = taskOf("t1", {
      title: "Secure supplier contracts",
      owner: "Ana",
      priority: "high",
      description: "**Sign** two suppliers",
    });
    const row = buildArtifactProgressRows([artifactOf("b", "kanban_board", "Launch board")], [task])[0]!;
    const note = taskNote(task, row, context, now);
    expect(note.taskSummary).toBe(
      '"Secure supplier contracts" is todo on "Launch board". Owner: Ana. Priority: high. Details: Sign two suppliers',
    );
    expect(note.howItRelates).toMatch(
      /^This task echoes narrative themes around: secure supplier, supplier contracts\. Keep it explicitly mapped to "Launch board"/,
    );
    expect(note.waysToAccomplish).toBe(
      'Break "Secure supplier contracts" into the next concrete action, assign ownership if missing, and move to in progress when execution starts. Align with Narrative n1 objectives where relevant.',
    );
    const bare = taskNote(task, row, emptyNarrativeContext, now);
    expect(bare.whyImportant).toBe(
      "This task is part of the visible delivery path; keeping status and scope current reduces silent slippage.",
    );
    expect(bare.waysToAccomplish).not.toContain("Align with");
  });

  it("writes one note per mapped risk with its owner, labels and mitigation", () => {
    const risk = riskOf(
      "r1",
      { title: "Supplier delay", impactScore: 7, owner: "" },
      { riskLikelihood: "likely", mitigation: "Dual source parts" },
    );
    const row = buildArtifactProgressRows([artifactOf("r", "risk_register", "Risks")], [risk])[0]!;
    const entry = buildProgressEntry(row, context, now);
    expect(entry.kind).toBe("perRisk");
    const note = entry.kind === "perRisk" ? entry.notes.r1! : null;
    expect(note!.taskSummary).toBe(
      '"Supplier delay" is still open in the register. No owner is assigned yet, which weakens accountability for response. Impact Major, likelihood Likely; rating Very High. Add a clearer risk description to strengthen strategy alignment.',
    );
    expect(note!.howItRelates).toMatch(/^This entry aligns with narrative language around: supplier delay\./);
    expect(note!.waysToAccomplish).toBe(
      'Operationalize the mitigation for "Supplier delay": dated checkpoints, measurable leading indicators, and a named reviewer. Move to in progress when execution starts.',
    );
  });
});

describe("stored entries", () => {
  const note = { taskSummary: "a", howItRelates: "b", whyImportant: "c", risks: "d", waysToAccomplish: "e" };
  it("drops invalid notes, reads a bare note as single and the run record's level as high by default", () => {
    expect(
      readProgressEntries({
        a: note,
        b: { kind: "perTask", notes: { t1: note, t2: { taskSummary: "x" } } },
        c: { kind: "single", note: { risks: "x" } },
        d: 5,
      }),
    ).toEqual({ a: { kind: "single", note }, b: { kind: "perTask", notes: { t1: note } } });
    expect(readGenerationRecord({ lastGeneratedAt: 3, reasoningLevel: "extreme" })).toEqual({
      lastGeneratedAt: null,
      modelValue: "",
      reasoningLevel: "high",
    });
  });
});
