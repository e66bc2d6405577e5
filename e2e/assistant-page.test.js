// The assistant page's composer and the mini chat in the real window, against
// a fake Ollama: the model and response controls save the settings, an empty
// thread shows its chat flow, a note taken from the knowledge-base picker
// reaches the model, a message sent from the mini chat appears in the same
// thread on the assistant page, "Open in Full Window" keeps the draft, and the
// local-AI banner shows its states with and without an `ollama` program.
import assert from "node:assert/strict";
import { chmodSync, mkdtempSync, writeFileSync } from "node:fs";
import { connect } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { Key } from "selenium-webdriver";
import { startFakeOllama } from "../testing/node/fake-ollama.js";
import { launchIntoApp, privateHome } from "./harness.js";
import { startPrivateKeyring } from "./private-keyring.js";
import {
  byButton,
  byLabel,
  byText,
  click,
  findWindow,
  screenshotWindow,
  startWindowManager,
  waitFor,
  waitUntil,
} from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";
const last = (content) => ({
  message: { role: "assistant", content },
  done: true,
  prompt_eval_count: 40,
  eval_count: 12,
});
const now = "2026-06-01T09:00:00.000Z";

async function seed(invoke, ollamaBaseUrl) {
  const run = async (query, bindValues = []) => {
    const result = await invoke("workspace_db_execute", { query, bindValues });
    assert.equal(result.ok, true, result.error);
  };
  await run(
    "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p1', 'Harbor', 'Online berth booking.', 'active', 'standard', $1, $1, '{}')",
    [now],
  );
  await run(
    "INSERT INTO notes (id, title, content, project_id, created_at, updated_at) VALUES ('n1', 'Dock rules', 'Boats leave the fuel dock within ten minutes.', 'p1', $1, $1)",
    [now],
  );
  const settings = {
    ollamaBaseUrl,
    selectedOllamaModel: "fake:1b",
    selectedChatModelProvider: "ollama",
    selectedChatModelId: "fake:1b",
    selectedBackgroundAgentProvider: "ollama",
    selectedBackgroundAgentModel: "fake:1b",
    followUpAgentEnabled: false,
    assistantAdvancedOllamaIdleTimeoutMs: 10000,
    assistantAdvancedRagTimeoutMs: 10000,
  };
  await run("INSERT OR REPLACE INTO workspace_settings (key, value) VALUES ('assistant-settings', $1)", [
    JSON.stringify(settings),
  ]);
}

// Whether something answers on the default Ollama port (another test's fake, say).
const defaultPortAnswers = () =>
  new Promise((resolve) => {
    const socket = connect(11434, "127.0.0.1");
    socket.once("connect", () => {
      socket.destroy();
      resolve(true);
    });
    socket.once("error", () => resolve(false));
  });

