// The insights hub in the real window: the sidebar's Zivezed opens it across
// all work, a task due today reads "Due today" (not overdue), "Complete" marks
// it done in the workspace database and "Defer +1 day" moves another task's due
// day by one (screenshots before and after); Scenario Mode with a fake Ollama
// whose reply hides its JSON in a think block and a fence shows four
// scenarios, "Modify Task" writes the chosen one into the task and the saved
// decision note shows in the knowledge base (screenshot).
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { startFakeOllama } from "../testing/node/fake-ollama.js";
import { launchIntoApp } from "./harness.js";
import { click, findWindow, screenshotWindow, startWindowManager, waitFor, waitUntil } from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";
const pad = (n) => String(n).padStart(2, "0");
const day = (offset) => {
  const d = new Date();
  d.setDate(d.getDate() + offset);
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`;
};

async function sql(app, query, bindValues = [], command = "workspace_db_execute") {
  const answer = await app.invoke(command, { query, bindValues });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
}

// Type-ahead in a select picks the first option of each letter typed, so a
// card is chosen by its value, as the change a user's pick makes.
const chooseCard = (driver, value) =>
  driver.executeScript(
    `const select = document.querySelector("select[aria-label='Cards']");
   Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, arguments[0]);
   select.dispatchEvent(new Event("change", { bubbles: true }));`,
    value,
  );

const storedTask = async (app, id) =>
  (await sql(app, "SELECT status, due_date FROM tasks WHERE id = $1", [id], "workspace_db_select"))[0];
const priority = (title) =>
  By.xpath(`//section[@aria-label="Today's Priorities"]//li[@aria-label=${JSON.stringify(title)}]`);
const inPriority = (title, xpath) =>
  By.xpath(`//section[@aria-label="Today's Priorities"]//li[@aria-label=${JSON.stringify(title)}]${xpath}`);

