// The Strategy section in the real window with a fake Ollama: the brief is
// autosaved into the project's metadata, an unsaved local draft comes back
// and is saved after a reopen, search takes any text literally, Generate fills
// the brief and a Refine answer that leaves a field out keeps that field.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By, Key } from "selenium-webdriver";
import { startFakeOllama } from "../testing/node/fake-ollama.js";
import { launchIntoApp } from "./harness.js";
import {
  byButton,
  byTab,
  byText,
  click,
  doubleClickOnScreen,
  findWindow,
  screenshotWindow,
  startWindowManager,
  waitFor,
  waitUntil,
  windowGeometry,
} from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";
const byPlaceholder = (text) => By.css(`textarea[placeholder="${text}"]`);
const goalsField = byPlaceholder("What are the primary goals for this project?");

async function sql(app, command, query, bindValues = []) {
  const answer = await app.invoke(command, { query, bindValues });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
}

async function storedBrief(app) {
  const rows = await sql(app, "workspace_db_select", "SELECT metadata FROM projects WHERE id = 'p1'");
  return JSON.parse(rows[0].metadata);
}

// Types into a field and waits until the page holds the text.
async function typeInto(driver, locator, text) {
  const field = await waitFor(driver, locator, 15000);
  await field.sendKeys(text);
  await waitUntil(async () => (await field.getAttribute("value")).endsWith(text), 10000);
}

const chunk = (content, done = false) => ({ message: { role: "assistant", content }, done });

// Types the answers of the Generate wizard's seven questions and walks to its
// model step.
async function fillBriefQuestions(driver) {
  for (const placeholder of [
    "Who is involved?",
    "What is the project?",
    "Where does this happen?",
    "When does it matter?",
    "Why does it matter?",
    "How will it be done?",
  ]) {
    await typeInto(driver, byPlaceholder(placeholder), `${placeholder} answer`);
    await click(driver, byButton("Next"));
  }
  await click(driver, byButton("Next"));
  await click(driver, byButton("Next"));
}

