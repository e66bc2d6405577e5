// History and search in the real window over a fixture workspace: the history
// page narrows its timeline by range and by project, and draws its badges
// without the inline custom property WebKit keeps memory for after every
// visit; search finds a project by its status text and marks the match.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By, Key } from "selenium-webdriver";
import { launchIntoApp } from "./harness.js";
import {
  byHeading,
  click,
  findWindow,
  screenshotWindow,
  startWindowManager,
  waitFor,
  waitUntil,
} from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";
const dayMs = 86_400_000;
const isoDaysAgo = (days) => new Date(Date.now() - days * dayMs).toISOString();

async function insertProject(app, id, name, description, status, createdAt, updatedAt) {
  const answer = await app.invoke("workspace_db_execute", {
    query:
      "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ($1, $2, $3, $4, 'standard', $5, $6, '{}')",
    bindValues: [id, name, description, status, createdAt, updatedAt],
  });
  assert.equal(answer.ok, true, JSON.stringify(answer));
}

const timelineLabels = (driver) =>
  driver.executeScript(
    "return [...document.querySelectorAll('main section[aria-label] > [title]')].map((row) => row.getAttribute('title'))",
  );

async function waitForTimeline(driver, expected) {
  await waitUntil(async () => (await timelineLabels(driver)).join("|") === expected.join("|"), 15000).catch(async () =>
    assert.deepEqual(await timelineLabels(driver), expected),
  );
}

async function choose(driver, label, optionText) {
  const select = await driver.findElement(By.css(`select[aria-label='${label}']`));
  await select.findElement(By.xpath(`./option[normalize-space()='${optionText}']`)).click();
}

describe("history and search", () => {
  let stopWindowManager;
  let app;
  before(async () => {
    stopWindowManager = await startWindowManager();
    app = await launchIntoApp();
    const apolloCreated = isoDaysAgo(0.01);
    await insertProject(app, "p-apollo", "Apollo", "Moon landing programme", "active", apolloCreated, apolloCreated);
    await insertProject(
      app,
      "p-borealis",
      "Borealis",
      "Northern wind farm",
      "archived",
      isoDaysAgo(40),
      isoDaysAgo(20),
    );
    await app.driver.navigate().refresh();
    await waitFor(app.driver, By.xpath("//section[@aria-label='Projects']//a[normalize-space()='Borealis']"));
  });
  after(async () => {
    await app?.close();
    await stopWindowManager?.();
  });

  it("filters the history by range and by project", async () => {
    const { driver } = app;
    await click(driver, By.xpath("//nav[@aria-label='Quick controls']//button[normalize-space()='History']"));
    await waitFor(driver, byHeading("Workspace activity"));
    await waitForTimeline(driver, ["Project created · Apollo"]);
    await choose(driver, "Range", "Past Month");
    await waitForTimeline(driver, ["Project created · Apollo", "Project updated · Borealis"]);
    await choose(driver, "Range", "All Time");
    await choose(driver, "Project", "Borealis");
    await waitForTimeline(driver, ["Project updated · Borealis", "Project created · Borealis"]);
    const badgeProperties = await driver.executeScript(
      "return [...document.querySelectorAll('main section[aria-label] [role=img]')].map((badge) => [...badge.style].filter((name) => name.startsWith('--')).length)",
    );
    assert.deepEqual(badgeProperties, [0, 0]);
    screenshotWindow(await findWindow("^Tavorin$"), path.join(shots, "tavorin-history.png"));
    await choose(driver, "Range", "Today");
    await waitFor(driver, By.xpath("//*[normalize-space()='No history entries in today.']"));
  });

  it("finds a project by its status text and marks the match", async () => {
    const { driver } = app;
    await click(driver, By.xpath("//nav[@aria-label='Quick controls']//button[normalize-space()='Search']"));
    await waitFor(driver, byHeading("Find projects and chats"));
    const field = await driver.findElement(By.css("input[aria-label='Search projects and chats']"));
    await waitUntil(
      async () =>
        (await driver.executeScript("return document.activeElement?.getAttribute('aria-label')")) ===
        "Search projects and chats",
    );
    await field.sendKeys("archiv");
    await waitFor(driver, By.xpath("//*[normalize-space()='1 match']"));
    screenshotWindow(await findWindow("^Tavorin$"), path.join(shots, "tavorin-search.png"));
    const marks = await driver.executeScript(
      "return [...document.querySelectorAll('main mark')].map((mark) => mark.textContent)",
    );
    assert.deepEqual(marks, ["archiv"]);
    await waitFor(
      driver,
      By.xpath("//a[contains(normalize-space(), 'Borealis Northern wind farm Project status: archived.')]"),
    );
    await field.sendKeys(..."archiv".split("").map(() => Key.BACK_SPACE), "zzz(");
    await waitFor(
      driver,
      By.xpath(
        "//*[normalize-space()='No results yet. Try a different keyword from a project name, description, or chat topic.']",
      ),
    );
  });
});