describe("the insights hub in the window", () => {
  let app;
  let fake;
  let stopWindowManager;
  before(async () => {
    stopWindowManager = await startWindowManager();
    fake = await startFakeOllama();
    app = await launchIntoApp();
    await sql(app, "INSERT OR REPLACE INTO workspace_settings (key, value) VALUES ('assistant-settings', $1)", [
      JSON.stringify({
        ollamaBaseUrl: fake.baseUrl,
        selectedOllamaModel: "fake:1b",
        selectedChatModelProvider: "ollama",
        selectedChatModelId: "fake:1b",
      }),
    ]);
    const now = new Date().toISOString();
    await sql(
      app,
      "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p1', 'Harbour', 'A new harbour', 'active', 'standard', $1, $1, '{}')",
      [now],
    );
    const item = (id, title, priorityName, due) =>
      sql(
        app,
        "INSERT INTO tasks (id, project_id, title, description, status, priority, owner, due_date, sort_order, metadata) VALUES ($1, 'p1', $2, '', 'todo', $3, 'Ana', $4, 0, '{}')",
        [id, title, priorityName, due],
      );
    await item("t-today", "Pour the quay", "high", day(0));
    await item("t-later", "Paint the cranes", "medium", day(4));
  });
  after(async () => {
    await app?.close();
    await fake?.close();
    await stopWindowManager?.();
  });

  it("shows a task due today as due today, completes it and defers another by a day", { timeout: 120000 }, async () => {
    const { driver } = app;
    await driver.get("app://localhost/home");
    await click(
      driver,
      By.xpath("//nav[@aria-label='Quick controls']//button[.//span[normalize-space()='Zivezed']]"),
      30000,
    );
    await waitFor(driver, By.xpath("//h1[starts-with(normalize-space(), 'Zivezed')]"), 30000);
    await waitFor(driver, inPriority("Pour the quay", "//span[normalize-space()='Due today']"), 20000);
    await waitFor(driver, inPriority("Paint the cranes", "//span[normalize-space()='Due in 4 days']"));
    // The sidebar opens the hub on the project in view or the first one listed.
    assert.match(await driver.getCurrentUrl(), /\/insights\?projectId=p1$/);
    screenshotWindow(await findWindow("Tavorin"), path.join(shots, "insights-hub-priorities.png"));

    await click(driver, inPriority("Paint the cranes", "//button[normalize-space()='Defer +1 day']"));
    await waitFor(driver, inPriority("Paint the cranes", "//span[normalize-space()='Due in 5 days']"), 20000);
    assert.equal((await storedTask(app, "t-later")).due_date, day(5));

    await click(driver, inPriority("Pour the quay", "//button[normalize-space()='Complete']"));
    await waitUntil(async () => (await storedTask(app, "t-today")).status === "done", 20000);
    await waitUntil(async () => (await driver.findElements(priority("Pour the quay"))).length === 0, 20000);
    screenshotWindow(await findWindow("Tavorin"), path.join(shots, "insights-hub-after-actions.png"));

    await chooseCard(driver, "momentum");
    await waitFor(
      driver,
      By.xpath("//section[@aria-label='Momentum']//div[dt[normalize-space()='Completed']]/dd[normalize-space()='1']"),
      20000,
    );
  });

  it(
    "tests a decision in Scenario Mode, applies it to the task and saves the decision note",
    { timeout: 120000 },
    async () => {
      const { driver } = app;
      const scenario = (name, scheduleImpact) => ({
        name,
        summary: `${name} plan for the cranes`,
        score: {
          value: 4,
          cost: "Medium",
          risk: "High",
          scheduleImpact,
          stakeholderImpact: "Mixed",
          confidence: "Medium",
          reversibility: "Moderate",
        },
        assumptions: [{ text: "Painters are free", confidence: "Medium", validation: "Call the painting crew" }],
        risks: [{ text: "Rain delays", severity: "High", mitigation: "Book a covered bay" }],
      });
      const answer = {
        scenarios: [
          scenario("Safe", "Delays"),
          scenario("Balanced", "Neutral"),
          scenario("Conservative", "Delays"),
          scenario("aggressive", "Compresses"),
        ],
        recommendation: {
          scenarioName: "Aggressive",
          reason: "The quay opens early",
          tradeoff: "Overtime cost",
          avoidWhen: "Budget is frozen",
          confidence: "High",
        },
      };
      fake.scriptChat([
        {
          message: {
            role: "assistant",
            content: `<think>Four options.</think>\n\`\`\`json\n${JSON.stringify(answer)}\n\`\`\``,
          },
          done: true,
        },
      ]);
      await chooseCard(driver, "scenario_mode");
      await waitFor(driver, By.xpath("//h2[normalize-space()='Decision Cockpit']"), 20000);
      // In the project's scope the project is fixed; across all work it is chosen.
      const projectChoice = await driver.findElements(By.css("select[aria-label='Scenario project selector']"));
      if (projectChoice.length) await projectChoice[0].sendKeys("Harbour");
      await waitFor(driver, By.xpath("//option[normalize-space()='[Task] Paint the cranes']"));
      await waitFor(driver, By.xpath("//option[normalize-space()='fake:1b']"), 20000);
      await (
        await waitFor(
          driver,
          By.css("textarea[placeholder='Describe what to change, what outcome you want, and constraints.']"),
        )
      ).sendKeys("Finish before the opening");
      await click(driver, By.xpath("//button[normalize-space()='Generate']"));
      await waitFor(
        driver,
        By.xpath("//*[@role='status'][starts-with(normalize-space(), 'Generated 4 scenarios with ollama/fake:1b')]"),
        30000,
      );
      const buttons = await (
        await waitFor(driver, By.css("[role=group][aria-label='Scenarios']"))
      ).findElements(By.css("button"));
      assert.equal(buttons.length, 4);
      await waitFor(
        driver,
        By.xpath("//button[@aria-pressed='true'][.//span[starts-with(normalize-space(), 'Aggressive')]]"),
      );
      screenshotWindow(await findWindow("Tavorin"), path.join(shots, "insights-hub-scenarios.png"));

      await click(driver, By.xpath("//button[normalize-space()='Modify Task']"));
      await waitFor(
        driver,
        By.xpath("//*[@role='status'][normalize-space()='Task updated with Aggressive scenario guidance.']"),
        20000,
      );
      const [task] = await sql(
        app,
        "SELECT priority, due_date, description FROM tasks WHERE id = 't-later'",
        [],
        "workspace_db_select",
      );
      assert.equal(task.priority, "critical");
      assert.equal(task.due_date, day(4));
      assert.match(
        task.description,
        /^Scenario Mode \(Aggressive\): aggressive plan for the cranes\nTradeoffs: value 4\/5, cost Medium, risk High\./,
      );

      await click(driver, By.xpath("//button[normalize-space()='Save Decision Note']"));
      await waitFor(
        driver,
        By.xpath("//*[@role='status'][normalize-space()='Saved decision note to project notes.']"),
        20000,
      );
      const notes = await sql(
        app,
        "SELECT title, content FROM notes WHERE project_id = 'p1'",
        [],
        "workspace_db_select",
      );
      assert.deepEqual(
        notes.map((note) => note.title),
        ["Scenario Decision: Aggressive"],
      );
      assert.match(
        notes[0].content,
        /^Decision tested: aggressive plan for the cranes\n\nRecommended path: Aggressive\nWhy: The quay opens early/,
      );
      await driver.get("app://localhost/projects/p1/knowledge");
      await waitFor(
        driver,
        By.xpath("//ul[@aria-label='Knowledge items']//*[normalize-space()='Scenario Decision: Aggressive.md']"),
        30000,
      );
      screenshotWindow(await findWindow("Tavorin"), path.join(shots, "insights-hub-decision-note.png"));
    },
  );
});
