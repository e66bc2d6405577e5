// Artifact export through the real export folder command: the folder and file
// names, the JSON and Markdown contents, and a cancelled folder choice.
import { mkdtempSync, readdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { describe, expect, it } from "vitest";
import type { Task } from "../../../data";
import { useNativeWorkspace } from "../../../testing/native-workspace";
import {
  artifactExportFile,
  artifactSlug,
  exportArtifact,
  exportedMessage,
  type ExportedArtifact,
} from "./artifact-export";
import { taskRecord } from "../../../testing/task-records";

const chosenFolder = mkdtempSync(path.join(tmpdir(), "tavorin-artifact-export-"));
const now = new Date("2026-03-10T09:15:30.250Z");

const task = taskRecord;

const board: ExportedArtifact = {
  id: "action-1",
  title: "Q3 Roadmap: Launch!",
  description: "Ship it",
  type: "kanban_board",
  createdAt: "2026-01-01T00:00:00.000Z",
  metadata: { kanbanColumns: [] },
};

describe("artifact export names", () => {
  it.each([
    ["Q3 Roadmap: Launch!", "Q3-Roadmap-Launch"],
    ["  Café   déjà vu  ", "Cafe-deja-vu"],
    ["a - - b", "a-b"],
    ["Планы 2026", "Планы-2026"],
    ["!!!", "artifact"],
    ["x".repeat(100), "x".repeat(80)],
  ])("%j slugs to %j", (title, slug) => {
    expect(artifactSlug(title)).toBe(slug);
  });
});

describe("artifact export contents", () => {
  it("writes the items of a risk register with their scores", () => {
    const register = { ...board, title: "Risks", type: "risk_register", description: "" };
    const risk = task("Vendor slips", {
      status: "blocked",
      priority: "high",
      owner: "Ada",
      impactScore: 7,
      startDate: "2026-03-02",
      description: "Parts late",
      metadata: { workItemType: "risk", riskLikelihood: "likely" },
    });
    const file = artifactExportFile(register, "markdown", [risk], now);
    expect(file.path).toBe("Risks.md");
    expect(file.content.split("\n")).toEqual([
      "# Risks",
      "",
      "- Type: Risk Register",
      "- Exported: 2026-03-10T09:15:30.250Z",
      "- Risks: 1",
      "",
      "No artifact description.",
      "",
      "## Risks",
      "",
      "### Vendor slips",
      "",
      "- Status: In Progress",
      "- Priority: high",
      "- Owner: Ada",
      "- Start: Mar 2, 2026",
      "- Due: Unset",
      "- Impact: 7",
      "- Likelihood: likely",
      "",
      "Parts late",
      "",
    ]);
  });

  it("says so when a register has no risks", () => {
    const file = artifactExportFile({ ...board, type: "risk_register" }, "markdown", [], now);
    expect(file.content).toContain("## Risks\n\nNo risks mapped to this artifact.\n");
  });
});

describe("artifact export through the folder command", () => {
  const workspace = useNativeWorkspace({ env: { TAVORIN_HEADLESS_PICK_FOLDER: chosenFolder } });

  it("writes the board's JSON file into a new folder inside the chosen one", async () => {
    workspace();
    const items = [task("second", { sortOrder: 2 }), task("first", { sortOrder: 1 })];
    const result = await exportArtifact(board, "json", items, now);
    expect(result).not.toBeNull();
    const folder = "Q3-Roadmap-Launch-json-export-2026-03-10T09-15-30-250Z";
    expect(result!.destinationPath).toBe(path.join(chosenFolder, folder));
    expect(readdirSync(result!.destinationPath)).toEqual(["Q3-Roadmap-Launch.json"]);
    const text = readFileSync(path.join(result!.destinationPath, "Q3-Roadmap-Launch.json"), "utf8");
    expect(text.endsWith("}\n")).toBe(true);
    const written = JSON.parse(text);
    expect(written.artifact).toEqual(board);
    expect(written.exportedAt).toBe("2026-03-10T09:15:30.250Z");
    expect(written.workItems.map((t: Task) => t.title)).toEqual(["first", "second"]);
    expect(exportedMessage(result!)).toBe(`Exported 1 file(s) to ${result!.destinationPath}.`);
  });
});

describe("artifact export when the choice is cancelled", () => {
  const workspace = useNativeWorkspace({ env: { TAVORIN_HEADLESS_PICK_FOLDER: undefined } });

  it("answers null and writes nothing", async () => {
    workspace();
    expect(await exportArtifact(board, "markdown", [], now)).toBeNull();
  });
});
