// A meeting's AI passes in the real window, with the fake cloud providers and a
// fake Ollama: the stored transcript is refined by OpenAI (its own Responses
// body), summarised by the local model into six cards (screenshot), and turned
// by OpenAI into task and risk suggestions. Accepting one creates the project
// task, an edit and a discard are kept, and all three are still there after a
// relaunch; a new refinement then empties the suggestions and locks Actions
// until a new summary exists. Model replies show as text, never as markup.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { startFakeOllama } from "../testing/node/fake-ollama.js";
import { startFakeProviders } from "../testing/node/fake-providers.js";
import { launchIntoApp, privateHome } from "./harness.js";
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
const openAiKey = "sk-proj-MeetingFakeKey0123456789";
const sessionId = "meeting-harbour-sync";
const step = (label) =>
  By.xpath(`//nav[@aria-label='Meeting notes steps']//button[.//span[normalize-space()='${label}']]`);
const picker = (label) => By.xpath(`//label[normalize-space()='${label}']/following::select[1]`);
const suggestion = (text) => By.xpath(`//li[@aria-label=${JSON.stringify(text)}]`);
const inSuggestion = (text, button) =>
  By.xpath(`//li[@aria-label=${JSON.stringify(text)}]//button[normalize-space()='${button}']`);
const responsesReply = (text) => ({
  status: 200,
  body: {
    output: [{ type: "message", role: "assistant", content: [{ type: "output_text", text }] }],
    output_text: text,
  },
});

const rawSegments = [
  { startMs: 0, endMs: 4000, text: "ok so budget is aproved we send it friday", speakerId: 0 },
  { startMs: 4000, endMs: 9000, text: "i book the room for the kickoff. crane might be late", speakerId: 1 },
];
const refined =
  "Okay, so the budget is approved. We send it on Friday.\n\nI will book the room for the kickoff. The crane might be late.";
const summaryReply =
  "```json\n" +
  JSON.stringify({
    summary: "Budget <b>approved</b>; kickoff booked.",
    participants: ["Ana", "Ben"],
    purpose: "Plan the harbour kickoff",
    decision: "Send the budget on Friday",
    risks: "The crane might be late.",
    questions: [],
    nextSteps: ["Send the budget", "Book the room"],
  }) +
  "\n```";

