// The two AI categories of the settings page in the real window, with a real
// keyring in a private session, fake cloud providers and a fake `ollama`
// program: a key saved on leaving its field lives in the keyring while the row
// holds only the sentinel, a refused key shows "API key invalid", "Restart
// Ollama" starts the server with the chosen parallelism, and "Refresh" brings a
// newly installed model into a framework's Generate dialog without a reload.
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By, Key } from "selenium-webdriver";
import { startFakeOllama } from "../testing/node/fake-ollama.js";
import { startFakeProviders } from "../testing/node/fake-providers.js";
import { launchIntoApp, privateHome } from "./harness.js";
import { startPrivateKeyring } from "./private-keyring.js";
import {
  byButton,
  byLink,
  byText,
  click,
  findWindow,
  pause,
  screenshotWindow,
  startWindowManager,
  waitFor,
  waitUntil,
} from "./window-tools.js";

const shots = process.env.TAVORIN_SCREENSHOT_DIR ?? "/tmp";
const acceptedKey = "sk-proj-AcceptedFakeKey0123456789";
const enteredKey = "sk-proj-EnteredFakeKey9876543210";

function freePort() {
  return new Promise((resolve) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// `ollama --version` answers a version; `ollama serve` writes its environment
// to the record file and then answers the Ollama API on OLLAMA_HOST, as the
// real server would.
function installFakeOllama(home, record) {
  const bin = path.join(home.env.XDG_DATA_HOME, "app.tavorin.desktop", "ollama", "bin");
  mkdirSync(bin, { recursive: true });
  const server =
    `const http=require("http");const [h,p]=(process.env.OLLAMA_HOST||"127.0.0.1:11434").split(":");` +
    `http.createServer((q,s)=>{s.setHeader("Content-Type","application/json");` +
    `s.end(q.url==="/api/tags"?JSON.stringify({models:[{name:"llama3:8b",size:1,modified_at:"2026-01-01T00:00:00Z"}]}):JSON.stringify({version:"0.0.0-test"}));}).listen(Number(p),h);`;
  const program = path.join(bin, "ollama");
  writeFileSync(
    program,
    `#!/bin/sh
if [ "$1" = "--version" ]; then echo "ollama version 0.0.0-test"; exit 0; fi
if [ "$1" = "serve" ]; then
  env > "${record}.part" && mv "${record}.part" "${record}"
  exec "${process.execPath}" -e '${server}'
fi
exit 1
`,
  );
  chmodSync(program, 0o755);
}

describe("the AI settings in the window", () => {
  let stopWindowManager;
  let keyring;
  let providers;
  let ollama;
  let app;
  let window;
  let record;

  before(async () => {
    stopWindowManager = await startWindowManager();
    keyring = await startPrivateKeyring();
    providers = await startFakeProviders({ key: acceptedKey });
    ollama = await startFakeOllama();
    const home = privateHome();
    record = path.join(home.root, "ollama-serve.env");
    installFakeOllama(home, record);
    app = await launchIntoApp({
      home,
      extraEnv: {
        ...keyring.env,
        TAVORIN_OPENAI_BASE_URL: providers.baseUrl,
        OLLAMA_HOST: `127.0.0.1:${await freePort()}`,
      },
    });
    window = await findWindow("^Tavorin$");
  });
  after(async () => {
    await app?.close();
    await ollama?.close();
    await providers?.close();
    keyring?.stop();
    await stopWindowManager?.();
  });

  const storedSettings = async () => {
    const rows = await app.invoke("workspace_db_select", {
      query: "SELECT value FROM workspace_settings WHERE key = 'assistant-settings'",
      bindValues: [],
    });
    assert.equal(rows.ok, true, rows.error);
    return rows.value[0] ? JSON.parse(rows.value[0].value) : null;
  };
  // The toasts sit over the header's buttons, as they would for the user.
  const dismissToasts = async () => {
    for (const close of await app.driver.findElements(byButton("Dismiss toast")))
      await close.click().catch(() => undefined);
    await waitUntil(async () => (await app.driver.findElements(byButton("Dismiss toast"))).length === 0, 10000);
  };
  // A button whose title sits in a span beside its description.
  const spannedButton = (title) => ({ xpath: `//button[.//span[normalize-space()='${title}']]` });
  const field = (label) =>
    app.driver.findElement({ xpath: `//label[normalize-space()='${label}']/following::input[1]` });

  it("keeps a key in the keyring, refuses a wrong one and saves the draft without touching it", async () => {
    const { driver } = app;
    await driver.get("app://localhost/settings?category=ai-provider");
    await waitFor(driver, byText("AI API Keys"), 20000);
    const openai = await field("ChatGPT / OpenAI");
    assert.equal(await openai.getAttribute("type"), "password");
    assert.equal(await openai.getAttribute("autocomplete"), "off");
    await openai.sendKeys(enteredKey, Key.TAB);

    await waitUntil(async () => (await storedSettings())?.apiKeys?.openai === "__zqaamt__", 15000);
    assert.equal(keyring.lookup("tavorin.assistant.provider-key_openai"), enteredKey);
    assert.ok(!JSON.stringify(await storedSettings()).includes(enteredKey), "the row must not hold the key");

    await click(driver, byButton("Validate ChatGPT / OpenAI"));
    await waitFor(driver, byText("API key invalid"), 15000);
    await waitFor(driver, byText("ChatGPT / OpenAI key could not be validated."));
    const check = providers.requests.find((r) => r.route === "GET /v1/models");
    assert.equal(check?.headers.authorization, `Bearer ${enteredKey}`);
    await waitUntil(async () => (await storedSettings())?.apiKeyValidation?.openai?.state === "invalid", 15000);
    await pause(300);
    screenshotWindow(window, path.join(shots, "tavorin-service-providers.png"));

    await dismissToasts();
    const baseUrl = await field("Ollama base URL");
    await baseUrl.clear();
    await baseUrl.sendKeys(ollama.baseUrl);
    await click(driver, byButton("Save settings"));
    await waitFor(driver, byText("Settings saved"), 15000);
    await waitUntil(async () => (await storedSettings())?.ollamaBaseUrl === ollama.baseUrl, 15000);
    assert.equal(keyring.lookup("tavorin.assistant.provider-key_openai"), enteredKey);
  });

  it("restarts Ollama with the chosen parallelism", async () => {
    const { driver } = app;
    await click(driver, spannedButton("AI Model Selection"));
    await waitFor(driver, byText("Default Chat Model"), 15000);
    await waitUntil(
      async () => (await driver.findElements({ xpath: "//option[normalize-space()='Local - fake:1b']" })).length > 0,
      15000,
    );
    const parallel = await field("Ollama parallel agents");
    await parallel.click();
    await parallel.sendKeys(Key.END, Key.BACK_SPACE, "6");
    await dismissToasts();
    await click(driver, byButton("Restart Ollama"));
    await waitFor(driver, byText("Ollama restarted"), 30000);
    await waitUntil(() => existsSync(record), 15000);
    const environment = readFileSync(record, "utf8").split("\n");
    assert.ok(
      environment.includes("OLLAMA_NUM_PARALLEL=6"),
      environment.filter((l) => l.startsWith("OLLAMA_")).join(", "),
    );
    assert.equal((await storedSettings()).assistantAdvancedOllamaNumParallel, 6);
    await click(driver, spannedButton("Cloud Models"));
    const locked = await waitFor(
      driver,
      byText("OpenAI API key is invalid. Update it in Service Providers to unlock these models."),
    );
    await dismissToasts();
    await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", locked);
    await pause(300);
    screenshotWindow(window, path.join(shots, "tavorin-ai-model-selection.png"));
  });

  it(
    "refreshes the model list of a framework's Generate dialog from Service Providers",
    { timeout: 180000 },
    async () => {
      const { driver } = app;
      const now = new Date().toISOString();
      const brief = {
        version: 1,
        intent: { goals: "Sign two pilots.", stakeholders: "Port authority.", purpose: "Fund the fleet." },
        situation: { currentState: "Demo ready.", progress: "Beta done.", availableResources: "Two tugs." },
        gapsNeeds: { risks: "Competitor.", neededResources: "Sales help." },
      };
      const inserted = await app.invoke("workspace_db_execute", {
        query:
          "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p7', 'Quay', '', 'active', 'standard', $1, $1, $2)",
        bindValues: [now, JSON.stringify({ strategyWorkspace: brief })],
      });
      assert.equal(inserted.ok, true, inserted.error);
      const dialogButton = (label) => By.xpath(`//div[@role='dialog']//button[normalize-space()='${label}']`);
      const modelOption = (name) =>
        By.xpath(`//div[@role='dialog']//select/optgroup/option[normalize-space()='${name}']`);
      // The strategy page's Generate, walked to its model step.
      const openModelStep = async () => {
        await waitFor(driver, byButton("Generate"), 30000);
        if ((await driver.findElements(By.xpath("//div[@role='dialog']"))).length === 0)
          await click(driver, byButton("Generate"), 30000);
        await waitFor(driver, byText("Generate SCQA"), 30000);
        // The dialog may still be fading in over the page: a click it intercepts is tried again.
        const next = () =>
          waitUntil(async () => {
            try {
              await (await driver.findElement(dialogButton("Next"))).click();
              return true;
            } catch {
              return false;
            }
          }, 15000);
        for (let step = 0; step < 8; step += 1) await next();
        await waitFor(driver, byText("Generation Model"), 15000);
      };

      // The page is loaded once; everything after runs in the same document.
      try {
        await driver.get("app://localhost/projects/p7/planning");
        await click(driver, spannedButton("Frameworks"), 30000);
        await click(driver, byButton("Add Framework"));
        await click(
          driver,
          By.xpath("//div[@role='dialog']//button[.//span[starts-with(normalize-space(), 'SCQA Framework')]]"),
        );
        await click(driver, dialogButton("Create"));
        await waitUntil(async () => (await driver.findElements(By.xpath("//div[@role='dialog']"))).length === 0, 15000);
        await driver.executeScript("window.sameDocument = true");
        await openModelStep();
        await waitFor(driver, modelOption("fake:1b"), 15000);
        assert.equal((await driver.findElements(modelOption("fake:7b"))).length, 0);
        await driver.actions().sendKeys(Key.ESCAPE).perform();
        await waitUntil(async () => (await driver.findElements(By.xpath("//div[@role='dialog']"))).length === 0, 15000);

        ollama.installModels(["fake:1b", "fake:7b"]);
        await click(driver, byLink("Settings"));
        await click(driver, spannedButton("Service Providers"), 15000);
        await dismissToasts();
        await click(driver, byButton("Refresh"));
        await waitFor(driver, byButton("Refresh"), 15000);
        await pause(300);
        screenshotWindow(window, path.join(shots, "tavorin-service-providers-refresh.png"));

        // Back through the settings categories to the project, as the user would.
        for (let step = 0; step < 6; step += 1) {
          const address = await driver.getCurrentUrl();
          if (address.includes("/projects/p7/planning")) break;
          await driver.executeScript("history.back()");
          await waitUntil(async () => (await driver.getCurrentUrl()) !== address, 10000);
        }
        await openModelStep();
        await waitFor(driver, modelOption("fake:7b"), 15000);
        await waitFor(driver, modelOption("fake:1b"));
        assert.equal(await driver.executeScript("return window.sameDocument === true"), true, "the page was reloaded");
        await pause(300);
        screenshotWindow(window, path.join(shots, "tavorin-generate-refreshed-models.png"));
        await driver.actions().sendKeys(Key.ESCAPE).perform();
      } catch (error) {
        screenshotWindow(window, path.join(shots, "tavorin-refresh-failure.png"));
        throw error;
      }
    },
  );
});
