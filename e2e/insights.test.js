// A project's insight panels in the real window, with a fake Ollama on
// 127.0.0.1: "Generate notes" writes a note per task of a board and per risk
// of a register and draws the register's severity chart (screenshot), a
// note's "View full" opens its whole text (screenshot) and the read toggle
// marks the board's notes read and unread at once;
// Recommendations "Generate" lists the model's items under "AI-generated" and
// the project tree's count rises by them and falls as they are opened; an
// analysis answer that cannot be used keeps the rule texts and the run
// unrecorded (screenshot) and "Expand" opens a card's text whole (screenshot);
// the Insights settings category saves with the page.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { startFakeOllama } from "../testing/node/fake-ollama.js";
import { launchIntoApp } from "./harness.js";
import {
  byButton,
  byHeading,
  byText,
  click,
  findWindow,
  screenshotWindow,
  startWindowManager,
  waitFor,
  waitUntil,
} from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";
const pad = (n) => String(n).padStart(2, "0");
const day = (offset) => {
  const d = new Date();
  d.setDate(d.getDate() + offset);
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
};
const artifact = (id, type, title) => ({
  id,
  type,
  title,
  description: `${title} for the harbour`,
  createdAt: new Date().toISOString(),
});

async function sql(app, query, bindValues = [], command = "workspace_db_execute") {
  const answer = await app.invoke(command, { query, bindValues });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
}

async function seedProject(app) {
  const now = new Date().toISOString();
  const metadata = {
    actionItems: [
      artifact("a-board", "kanban_board", "Harbour board"),
      artifact("a-risks", "risk_register", "Harbour risks"),
    ],
  };
  await sql(
    app,
    "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p1', 'Harbour', 'A new harbour', 'active', 'standard', $1, $1, $2)",
    [now, JSON.stringify(metadata)],
  );
  const item = (id, title, status, due, impact, meta) =>
    sql(
      app,
      "INSERT INTO tasks (id, project_id, title, description, status, priority, owner, start_date, due_date, impact_score, sort_order, metadata) VALUES ($1, 'p1', $2, '', $3, 'high', '', NULL, $4, $5, 0, $6)",
      [id, title, status, due, impact, JSON.stringify(meta)],
    );
  await item("t1", "Dredge the channel", "in_progress", day(3), null, { appliedArtifactIds: ["a-board"] });
  await item("t2", "Order the cranes", "todo", day(-2), null, { appliedArtifactIds: ["a-board"] });
  await item("t3", "Open the quay", "done", null, null, { appliedArtifactIds: ["a-board"] });
  await item("r1", "Storm surge", "todo", null, 9, {
    workItemType: "risk",
    riskLikelihood: "likely",
    appliedArtifactIds: ["a-risks"],
    mitigation: "Raise the sea wall",
  });
  await item("r2", "Permit delay", "in_progress", null, 3, {
    workItemType: "risk",
    riskLikelihood: "unlikely",
    appliedArtifactIds: ["a-risks"],
  });
}

const treeLink = (panel) =>
  By.css(`[role=group][aria-label='Harbour folders'] a[href='/projects/p1/insights/${panel}']`);
const treeCount = async (driver, panel) => {
  const link = await waitFor(driver, treeLink(panel));
  const text = String(await driver.executeScript("return arguments[0].textContent", link)).trim();
  const match = /\((\d+)\)$/.exec(text);
  return match ? Number(match[1]) : 0;
};