describe("a meeting's AI passes", () => {
  let stopWindowManager;
  let keyring;
  let providers;
  let ollama;
  let home;
  let app;

  const launch = async () => {
    app = await launchIntoApp({ home, extraEnv: { ...keyring.env, TAVORIN_OPENAI_BASE_URL: providers.baseUrl } });
    return app;
  };
  const sql = async (query, bindValues = [], command = "workspace_db_select") => {
    const answer = await app.invoke(command, { query, bindValues });
    assert.equal(answer.ok, true, JSON.stringify(answer));
    return answer.value;
  };
  const storedRow = async () => {
    const [row] = await sql(
      "SELECT refined_transcript, structured_summary_sections, generated_action_items, has_transcript_processing_completed, has_summary_generated, has_actions_generated FROM meeting_note_transcripts WHERE session_id = $1",
      [sessionId],
    );
    return {
      ...row,
      sections: JSON.parse(row.structured_summary_sections),
      items: JSON.parse(row.generated_action_items),
    };
  };
  const openPage = async () => {
    await app.driver.get(`app://localhost/projects/p1/knowledge/meeting-notes/${sessionId}`);
    await waitFor(app.driver, By.css("input[aria-label='Meeting notes title']"), 30000);
  };
  const textOf = (css) =>
    app.driver.executeScript("return document.querySelector(arguments[0])?.textContent ?? ''", css).catch(() => "");
  const buttonTitle = async (label) => (await app.driver.findElement(byButton(label))).getAttribute("title");

  before(async () => {
    stopWindowManager = await startWindowManager();
    keyring = await startPrivateKeyring();
    providers = await startFakeProviders({ key: openAiKey });
    ollama = await startFakeOllama();
    home = privateHome();
    await launch();
    keyring.store("tavorin.assistant.provider-key_openai", openAiKey);
    const now = new Date().toISOString();
    await sql(
      "INSERT OR REPLACE INTO workspace_settings (key, value) VALUES ('assistant-settings', $1)",
      [
        JSON.stringify({
          ollamaBaseUrl: ollama.baseUrl,
          apiKeys: { openai: "__zqaamt__" },
          apiKeyValidation: { openai: { state: "valid", checkedAt: now } },
        }),
      ],
      "workspace_db_execute",
    );
    await sql(
      "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('p1', 'Harbour', '', 'active', 'standard', $1, $1, '{}')",
      [now],
      "workspace_db_execute",
    );
    await sql(
      "INSERT INTO meeting_note_sessions (id, project_id, title, created_at, updated_at) VALUES ($1, 'p1', 'Kickoff sync', $2, $2)",
      [sessionId, now],
      "workspace_db_execute",
    );
    await sql(
      `INSERT INTO meeting_note_transcripts (session_id, raw_segments, raw_transcript_started_at, refined_transcript, structured_summary_sections,
      generated_action_items, has_transcript_processing_completed, has_summary_generated, has_actions_generated, identify_speakers_enabled,
      live_transcription_enabled, selected_transcription_model, audio_path, updated_at) VALUES ($1, $2, $3, '', '{}', '[]', 0, 0, 0, 1, 0, 'cloud:gpt-4o-transcribe', NULL, $3)`,
      [sessionId, JSON.stringify(rawSegments), now],
      "workspace_db_execute",
    );
  });
  after(async () => {
    await app?.close();
    await ollama?.close();
    await providers?.close();
    keyring?.stop();
    await stopWindowManager?.();
  });

  it("refines, summarises and suggests actions, and keeps each review decision", { timeout: 300000 }, async () => {
    const { driver } = app;
    await openPage();
    // Before a refinement only Capture and Transcript open.
    assert.equal(await (await driver.findElement(step("Summary"))).isEnabled(), false);
    assert.equal(
      await (await driver.findElement(step("Summary"))).getAttribute("title"),
      "Generate the improved transcript before opening Summary.",
    );

    await click(driver, step("Transcript"));
    await waitUntil(
      async () => (await textOf("section[aria-label='Raw Transcript']")).includes("budget is aproved"),
      20000,
    );
    providers.script("POST /v1/responses", responsesReply(refined));
    await click(driver, byButton("Generate improved transcript"));
    await waitUntil(async () => (await textOf("[data-testid='refined-transcript']")) === refined, 30000);
    assert.equal(await textOf("[data-testid='ai-refined-transcript-badge']"), "Generated");
    await waitFor(driver, byButton("Reprocess transcript"));
    screenshotWindow(await findWindow("^Tavorin$"), path.join(shots, "meeting-refined-transcript.png"));
    const refinement = providers.requests.filter((request) => request.route === "POST /v1/responses").at(-1);
    assert.equal(refinement.headers.authorization, `Bearer ${openAiKey}`);
    assert.deepEqual(refinement.body.reasoning, { effort: "medium", summary: "auto" });
    assert.deepEqual(refinement.body.text, { verbosity: "medium" });
    assert.equal(refinement.body.model, "gpt-5.4-mini");
    assert.match(
      refinement.body.input[0].content,
      /\n---\n\[Speaker 1\] ok so budget is aproved we send it friday\n\n\[Speaker 2\] i book the room/,
    );

    // The summary from the local model, streamed by the fake Ollama.
    await click(driver, step("Summary"));
    await waitFor(driver, By.xpath("//option[normalize-space()='fake:1b']"), 20000);
    assert.equal(await buttonTitle("Generate summary"), "Generate a structured meeting summary.");
    await (await driver.findElement(picker("AI Model"))).sendKeys("fake:1b");
    await waitUntil(
      async () => (await (await driver.findElement(picker("AI Model"))).getAttribute("value")) === "ollama::fake:1b",
      5000,
    );
    ollama.scriptChat([
      { message: { role: "assistant", content: "<think>Six sections.</think>" }, done: false },
      { message: { role: "assistant", content: summaryReply }, done: true },
    ]);
    await click(driver, byButton("Generate summary"));
    await waitFor(driver, byButton("Regenerate summary"), 30000);
    const cards = await driver.executeScript(
      "return [...document.querySelectorAll(\"[data-testid='summary-cards'] section\")].map((card) => [card.querySelector('h3').textContent, card.querySelector('p').textContent])",
    );
    assert.deepEqual(cards, [
      ["Executive Summary", "Budget <b>approved</b>; kickoff booked."],
      ["Attendees", "Ana\nBen"],
      ["Purpose / Decision Made", "Plan the harbour kickoff\nSend the budget on Friday"],
      ["Risks", "The crane might be late."],
      ["Open / Unanswered Questions", "Not applicable."],
      ["Way Forward / Action Items", "Send the budget\nBook the room"],
    ]);
    assert.equal(
      (await driver.findElements(By.css("[data-testid='summary-cards'] b"))).length,
      0,
      "a reply is never markup",
    );
    const chat = ollama.requests.filter((request) => request.path === "/api/chat").at(-1);
    assert.equal(chat.body.model, "fake:1b");
    assert.deepEqual(
      chat.body.messages.map((message) => message.role),
      ["system", "user"],
    );
    assert.match(chat.body.messages[1].content, /Transcript:\n---\nOkay, so the budget is approved\./);
    screenshotWindow(await findWindow("^Tavorin$"), path.join(shots, "meeting-summary-cards.png"));

    // Suggestions from OpenAI through the chat client.
    await click(driver, step("Actions"));
    await waitFor(
      driver,
      By.xpath("//*[normalize-space()='Summary-driven tasks will appear here once action generation is available.']"),
    );
    providers.script(
      "POST /v1/responses",
      responsesReply(
        JSON.stringify({
          tasks: ["- Send the budget", "1) Book the room", "none"],
          risks: ["Crane may arrive late"],
        }),
      ),
    );
    await click(driver, byButton("Generate actions"));
    await waitFor(driver, suggestion("Send the budget"), 30000);
    await waitFor(driver, suggestion("Book the room"));
    await waitFor(driver, suggestion("Crane may arrive late"));
    assert.equal(await textOf("[data-testid='task-count']"), "2 items");
    assert.equal(await textOf("[data-testid='risk-count']"), "1 item");
    const actionsRequest = providers.requests.filter((request) => request.route === "POST /v1/responses").at(-1);
    assert.match(JSON.stringify(actionsRequest.body), /Structured summary JSON:/);

    await click(driver, inSuggestion("Send the budget", "Accept"));
    await waitFor(driver, inSuggestion("Send the budget", "Accepted"), 15000);
    await click(driver, inSuggestion("Book the room", "Edit"));
    const box = await waitFor(driver, By.css("textarea[aria-label='Edit task']"));
    await box.clear();
    await box.sendKeys("Book the big room");
    await click(driver, byButton("Save"));
    await waitFor(driver, suggestion("Book the big room"), 15000);
    await click(driver, inSuggestion("Crane may arrive late", "Discard"));
    await waitFor(driver, By.xpath("//*[normalize-space()='All generated risk items have been discarded.']"), 15000);
    await waitUntil(
      async () => (await storedRow()).items.find((item) => item.kind === "risk")?.status === "discarded",
      15000,
    );
    screenshotWindow(await findWindow("^Tavorin$"), path.join(shots, "meeting-actions-review.png"));

    const [task] = await sql("SELECT id, title, status, metadata FROM tasks WHERE project_id = 'p1'");
    assert.equal(task.title, "Send the budget");
    assert.equal(task.status, "todo");
    assert.equal(JSON.parse(task.metadata).workItemType, "task");
    const stored = await storedRow();
    assert.deepEqual(
      stored.items.map((item) => [item.kind, item.text, item.status, item.isEditing]),
      [
        ["task", "Send the budget", "accepted", false],
        ["task", "Book the big room", "draft", false],
        ["risk", "Crane may arrive late", "discarded", false],
      ],
    );
    assert.equal(stored.items[0].workItemId, task.id);
    assert.match(stored.items[0].id, /^task-[0-9a-f-]{36}-0$/);

    // The knowledge page shows the notes read-only, one tab for each part that exists.
    await driver.get("app://localhost/projects/p1/knowledge");
    await waitFor(driver, By.xpath("//*[@role='tab'][normalize-space()='Actions']"), 30000);
    const tabs = await driver.executeScript(
      "return [...document.querySelectorAll(\"[role=tablist][aria-label='Meeting notes'] [role=tab]\")].map((tab) => tab.textContent)",
    );
    assert.deepEqual(tabs, ["Raw Transcript", "AI-Refined Transcript", "Summary", "Actions"]);
    await click(driver, By.xpath("//*[@role='tab'][normalize-space()='Actions']"));
    const listed = await driver.executeScript(
      'return [...document.querySelectorAll("[role=tabpanel] li")].map((item) => item.textContent)',
    );
    assert.deepEqual(listed, ["Send the budget", "Book the big room"]);
    await waitFor(driver, By.xpath("//*[normalize-space()='No risk items have been generated yet.']"));
    screenshotWindow(await findWindow("^Tavorin$"), path.join(shots, "meeting-knowledge-preview.png"));
  });

  it(
    "keeps the decisions after a relaunch, and a new refinement locks Actions again",
    { timeout: 300000 },
    async () => {
      await app.close();
      await launch();
      const { driver } = app;
      await openPage();
      await click(driver, step("Actions"), 20000);
      await waitFor(driver, inSuggestion("Send the budget", "Accepted"), 20000);
      assert.equal(await (await driver.findElement(inSuggestion("Send the budget", "Accepted"))).isEnabled(), false);
      await waitFor(driver, suggestion("Book the big room"));
      await waitFor(driver, By.xpath("//*[normalize-space()='All generated risk items have been discarded.']"));

      await click(driver, step("Transcript"));
      providers.script("POST /v1/responses", responsesReply(`${refined}\n\nThanks, everyone.`));
      await click(driver, byButton("Reprocess transcript"));
      await waitUntil(
        async () => (await textOf("[data-testid='refined-transcript']")).endsWith("Thanks, everyone."),
        30000,
      );
      const row = await storedRow();
      assert.equal(row.has_transcript_processing_completed, 1);
      assert.equal(row.has_summary_generated, 0);
      assert.equal(row.has_actions_generated, 0);
      assert.deepEqual(row.items, []);

      await click(driver, step("Actions"));
      const generate = await waitFor(driver, byButton("Generate actions"));
      assert.equal(await generate.isEnabled(), false);
      assert.equal(
        await generate.getAttribute("title"),
        "Generate the structured summary first to unlock action generation.",
      );
      await waitFor(
        driver,
        By.xpath("//*[normalize-space()='Summary-driven tasks will appear here once action generation is available.']"),
      );
      await click(driver, step("Summary"));
      await waitFor(
        driver,
        By.xpath(
          "//*[normalize-space()='Condense the meeting into a decision-ready synopsis for leaders and stakeholders.']",
        ),
      );
      await waitFor(driver, byButton("Generate summary"));
      // The accepted suggestion's task stays in the project.
      assert.deepEqual(
        (await sql("SELECT title FROM tasks WHERE project_id = 'p1'")).map((entry) => entry.title),
        ["Send the budget"],
      );
    },
  );
});