describe("the assistant page's composer and the mini chat", () => {
  let stopWindowManager;
  let keyring;
  let ollama;
  let app;
  let home;
  let window;

  before(async () => {
    stopWindowManager = await startWindowManager();
    keyring = await startPrivateKeyring();
    ollama = await startFakeOllama();
    home = privateHome();
    app = await launchIntoApp({ home, extraEnv: keyring.env });
    await seed(app.invoke, ollama.baseUrl);
    window = await findWindow("^Tavorin$");
  });
  after(async () => {
    await app?.close();
    await ollama?.close();
    keyring?.stop();
    await stopWindowManager?.();
  });

  const storedSettings = async () => {
    const rows = await app.invoke("workspace_db_select", {
      query: "SELECT value FROM workspace_settings WHERE key = 'assistant-settings'",
      bindValues: [],
    });
    assert.equal(rows.ok, true, rows.error);
    return JSON.parse(rows.value[0].value);
  };
  const chatRequests = () =>
    ollama.requests.filter((request) => request.path === "/api/chat" && request.body?.stream === true);
  const choose = async (label, value) => {
    const select = await waitFor(app.driver, { css: `select[aria-label='${label}']` }, 20000);
    await app.driver.wait(
      async () => (await select.findElements({ css: `option[value='${value}']` })).length > 0,
      20000,
    );
    await select.findElement({ css: `option[value='${value}']` }).click();
  };
  const flowCards = () =>
    app.driver.executeScript(
      "return [...document.querySelectorAll('[data-flow-card]')].map((card) => [...card.querySelectorAll('h4, p, li')].map((e) => e.textContent).join(' | '))",
    );

  it("saves the composer's choices and shows the chat flow of an empty thread", async () => {
    const { driver } = app;
    await driver.get("app://localhost/assistant");
    await waitFor(driver, byText("Chat Flow"), 20000);
    await choose("Model", "ollama::fake:1b");
    await choose("Project Context", "p1");
    await choose("Detail", "high");
    await click(driver, byButton("Model settings"));
    await choose("Output Format", "tables-lists");
    await (
      await waitFor(driver, { css: "textarea[aria-label='Message']" })
    ).sendKeys("How long may a boat stay at the fuel dock?");
    await waitUntil(async () => (await flowCards()).some((card) => card.includes("Considering 1 item in KB")), 20000);
    assert.deepEqual(await flowCards(), [
      "Prompt | How long may a boat stay at the fuel dock?",
      "Model | fake:1b | Reasoning: Medium",
      "Harbor | Project added for context. | Strategy on — no narratives yet | Considering 1 item in KB | Reviewing 0 project artifacts | Insights added to context",
      "Response | Reply to the query. | Detail: High | Format: Tables & Lists",
    ]);
    await waitUntil(async () => (await storedSettings()).assistantOutputFormat === "tables-lists", 10000);
    const saved = await storedSettings();
    assert.equal(saved.verbosityLevel, "high");
    assert.equal(saved.selectedChatModelId, "fake:1b");
    screenshotWindow(window, path.join(shots, "tavorin-assistant-chat-flow.png"));
  });

  it("sends a note taken from the knowledge-base picker to the model", async () => {
    const { driver } = app;
    ollama.scriptChat([last("Ten minutes at most.")]);
    await click(driver, byButton("Add from knowledge base"));
    await click(driver, { xpath: "//label[contains(normalize-space(), 'Dock rules')]/input" }, 20000);
    await click(driver, byButton("Add selected"));
    await waitFor(driver, {
      xpath: "//*[@aria-label='Composer attachments']//*[contains(normalize-space(), 'Dock rules')]",
    });
    await (await waitFor(driver, { css: "textarea[aria-label='Message']" })).sendKeys(Key.ENTER);
    await waitFor(driver, byText("Ten minutes at most."), 30000);
    const sent = chatRequests().at(-1).body.messages.at(-1).content;
    assert.match(sent, /\[ATTACHED FILES\][\s\S]*Dock rules[\s\S]*Boats leave the fuel dock within ten minutes\./);
    const system = chatRequests()
      .at(-1)
      .body.messages.map((message) => message.content)
      .join("\n");
    assert.match(system, /table|list/i, "the chosen output format is in the prompt");
  });

  it("sends from the mini chat into a thread the assistant page shows, and hands its draft to the page", async () => {
    const { driver } = app;
    await driver.get("app://localhost/home");
    await click(driver, byButton("Show mini-chat panel"), 20000);
    const box = await waitFor(driver, { css: "textarea[aria-label='Mini chat message']" }, 20000);
    await waitFor(driver, byText("Current chat setup"));
    ollama.scriptChat([last("The crane is blocked until Friday.")]);
    await box.sendKeys("When is the crane free?", Key.ENTER);
    await waitFor(
      driver,
      { xpath: "//*[@data-testid='mini-chat-messages']//*[normalize-space()='The crane is blocked until Friday.']" },
      30000,
    );
    screenshotWindow(window, path.join(shots, "tavorin-mini-chat.png"));
    const sent = chatRequests()
      .at(-1)
      .body.messages.map((message) => message.content)
      .join("\n");
    assert.doesNotMatch(sent, /Local-model latency is fine/, "the mini chat never adds the local-model rule");

    await (await waitFor(driver, { css: "textarea[aria-label='Mini chat message']" })).sendKeys("Keep this draft");
    await click(driver, byButton("Open in Full Window"));
    await waitUntil(async () => /\/assistant\/assistant-thread/.test(await driver.getCurrentUrl()), 20000);
    const page = await waitFor(driver, { css: "textarea[aria-label='Message']" }, 20000);
    await waitUntil(async () => (await page.getAttribute("value")) === "Keep this draft", 10000);
    await waitFor(driver, {
      xpath: "//*[@data-testid='assistant-messages']//*[normalize-space()='When is the crane free?']",
    });
    await waitFor(driver, {
      xpath: "//*[@data-testid='assistant-messages']//*[normalize-space()='The crane is blocked until Friday.']",
    });
    await waitFor(driver, { css: "h1" });
    assert.equal(
      await driver.executeScript(
        "return document.querySelector('section[aria-label=\"Assistant chat\"] h1')?.textContent",
      ),
      "When is the crane free?",
    );

    // Linked to the page now: the mini chat holds the page's draft, and what it sends appears on the page at once.
    await click(driver, byButton("Show mini-chat panel"));
    await click(driver, byButton("Chat Settings"));
    await click(driver, byLabel("Keep the panel beside the page"));
    const mini = await waitFor(driver, { css: "textarea[aria-label='Mini chat message']" });
    assert.equal(await mini.getAttribute("value"), "Keep this draft");
    ollama.scriptChat([last("Ask the harbour master.")]);
    await mini.sendKeys(Key.ENTER);
    await waitFor(
      driver,
      { xpath: "//*[@data-testid='assistant-messages']//*[normalize-space()='Keep this draft']" },
      30000,
    );
    await waitFor(
      driver,
      { xpath: "//*[@data-testid='assistant-messages']//*[normalize-space()='Ask the harbour master.']" },
      30000,
    );
    assert.equal(await page.getAttribute("value"), "", "the page's draft went with the message");
    screenshotWindow(window, path.join(shots, "tavorin-mini-chat-beside-page.png"));
  });

  it("finds the chat on the search page and opens it at the message found", async () => {
    const { driver } = app;
    await driver.get("app://localhost/search");
    const field = await waitFor(driver, { css: "input[aria-label='Search projects and chats']" }, 20000);
    await field.sendKeys("harbour master");
    await click(driver, { xpath: "//a[contains(normalize-space(), 'When is the crane free?')]" }, 20000);
    await waitUntil(
      async () => /\/assistant\/assistant-thread[^?]*\?message=/.test(await driver.getCurrentUrl()),
      20000,
    );
    // Shown, then dropped from the address.
    await waitUntil(async () => !(await driver.getCurrentUrl()).includes("message="), 10000);
    await waitFor(driver, {
      xpath: "//*[@data-testid='assistant-messages']//*[normalize-space()='Ask the harbour master.']",
    });
  });

  it("offers the local engine with and without an ollama program and stays away once dismissed", async () => {
    const { driver } = app;
    await driver.get("app://localhost/assistant");
    await waitFor(driver, byText("Enable Local AI (Recommended)"), 30000);
    await click(driver, byButton("Install Ollama (~30 seconds)"));
    await click(driver, byButton("Cancel"));
    await waitFor(driver, byText("Installation failed"), 10000);
    await waitFor(driver, byText("Ollama installation was cancelled."));
    screenshotWindow(window, path.join(shots, "tavorin-assistant-banner-failed.png"));

    // A program named ollama on PATH that serves nothing.
    const bin = mkdtempSync(path.join(tmpdir(), "tavorin-fake-ollama-"));
    writeFileSync(path.join(bin, "ollama"), "#!/bin/sh\necho 'ollama version is 0.6.2'\n");
    chmodSync(path.join(bin, "ollama"), 0o755);
    await app.close();
    app = await launchIntoApp({ home, extraEnv: { ...keyring.env, PATH: `${bin}:${process.env.PATH}` } });
    window = await findWindow("^Tavorin$");
    await app.driver.get("app://localhost/assistant");
    if (await defaultPortAnswers()) {
      // Another server answers on the default port: the engine reads as running, which a finished setup does not announce.
      await waitUntil(
        async () => (await app.driver.findElements({ css: "[aria-label='Local AI']" })).length === 0,
        30000,
      );
    } else {
      await waitFor(app.driver, byText("Ollama is installed but not running"), 30000);
      await waitFor(app.driver, byButton("Start Ollama"));
      screenshotWindow(window, path.join(shots, "tavorin-assistant-banner-not-running.png"));
    }

    await app.close();
    app = await launchIntoApp({ home, extraEnv: keyring.env });
    await app.driver.get("app://localhost/assistant");
    await click(app.driver, byButton("Skip"), 30000);
    await waitUntil(async () => (await storedSettings()).ollamaSetupDismissed === true, 10000);
    await app.close();
    app = await launchIntoApp({ home, extraEnv: keyring.env });
    window = await findWindow("^Tavorin$");
    await app.driver.get("app://localhost/assistant");
    await waitFor(app.driver, byText("Chat Flow"), 20000);
    assert.equal(
      (await app.driver.findElements({ css: "[aria-label='Local AI']" })).length,
      0,
      "a dismissed banner stays hidden after a restart",
    );
  });
});
