// @vitest-environment jsdom
// The portfolio report end to end below the page: the real snapshot, the real
// chat client through the native Ollama proxy to a fake Ollama, the real export
// command, and the written files read back with real readers (pdftotext,
// mammoth).
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import mammoth from "mammoth";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { startFakeOllama, type FakeOllama } from "../../../../testing/node/fake-ollama.js";
import {
  assistantSettingsDefaults,
  getWorkspaceDbExecutor,
  type AssistantSettings,
  type BindValue,
} from "../../../data";
import { useNativeWorkspace } from "../../../testing/native-workspace";
import { exportProjectPortfolio, noPortfolioFormat } from "./portfolio-export";
import { noModelForPortfolio, shortenText } from "./portfolio-report";

const picked = mkdtempSync(path.join(tmpdir(), "tavorin-portfolio-test-"));
const native = useNativeWorkspace({ env: { TAVORIN_HEADLESS_PICK_FOLDER: picked } });
const name = "Проект Ясень — café 計画";

async function sql(query: string, values: BindValue[] = []) {
  await (await getWorkspaceDbExecutor()).execute(query, values);
}

describe("portfolio report", () => {
  let fake: FakeOllama;
  let settings: AssistantSettings;
  beforeAll(async () => {
    fake = await startFakeOllama();
  });
  afterAll(() => fake.close());
  beforeEach(async () => {
    rmSync(picked, { recursive: true, force: true });
    mkdirSync(picked);
    settings = {
      ...assistantSettingsDefaults(),
      ollamaBaseUrl: fake.baseUrl,
      selectedChatModelProvider: "ollama",
      selectedChatModelId: "fake:1b",
    };
    await sql("INSERT INTO projects (id, name, description) VALUES ('project-r', $1, 'Ash tree planting')", [name]);
    await sql(
      "INSERT INTO framework_instances (id, template_id, project_id, title) VALUES ('fw', 'template-swot', 'project-r', 'SWOT')",
    );
    await sql(
      "INSERT INTO framework_sections (id, instance_id, section_key, content) VALUES ('s1', 'fw', 'strengths', 'Deep roots in the valley')",
    );
    await sql(
      "INSERT INTO tasks (id, project_id, title, owner, description) VALUES ('t1', 'project-r', 'Dig | plant', 'Ира', 'Holes first')",
    );
    await sql(
      "INSERT INTO tasks (id, project_id, title, metadata) VALUES ('t2', 'project-r', 'Drought', '{\"workItemType\":\"risk\"}')",
    );
  });

  const written = () => {
    const [folder] = readdirSync(picked);
    return path.join(picked, folder!);
  };

  // Embeds the Latin and the CJK fonts and reads three files back with real
  // readers: over 10 s alone, several times that beside the whole suite.
  it("writes every chosen format, each read back by a real reader", { timeout: 120_000 }, async () => {
    fake.scriptChat([
      {
        message: { role: "assistant", content: "<think>Short.</think>The valley project is on track.\n\nRoots hold." },
        done: true,
      },
    ]);
    const outcome = await exportProjectPortfolio(
      "project-r",
      { formats: ["pdf", "docx", "markdown", "json", "pdf"], includeBrandingHeader: true },
      { settings: async () => settings },
    );
    expect(outcome.writtenFiles).toEqual([
      "portfolio/report.pdf",
      "portfolio/report.docx",
      "portfolio/report.md",
      "portfolio/report.json",
    ]);
    expect(path.basename(outcome.destinationPath!)).toMatch(/^cafe-portfolio-\d{4}-/);

    const body = fake.requests.at(-1)!.body as { options: unknown; messages: { role: string; content: string }[] };
    expect(body.options).toEqual({ num_predict: 900, temperature: 0.25 });
    expect(body.messages[0]!.content).toMatch(/^You write polished executive summaries/);
    expect(body.messages[1]!.content).toContain(`Project: ${name}\nDescription: Ash tree planting\nStatus: active`);
    expect(body.messages[1]!.content).toContain("Tasks: 2; active 2; completed 0; risks 1");

    const folder = written();
    const text = execFileSync("pdftotext", ["-enc", "UTF-8", path.join(folder, "portfolio/report.pdf"), "-"], {
      encoding: "utf8",
      stdio: ["ignore", "pipe", "ignore"],
    });
    expect(text).toContain("Tavorin Project Portfolio");
    expect(text).toContain("Проект Ясень");
    expect(text).toContain("計画");
    expect(text).toContain("café");
    const order = [
      "Executive Summary",
      "The valley project is on track.",
      "Strategy",
      "Artifact Visualizations",
      "Dig | plant (Task)",
      "Insights Summary",
      "Key Chat Takeaways",
      "No project chat takeaways available.",
    ].map((part) => text.indexOf(part));
    expect(order.every((at) => at >= 0)).toBe(true);
    expect([...order].sort((a, b) => a - b)).toEqual(order);
    expect(text).not.toContain("Short.");

    const docx = (await mammoth.extractRawText({ path: path.join(folder, "portfolio/report.docx") })).value;
    for (const part of [
      name,
      "Executive Summary",
      "Roots hold.",
      "Artifact Visualizations",
      "Task | todo | medium | Owner: Ира | Due: None",
      "Holes first",
    ])
      expect(docx).toContain(part);

    const markdown = readFileSync(path.join(folder, "portfolio/report.md"), "utf8");
    expect(markdown.split("\n").slice(0, 2)).toEqual(["# Tavorin Project Portfolio", `# ${name}`]);
    expect(markdown).toContain("| Dig \\| plant | Task | todo | medium | Ира | None |");
    const json = JSON.parse(readFileSync(path.join(folder, "portfolio/report.json"), "utf8"));
    expect(json).toMatchObject({
      projectName: name,
      brandingHeader: "Tavorin Project Portfolio",
      executiveSummary: "The valley project is on track.\n\nRoots hold.",
      chatTakeaways: ["No project chat takeaways available."],
    });
    expect(json.artifactSummaries[1]).toMatchObject({
      type: "Risk",
      owner: "Unassigned",
      summary: "No description provided.",
    });
  });

  it("without the header the Markdown starts at the project name, and one format writes one file", async () => {
    fake.scriptChat([{ message: { role: "assistant", content: "Summary." }, done: true }]);
    const outcome = await exportProjectPortfolio(
      "project-r",
      { formats: ["markdown"], includeBrandingHeader: false },
      { settings: async () => settings },
    );
    expect(outcome.writtenFiles).toEqual(["portfolio/report.md"]);
    expect(readFileSync(path.join(written(), "portfolio/report.md"), "utf8").split("\n")[0]).toBe(`# ${name}`);
  });

  it.each([
    ["no format", [], undefined, noPortfolioFormat],
    ["no model", ["json"], { selectedChatModelId: " " }, noModelForPortfolio],
    ["provider none", ["json"], { selectedChatModelProvider: "none" }, noModelForPortfolio],
  ] as const)("refuses %s and writes nothing", async (_, formats, patch, sentence) => {
    await expect(
      exportProjectPortfolio(
        "project-r",
        { formats, includeBrandingHeader: true },
        { settings: async () => ({ ...settings, ...patch }) as AssistantSettings },
      ),
    ).rejects.toThrow(sentence);
    expect(readdirSync(picked)).toEqual([]);
  });

  it.each([
    ["a short text", "short", 600, "short"],
    ["white space", "a  b\n\tc", 600, "a b c"],
    ["a 2,000-character narrative", "x".repeat(2000), 600, `${"x".repeat(599)}...`],
    ["a cut before a space", `${"y".repeat(178)} tail`, 180, `${"y".repeat(178)}...`],
  ])("shortens %s", (_, text, limit, expected) => {
    expect(shortenText(text, limit)).toBe(expected);
  });
});