describe("the strategy brief", () => {
  let stopWindowManager;
  let fake;
  before(async () => {
    stopWindowManager = await startWindowManager();
    fake = await startFakeOllama();
  });
  after(async () => {
    await fake?.close();
    await stopWindowManager?.();
  });

  it("autosaves, restores a local draft, searches literally, generates and refines", { timeout: 240000 }, async () => {
    const app = await launchIntoApp();
    try {
      const now = new Date().toISOString();
      await sql(
        app,
        "workspace_db_execute",
        "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p1', 'Harbour', '', 'active', 'standard', $1, $1, $2)",
        [now, JSON.stringify({ newsFeed: { keep: true } })],
      );
      await sql(
        app,
        "workspace_db_execute",
        "INSERT OR REPLACE INTO workspace_settings (key, value) VALUES ('assistant-settings', $1)",
        [
          JSON.stringify({
            ollamaBaseUrl: fake.baseUrl,
            selectedOllamaModel: "fake:1b",
            selectedChatModelProvider: "ollama",
            selectedChatModelId: "fake:1b",
          }),
        ],
      );
      const { driver } = app;
      await driver.get("app://localhost/projects/p1/planning");
      await waitFor(driver, byText("Strategy Workspace"), 30000);

      // Autosave writes only the brief; other metadata stays.
      (await waitFor(driver, goalsField)).sendKeys("Win two harbour pilots");
      await waitUntil(
        async () => (await storedBrief(app)).strategyWorkspace?.intent?.goals === "Win two harbour pilots",
        15000,
      );
      assert.deepEqual((await storedBrief(app)).newsFeed, { keep: true });
      // The page clears its own draft once the save's answer is back; a draft
      // planted before that would be cleared with it.
      await waitUntil(
        async () => await driver.executeScript(`return localStorage.getItem("tavorin:strategy-draft:v1:p1") === null`),
        15000,
      );

      // An edit that never reached the database comes back from the local draft and is saved.
      await driver.executeScript(
        `const draft = { context: { version: 1, intent: { goals: "Draft kept offline" }, situation: {}, gapsNeeds: {} }, updatedAt: new Date().toISOString() };
         localStorage.setItem("tavorin:strategy-draft:v1:p1", JSON.stringify(draft));`,
      );
      await driver.navigate().refresh();
      await waitUntil(
        async () => (await (await waitFor(driver, goalsField, 30000)).getAttribute("value")) === "Draft kept offline",
        15000,
      );
      await waitUntil(
        async () => (await storedBrief(app)).strategyWorkspace?.intent?.goals === "Draft kept offline",
        15000,
      );
      await waitUntil(
        async () =>
          (await driver.executeScript("return localStorage.getItem('tavorin:strategy-draft:v1:p1')")) === null,
        15000,
      );

      // Search takes "c++" as text; a one-character query shows nothing.
      const search = await waitFor(driver, By.css("input[aria-label='Search strategy']"));
      await search.sendKeys("c++");
      await waitFor(driver, byText("No matching strategy content yet."));
      await search.sendKeys(Key.BACK_SPACE, Key.BACK_SPACE, Key.BACK_SPACE, "d");
      await waitUntil(
        async () => (await driver.findElements(byText("No matching strategy content yet."))).length === 0,
        10000,
      );
      await search.sendKeys(Key.BACK_SPACE, "offline draft");
      await waitFor(driver, By.xpath("//section[@aria-label='Search results']//button[contains(., 'Intent')]"));
      await driver.navigate().refresh();
      await waitFor(driver, goalsField, 30000);

      // Generate fills all three sections from the model's answer.
      const answer = {
        intent: {
          goals: "Sign two pilots by June.",
          desiredOutcome: "Paid pilots.",
          successCriteria: "Two contracts.",
          purpose: "Fund growth.",
          stakeholders: "Port authority.",
          constraints: "Small team.",
        },
        situation: {
          currentState: "Demo ready.",
          knownFacts: "Three leads.",
          availableResources: "Two engineers.",
          existingKnowledge: "Interviews.",
          progress: "Beta done.",
          assumptions: "Budgets hold.",
        },
        gapsNeeds: {
          missingInformation: "Pricing.",
          blockers: "Procurement.",
          risks: "Competitor.",
          dependencies: "Legal.",
          openDecisions: "Region.",
          neededResources: "Sales help.",
        },
      };
      fake.scriptChat([chunk(JSON.stringify(answer).slice(0, 40)), chunk(JSON.stringify(answer).slice(40), true)]);
      await click(driver, byButton("Generate"));
      await fillBriefQuestions(driver);
      await waitFor(driver, byText("Generate will overwrite your current strategy draft. Continue?"));
      const window = await findWindow("^Tavorin$");
      screenshotWindow(window, path.join(shots, "planning-strategy-wizard.png"));
      await click(driver, By.xpath("//div[@role='dialog']//button[normalize-space()='Generate']"));
      await waitFor(driver, byText("Strategy generated"), 30000);
      await waitUntil(
        async () => (await storedBrief(app)).strategyWorkspace?.gapsNeeds?.neededResources === "Sales help.",
        15000,
      );
      const request = fake.requests.filter((entry) => entry.path === "/api/chat").at(-1).body;
      assert.equal(request.options.num_predict, 2400);
      assert.deepEqual(request.format.required, ["intent", "situation", "gapsNeeds"]);
      assert.match(request.messages[1].content, /Who: Who is involved\? answer/);

      // A Refine answer without a field keeps that field; an explicit "" clears one.
      fake.scriptChat([
        chunk(
          JSON.stringify({ intent: { goals: "Sign three pilots by June." }, situation: { assumptions: "" } }),
          true,
        ),
      ]);
      // The toast sits over the header's buttons until it leaves.
      await waitUntil(async () => (await driver.findElements(byText("Strategy generated"))).length === 0, 20000);
      await click(driver, byButton("Refine"));
      await typeInto(driver, byPlaceholder("Describe what should change in the strategy..."), "Aim for three pilots.");
      await click(driver, byButton("Next"));
      await waitFor(driver, byText("Review the revision request"));
      await click(driver, byButton("Next"));
      await waitFor(driver, byText("Refine will overwrite your current strategy draft. Continue?"));
      await click(driver, By.xpath("//div[@role='dialog']//button[normalize-space()='Refine']"));
      await waitFor(driver, byText("Strategy refined"), 30000);
      await waitUntil(
        async () => (await storedBrief(app)).strategyWorkspace?.intent?.goals === "Sign three pilots by June.",
        15000,
      );
      const refined = (await storedBrief(app)).strategyWorkspace;
      assert.equal(refined.intent.purpose, "Fund growth.");
      assert.equal(refined.gapsNeeds.risks, "Competitor.");
      assert.equal(refined.situation.assumptions, "");
      assert.deepEqual((await storedBrief(app)).newsFeed, { keep: true });
      screenshotWindow(window, path.join(shots, "planning-strategy-brief.png"));

      await click(driver, By.xpath("//button[.//span[normalize-space()='Frameworks']]"));
      await waitFor(driver, byText("Framework Preview"));
      screenshotWindow(window, path.join(shots, "planning-framework-preview.png"));
    } catch (error) {
      screenshotWindow(await findWindow("^Tavorin$"), path.join(shots, "planning-failure.png"));
      throw error;
    } finally {
      await app.close();
    }
  });

  it("drafts SCQA and OPORD frameworks, drops a cancelled answer and previews SWOT", { timeout: 300000 }, async () => {
    const app = await launchIntoApp();
    try {
      const now = new Date().toISOString();
      const brief = {
        version: 1,
        intent: { goals: "Sign two pilots.", stakeholders: "Port authority.", purpose: "Fund the fleet." },
        situation: { currentState: "Demo ready.", progress: "Beta done.", availableResources: "Two tugs." },
        gapsNeeds: { risks: "Competitor.", neededResources: "Sales help." },
      };
      await sql(
        app,
        "workspace_db_execute",
        "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p2', 'Quay', '', 'active', 'standard', $1, $1, $2)",
        [now, JSON.stringify({ strategyWorkspace: brief })],
      );
      await sql(
        app,
        "workspace_db_execute",
        "INSERT OR REPLACE INTO workspace_settings (key, value) VALUES ('assistant-settings', $1)",
        [
          JSON.stringify({
            ollamaBaseUrl: fake.baseUrl,
            selectedOllamaModel: "fake:1b",
            selectedChatModelProvider: "ollama",
            selectedChatModelId: "fake:1b",
          }),
        ],
      );
      const { driver } = app;
      const window = await findWindow("^Tavorin$");
      const dialogButton = (label) => By.xpath(`//div[@role='dialog']//button[normalize-space()='${label}']`);
      const addFramework = async (templateName, customName = "") => {
        await driver.get("app://localhost/projects/p2/planning");
        await click(driver, By.xpath("//button[.//span[normalize-space()='Frameworks']]"), 30000);
        await click(driver, byButton("Add Framework"));
        if (customName)
          await (await waitFor(driver, By.css("input[placeholder='Optional custom name']"))).sendKeys(customName);
        await click(
          driver,
          By.xpath(`//div[@role='dialog']//button[.//span[starts-with(normalize-space(), '${templateName}')]]`),
        );
        await click(driver, dialogButton("Create"));
        await waitUntil(async () => (await driver.findElements(By.xpath("//div[@role='dialog']"))).length === 0, 15000);
      };

      // SCQA through the strategy page's Generate: the wizard opens prefilled from the brief.
      await addFramework("SCQA Framework");
      await click(driver, byButton("Generate"));
      await waitFor(driver, byText("Generate SCQA"), 30000);
      assert.equal(
        await (await waitFor(driver, byPlaceholder("Who is involved?"))).getAttribute("value"),
        "Port authority.",
      );
      // A quick double click on Next goes one step on, never past the next one.
      const next = await (await waitFor(driver, dialogButton("Next"))).getRect();
      const origin = windowGeometry(window);
      await doubleClickOnScreen(origin.x + next.x + next.width / 2, origin.y + next.y + next.height / 2);
      await waitFor(driver, byPlaceholder("What is the project?"));
      assert.equal((await driver.findElements(byPlaceholder("Where does this happen?"))).length, 0);
      await click(driver, dialogButton("Back"));
      await waitFor(driver, byPlaceholder("Who is involved?"));
      for (let step = 0; step < 8; step += 1) await click(driver, dialogButton("Next"));
      await waitFor(driver, byText("Generate will overwrite your current SCQA draft. Continue?"));

      // A cancelled Generate keeps the draft even when its answer arrives afterwards.
      fake.scriptChat([{ gate: true }, chunk(JSON.stringify({ context: "Late answer that must be dropped." }), true)]);
      await click(driver, dialogButton("Generate"));
      await waitFor(driver, dialogButton("Generating"));
      await click(driver, dialogButton("Cancel"));
      await waitFor(driver, dialogButton("Generate"));
      fake.release();
      fake.scriptChat([
        chunk(
          JSON.stringify({
            context: "Quay runs weekly sailings",
            risks: "Fuel costs; Crew turnover",
            executiveSummary: "Pilot two routes",
          }),
          true,
        ),
      ]);
      await click(driver, dialogButton("Generate"));
      await waitUntil(async () => (await driver.findElements(By.xpath("//div[@role='dialog']"))).length === 0, 30000);
      const versions = await waitFor(driver, By.css("button[aria-label='Versions']"));
      await waitUntil(async () => (await versions.getText()).includes("Version 1 · Generated"), 10000);
      await waitUntil(
        async () =>
          (await sql(app, "workspace_db_select", "SELECT context, risks FROM scqa_entries"))[0]?.context ===
          "Quay runs weekly sailings.",
        15000,
      );
      assert.equal(
        (await sql(app, "workspace_db_select", "SELECT risks FROM scqa_entries"))[0].risks,
        "- Fuel costs.\n- Crew turnover.",
      );
      await click(driver, byButton("Versions"));
      assert.equal(
        (await driver.findElements(By.xpath("//li[.//span[contains(., 'Version')]]"))).length,
        1,
        "the cancelled answer added no version",
      );
      await click(driver, byButton("Close"));
      screenshotWindow(window, path.join(shots, "planning-scqa-editor.png"));
      await click(driver, byButton("Preview"));
      await waitFor(driver, byText("Executive Summary"));
      screenshotWindow(window, path.join(shots, "planning-scqa-preview.png"));

      // OPORD with the military audience: its sentence reaches the model and nested answers fill the fields.
      await addFramework("OPORD (Operations Order)");
      await click(driver, byButton("Open"));
      await waitFor(driver, byText("Five-paragraph strategy workspace"), 30000);
      assert.equal(
        (await driver.findElements(By.xpath("//nav[@aria-label='OPORD paragraphs']//button[@role='tab']"))).length,
        5,
      );
      fake.scriptChat([
        chunk(
          JSON.stringify({
            Mission: { "Mission statement": "Secure two pilot routes by June" },
            "execution.commanders_intent.key_tasks": ["Qualify leads", "Ship the demo", "Close one client"],
          }),
          true,
        ),
      ]);
      await click(driver, byButton("Generate"));
      await click(driver, By.xpath("//div[@role='dialog']//button[.//span[normalize-space()='Military / Tactical']]"));
      await click(driver, dialogButton("Next"));
      for (const placeholder of [
        "Who is involved?",
        "What is the operation?",
        "Where does this happen?",
        "When does it matter?",
        "Why does it matter?",
        "How will it be done?",
      ]) {
        await typeInto(driver, byPlaceholder(placeholder), "Harbour crews");
        await click(driver, dialogButton("Next"));
      }
      await click(driver, dialogButton("Next"));
      await click(driver, dialogButton("Next"));
      await click(driver, dialogButton("Generate"));
      await waitUntil(async () => (await driver.findElements(By.xpath("//div[@role='dialog']"))).length === 0, 30000);
      const opord = fake.requests.filter((entry) => entry.path === "/api/chat").at(-1).body;
      assert.match(opord.messages[0].content, /PLANNING AUDIENCE: Military and tactical operations\./);
      assert.equal(opord.options.num_predict, 5200);
      await click(driver, byTab("Mission"));
      const statement = await waitFor(driver, By.css("textarea[aria-label='Mission statement']"));
      assert.equal(await statement.getAttribute("value"), "Secure two pilot routes by June.");
      await waitUntil(
        async () =>
          (
            await sql(
              app,
              "workspace_db_select",
              "SELECT content FROM framework_sections WHERE section_key = 'execution.commanders_intent.key_tasks'",
            )
          )[0]?.content === "Qualify leads.\nShip the demo.\nClose one client.",
        15000,
      );
      screenshotWindow(window, path.join(shots, "planning-opord-editor.png"));

      // The Strategy page's Framework Fields show what the OPORD stores, not
      // the brief's mapped texts.
      await driver.get("app://localhost/projects/p2/planning");
      await click(driver, By.xpath("//button[.//span[normalize-space()='Frameworks']]"), 30000);
      await click(driver, By.xpath("//select/option[starts-with(normalize-space(), 'OPORD')]"));
      await waitFor(
        driver,
        By.xpath(
          "//p[normalize-space()='Mission statement']/following-sibling::p[normalize-space()='Secure two pilot routes by June.']",
        ),
        15000,
      );
      screenshotWindow(window, path.join(shots, "planning-opord-framework-fields.png"));

      // The custom name takes at most 50 characters; it used to take a few more
      // and leave Create disabled.
      const longName = "Harbour position for both pilot routes and the barge fleet";
      assert.ok(longName.length > 50);
      await addFramework("SWOT Analysis", longName);
      await waitUntil(
        async () =>
          (
            await sql(
              app,
              "workspace_db_select",
              "SELECT title FROM framework_instances WHERE title LIKE 'Harbour position%'",
            )
          )[0]?.title === longName.slice(0, 50),
        15000,
      );
      await click(driver, byButton("Open"));
      await waitFor(driver, byText("Strategic position workspace"), 30000);
      assert.equal(await (await waitFor(driver, byButton("Revise"))).isEnabled(), false);
      screenshotWindow(window, path.join(shots, "planning-swot-editor.png"));
    } catch (error) {
      screenshotWindow(await findWindow("^Tavorin$"), path.join(shots, "planning-failure.png"));
      throw error;
    } finally {
      await app.close();
    }
  });
});
