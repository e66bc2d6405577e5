// Marlux Engine in the work-item generation dialog, in the real window against
// the fake hosted service: signed out the dialog offers only the local model;
// signed in it lists "Marlux Engine", and a generation through it reaches the
// service's routing route with the chat client's body and stores the tasks of
// the routed answer.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By, until } from "selenium-webdriver";
import { startFakeHostedService } from "../testing/node/fake-hosted-service.js";
import { startFakeOllama } from "../testing/node/fake-ollama.js";
import { launchIntoApp } from "./harness.js";
import { startPrivateKeyring } from "./private-keyring.js";
import {
  byButton,
  click,
  findWindow,
  screenshotWindow,
  startWindowManager,
  waitFor,
  waitUntil,
} from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";
const dialogTitle = By.xpath("//h2[normalize-space()='Generate tasks']");

async function sql(app, query, bindValues = [], command = "workspace_db_execute") {
  const answer = await app.invoke(command, { query, bindValues });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
}

// The sidebar footer's account button names the signed-in e-mail.
const footerLabel = (driver) =>
  driver.executeScript(`
    const region = document.querySelector("[role=region][aria-label='Account'], [role=region][aria-label='Local workspace']");
    return region ? region.querySelector("button[aria-haspopup=menu]").innerText.trim() : null;`);

async function enabledField(driver, css) {
  const field = await waitFor(driver, By.css(css), 20000);
  await driver.wait(until.elementIsEnabled(field), 20000);
  return field;
}

const optionLabels = (driver) =>
  driver.executeScript("return [...document.querySelectorAll('select option')].map((o) => o.textContent.trim())");

async function openGenerateDialog(driver) {
  await click(driver, byButton("Task"), 30000);
  await click(driver, By.xpath("//*[@role='menuitem'][normalize-space()='Generate Tasks']"));
  await waitFor(driver, dialogTitle);
  await waitFor(driver, By.xpath("//option[normalize-space()='fake:1b']"), 20000);
}

describe("Marlux Engine in the generation dialog", () => {
  let service;
  let keyring;
  let ollama;
  let app;
  let stopWindowManager;
  before(async () => {
    stopWindowManager = await startWindowManager();
    service = await startFakeHostedService();
    keyring = await startPrivateKeyring();
    ollama = await startFakeOllama();
    app = await launchIntoApp({
      extraEnv: {
        ...keyring.env,
        TAVORIN_ACCOUNT_WEB_BASE_URL: service.webBase,
        TAVORIN_ACCOUNT_API_BASE_URL: service.apiBase,
        TAVORIN_ACCOUNT_CA_BUNDLE: service.caBundle,
      },
    });
    const now = new Date().toISOString();
    const artifact = {
      id: "action-gantt",
      type: "gantt_chart",
      title: "Launch plan",
      description: "The launch",
      createdAt: now,
    };
    await sql(
      app,
      "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p1', 'Apollo', 'Moon launch', 'active', 'standard', $1, $1, $2)",
      [now, JSON.stringify({ actionItems: [artifact] })],
    );
    await sql(app, "INSERT OR REPLACE INTO workspace_settings (key, value) VALUES ('assistant-settings', $1)", [
      JSON.stringify({
        ollamaBaseUrl: ollama.baseUrl,
        selectedOllamaModel: "fake:1b",
        selectedChatModelProvider: "ollama",
        selectedChatModelId: "fake:1b",
      }),
    ]);
  });
  after(async () => {
    await app?.close();
    keyring?.stop();
    await ollama?.close();
    await service?.close();
    await stopWindowManager?.();
  });

  it(
    "offers Marlux Engine only while signed in and generates through the routing route",
    { timeout: 240000 },
    async () => {
      const { driver } = app;
      await driver.get("app://localhost/projects/p1/actions/action-gantt");
      await openGenerateDialog(driver);
      assert.ok(
        !(await optionLabels(driver)).includes("Marlux Engine"),
        "signed out, the hosted routing is not offered",
      );
      await click(driver, byButton("Close"));
      await waitUntil(async () => (await driver.findElements(dialogTitle)).length === 0, 10000);

      // Signing in on the account page, as a user does.
      await service.control("POST", "accounts", { email: "pat@example.com", password: "correct horse" });
      await driver.get("app://localhost/account");
      const email = await enabledField(driver, "input[type=email]");
      const password = await enabledField(driver, "input[type=password]");
      await email.sendKeys("pat@example.com");
      await password.sendKeys("correct horse");
      await click(driver, By.xpath("//button[@type='submit'][normalize-space()='Sign in']"));
      await waitUntil(async () => (await footerLabel(driver)) === "pat@example.com", 30000);
      await driver.get("app://localhost/projects/p1/actions/action-gantt");

      await openGenerateDialog(driver);
      await waitUntil(async () => (await optionLabels(driver)).includes("Marlux Engine"), 20000).catch(
        async (error) => {
          screenshotWindow(await findWindow("Tavorin"), path.join(shots, "generate-tasks-marlux-missing.png"));
          throw new Error(`${error.message}: the dialog offers ${JSON.stringify(await optionLabels(driver))}`);
        },
      );
      const select = await driver.findElement(By.xpath("//select[.//option[normalize-space()='Marlux Engine']]"));
      await select.findElement(By.xpath(".//option[normalize-space()='Marlux Engine']")).click();
      screenshotWindow(await findWindow("Tavorin"), path.join(shots, "generate-tasks-marlux.png"));

      const tasks = [1, 2, 3].map((i) => ({
        title: `Routed step ${i}`,
        description: "From the hosted routing",
        priority: "medium",
      }));
      await service.control("POST", "log/clear");
      await service.control("POST", "next", {
        method: "POST",
        path: "/v1/velomar/marlux/route",
        body: JSON.stringify({ content: `\`\`\`json\n${JSON.stringify({ tasks })}\n\`\`\``, model: "marlux-auto" }),
      });
      await driver
        .findElement(By.css("textarea[placeholder^='Describe the tasks']"))
        .sendKeys("Plan the launch rehearsal");
      await click(driver, byButton("Generate"));
      await waitUntil(async () => (await driver.findElements(dialogTitle)).length === 0, 30000);

      const routed = (await service.control("GET", "log")).requests.filter(
        (entry) => entry.target === "/v1/velomar/marlux/route",
      );
      assert.equal(routed.length, 1);
      const body = JSON.parse(routed[0].body);
      // The chat client's fields; the generation gives no temperature or top-p of its own, which JSON leaves out.
      const fields = ["messages", "model", "reasoningLevel", "temperature", "topP", "verbosityLevel"];
      assert.ok(
        Object.keys(body).every((key) => fields.includes(key)),
        Object.keys(body).join(", "),
      );
      assert.equal(body.model, "marlux-auto");
      assert.ok(
        Array.isArray(body.messages) &&
          body.messages.some((m) => m.role === "user" && m.content.includes("Plan the launch rehearsal")),
      );
      assert.match(routed[0].headers.authorization ?? "", /^Bearer /);
      assert.equal(ollama.requests.filter((r) => r.path === "/api/chat").length, 0, "nothing went to the local model");

      const generated = await sql(
        app,
        "SELECT title FROM tasks WHERE json_extract(metadata, '$.generatedTask') = 1 ORDER BY sort_order",
        [],
        "workspace_db_select",
      );
      assert.deepEqual(
        generated.map((row) => row.title),
        tasks.map((task) => task.title),
      );
      await app.invoke("auth_logout");
    },
  );
});