describe("the insight panels in the window", () => {
  let app;
  let fake;
  let stopWindowManager;
  before(async () => {
    stopWindowManager = await startWindowManager();
    fake = await startFakeOllama();
    app = await launchIntoApp();
    await seedProject(app);
    await sql(app, "INSERT OR REPLACE INTO workspace_settings (key, value) VALUES ('assistant-settings', $1)", [
      JSON.stringify({
        ollamaBaseUrl: fake.baseUrl,
        selectedOllamaModel: "fake:1b",
        selectedChatModelProvider: "ollama",
        selectedChatModelId: "fake:1b",
      }),
    ]);
  });
  after(async () => {
    await app?.close();
    await fake?.close();
    await stopWindowManager?.();
  });

  it("generates progress notes per task and risk and draws the severity chart", { timeout: 120000 }, async () => {
    const { driver } = app;
    const chats = fake.requests.filter((request) => request.path === "/api/chat").length;
    await driver.get("app://localhost/projects/p1/insights/progress");
    await waitFor(driver, byHeading("Progress"), 30000);
    await waitFor(driver, By.xpath("//span[normalize-space()='Last run No run yet']"));
    await click(driver, byButton("Generate notes"));
    await waitFor(driver, By.xpath("//h2[normalize-space()='Generate progress notes']"));
    await waitFor(driver, By.xpath("//option[normalize-space()='fake:1b']"), 20000);
    await click(driver, By.xpath("//div[@role='dialog']//button[normalize-space()='Generate']"));
    await waitUntil(
      async () =>
        (await driver.findElements(By.xpath("//h2[normalize-space()='Generate progress notes']"))).length === 0,
      30000,
    );
    await click(
      driver,
      By.xpath("//nav[@aria-label='Progress items']//button[.//span[normalize-space()='Order the cranes']]"),
    );
    const overdueRisk =
      "//dd[p[normalize-space()='The due date is in the past; re-baseline the date, split the work, or close the task if it is obsolete.']]";
    await waitFor(driver, By.xpath(overdueRisk));
    // A note's text opens whole in a dialog of its own.
    await click(driver, By.xpath(`${overdueRisk}/button[normalize-space()='View full']`));
    await waitFor(
      driver,
      By.xpath(
        "//div[@role='dialog'][.//h2[normalize-space()='Order the cranes: Risks to consider']]//p[starts-with(normalize-space(), 'The due date is in the past')]",
      ),
    );
    screenshotWindow(await findWindow("Tavorin"), path.join(shots, "insights-progress-view-full.png"));
    await click(driver, By.xpath("//div[@role='dialog']//button[@aria-label='Close']"));
    await waitUntil(async () => (await driver.findElements(By.css("[role=dialog]"))).length === 0, 10000);

    // The read toggle: the board's other notes read at once, then all unread again.
    const unreadMarks = async () =>
      (await driver.findElements(By.xpath("//nav[@aria-label='Progress items']//span[normalize-space()='Unread']")))
        .length;
    await waitUntil(async () => (await unreadMarks()) === 2, 10000);
    await click(driver, By.xpath("//nav[@aria-label='Progress items']//button[normalize-space()='Mark all as read']"));
    await waitFor(
      driver,
      By.xpath("//nav[@aria-label='Progress items']//button[normalize-space()='Mark all as unread']"),
      10000,
    );
    assert.equal(await unreadMarks(), 0);
    await click(
      driver,
      By.xpath("//nav[@aria-label='Progress items']//button[normalize-space()='Mark all as unread']"),
    );
    await waitUntil(async () => (await unreadMarks()) === 3, 10000);

    const chooser = await waitFor(driver, By.css("select[aria-label='Select progress artifact']"));
    await chooser.sendKeys("Harbour risks");
    await waitFor(driver, By.xpath("//figcaption[normalize-space()='Severity (impact × likelihood)']"));
    await waitFor(driver, byText("2 risks in this register"));
    screenshotWindow(await findWindow("Tavorin"), path.join(shots, "insights-progress-severity.png"));
    await click(
      driver,
      By.xpath("//nav[@aria-label='Progress items']//button[.//span[normalize-space()='Storm surge']]"),
    );
    await waitFor(driver, By.xpath("//dt[normalize-space()='Ways to mitigate']"));
    await waitFor(
      driver,
      By.xpath("//dd[starts-with(normalize-space(), 'Operationalize the mitigation for \"Storm surge\"')]"),
    );
    screenshotWindow(await findWindow("Tavorin"), path.join(shots, "insights-progress-notes.png"));
    assert.equal(
      fake.requests.filter((request) => request.path === "/api/chat").length,
      chats,
      "progress notes call no model",
    );

    const [row] = await sql(app, "SELECT metadata FROM projects WHERE id = 'p1'", [], "workspace_db_select");
    const stored = JSON.parse(row.metadata);
    assert.deepEqual(Object.keys(stored.insightsProgressNotes["a-board"].notes).sort(), ["t1", "t2", "t3"]);
    assert.deepEqual(Object.keys(stored.insightsProgressNotes["a-risks"].notes).sort(), ["r1", "r2"]);
    assert.equal(stored.insightsProgressNotes["a-risks"].kind, "perRisk");
    assert.equal(stored.insightsProgressGeneration.modelValue, "ollama::fake:1b");
  });

  it(
    "lists a model's recommendations under AI-generated and counts them unread in the tree",
    { timeout: 120000 },
    async () => {
      const { driver } = app;
      await driver.get("app://localhost/projects/p1/insights/recommendations");
      await waitFor(driver, byHeading("Recommendations"), 30000);
      if ((await driver.findElements(treeLink("recommendations"))).length === 0) {
        await click(driver, byButton("Expand Harbour"));
        if ((await driver.findElements(treeLink("recommendations"))).length === 0)
          await click(driver, byButton("Expand Insights"));
      }
      // The rule checks count as unread.
      const before = await waitUntil(async () => treeCount(driver, "recommendations"), 20000);
      const items = [
        {
          category: "Tasks",
          title: "Re-date the crane order",
          detail: "The crane order is overdue.",
          relatedInsightPanel: "progress",
        },
        {
          category: "Strategy",
          title: "Write the harbour narrative",
          detail: "No strategy exists yet.",
          relatedInsightPanel: "none",
        },
        { category: "Insights", title: "Subscribe to port news", detail: "Add a feed." },
      ];
      fake.scriptChat([
        {
          message: {
            role: "assistant",
            content: `<think>Digest read.</think>\n\`\`\`json\n${JSON.stringify({ recommendations: items })}\n\`\`\``,
          },
          done: true,
        },
      ]);
      await click(driver, byButton("Generate"));
      await waitFor(driver, By.xpath("//option[normalize-space()='fake:1b']"), 20000);
      await click(driver, By.xpath("//div[@role='dialog']//button[normalize-space()='Generate']"));
      const aiGroup = By.xpath("//div[@role='group'][@aria-label='AI-generated']");
      await waitFor(
        driver,
        By.xpath("//div[@role='group'][@aria-label='AI-generated']//span[normalize-space()='Re-date the crane order']"),
        30000,
      );
      assert.equal((await (await waitFor(driver, aiGroup)).findElements(By.css("button"))).length, 3);
      await waitUntil(async () => (await treeCount(driver, "recommendations")) === before + 3, 10000);

      const request = fake.requests.filter((entry) => entry.path === "/api/chat").at(-1);
      assert.deepEqual(request.body.format.required, ["recommendations"]);
      assert.equal(request.body.options.num_predict, 2800);
      assert.match(
        request.body.messages[1].content,
        /\[TASKS\]\n(- .*\n)*- Dredge the channel \| status=in_progress priority=high due=\d{4}-\d\d-\d\d followUp=— \| \(no description\)\n/,
      );

      await click(
        driver,
        By.xpath(
          "//div[@role='group'][@aria-label='AI-generated']//button[.//span[normalize-space()='Re-date the crane order']]",
        ),
      );
      await waitFor(driver, byText("Synthesized from the project digest; verify before acting."));
      await waitUntil(async () => (await treeCount(driver, "recommendations")) === before + 2, 10000);
      await click(
        driver,
        By.xpath(
          "//div[@role='group'][@aria-label='AI-generated']//button[.//span[normalize-space()='Write the harbour narrative']]",
        ),
      );
      await waitUntil(async () => (await treeCount(driver, "recommendations")) === before + 1, 10000);
      assert.equal(
        (await driver.findElements(By.xpath("//section//a[normalize-space()='Open']"))).length,
        0,
        "a 'none' panel gives no link",
      );
      screenshotWindow(await findWindow("Tavorin"), path.join(shots, "insights-recommendations.png"));
    },
  );

  it("keeps the rule analysis and no run when the model's answer cannot be used", { timeout: 120000 }, async () => {
    const { driver } = app;
    await driver.get("app://localhost/projects/p1/insights/trends");
    await waitFor(driver, byHeading("Trends & Analysis"), 30000);
    await click(
      driver,
      By.xpath("//*[@aria-label='Trends and analysis view']//button[starts-with(normalize-space(), 'Analysis')]"),
    );
    await waitFor(driver, byText("Executive signal brief"));
    await waitFor(driver, byText("Not generated yet"));
    fake.scriptChat([
      { message: { role: "assistant", content: "I am sorry, I cannot produce JSON for this project." }, done: true },
    ]);
    await click(driver, byButton("Generate"));
    await waitFor(driver, By.xpath("//option[normalize-space()='fake:1b']"), 20000);
    await click(driver, By.xpath("//div[@role='dialog']//button[normalize-space()='Generate']"));
    await waitFor(driver, byText("The model's answer could not be used; rule-based analysis kept."), 30000);
    assert.equal((await driver.findElements(byText("Analysis complete."))).length, 0);
    screenshotWindow(await findWindow("Tavorin"), path.join(shots, "insights-analysis-unusable.png"));
    await click(driver, By.xpath("//div[@role='dialog']//button[normalize-space()='Cancel']"));
    await waitFor(driver, byText("Not generated yet"));
    const stored = await driver.executeScript(
      "return [localStorage.getItem('tavorin-insights-analysis-generation'), localStorage.getItem('tavorin-insights-analysis-results')]",
    );
    assert.deepEqual(stored, [null, null]);
    await waitFor(
      driver,
      By.xpath(
        "//section[@aria-label='Summary']//p[starts-with(normalize-space(), '\"Harbour board\" is a kanban board used to run delivery work.')]",
      ),
    );
    // Each of the four texts opens whole, titled with the card and the text's name.
    await click(driver, By.xpath("//section[@aria-label='Risks']//button[normalize-space()='Expand']"));
    await waitFor(driver, By.xpath("//div[@role='dialog'][.//h2[normalize-space()='Harbour board risks']]"));
    screenshotWindow(await findWindow("Tavorin"), path.join(shots, "insights-analysis-expand.png"));
    await click(driver, By.xpath("//div[@role='dialog']//button[@aria-label='Close']"));
    await waitUntil(async () => (await driver.findElements(By.css("[role=dialog]"))).length === 0, 10000);
  });

  it("saves the Insights settings category with the page", { timeout: 120000 }, async () => {
    const { driver } = app;
    await driver.get("app://localhost/settings?category=insights");
    await waitFor(driver, By.xpath("//h2[normalize-space()='Insights']"), 30000);
    const field = await waitFor(
      driver,
      By.xpath("//label[.//span[normalize-space()='Recommendation refresh window']]//input"),
    );
    await field.clear();
    await field.sendKeys("3");
    const unit = await waitFor(driver, By.xpath("//label[.//span[normalize-space()='Retention unit']]//select"));
    await unit.sendKeys("Months");
    await click(driver, byButton("Save settings"));
    await waitFor(driver, byButton("Saved"), 20000);
    const rows = await sql(
      app,
      "SELECT key, value FROM workspace_settings WHERE key IN ('insights-settings', 'news-feed-settings') ORDER BY key",
      [],
      "workspace_db_select",
    );
    assert.deepEqual(
      rows.map((row) => [row.key, JSON.parse(row.value)]),
      [
        [
          "insights-settings",
          {
            recommendationRefreshAmount: 3,
            recommendationRefreshUnit: "weeks",
            trendsRefreshAmount: 1,
            trendsRefreshUnit: "weeks",
            newsFeedRefreshAmount: 2,
            newsFeedRefreshUnit: "days",
          },
        ],
        ["news-feed-settings", { retentionAmount: 2, retentionUnit: "months" }],
      ],
    );
  });
});
