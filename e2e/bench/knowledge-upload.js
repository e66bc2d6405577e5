// Benchmark (not a test): a 10 MB PDF uploaded on the knowledge page of the
// real window until its text is searchable, timed from the moment the page
// receives the chosen file until the chunk holding a phrase of its last page
// is in the vector index; then that phrase searched through the page's search
// box until the document's result shows. References measured in the same run: the same
// bytes stored through `save_document_blob` from the page (the byte transfer
// alone) and pdf.js reading the text of the same file in Node (the extraction
// alone, outside the window). Every phase also counts the chunk vectors it
// wrote (vec0 numbers each written vector). After the runs, once the embedding
// provider's 60 s backoff has run out (no Ollama runs here, so every chunk fell
// back to the hash embedding), the phrase of the first file is searched once
// more: that search must not embed the fallen-back files again while the
// provider still fails. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" node e2e/bench/knowledge-upload.js
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { By } from "selenium-webdriver";
import { launchIntoApp } from "../harness.js";
import { byText, waitFor } from "../window-tools.js";
import { largePdf } from "./large-pdf.js";

Promise.withResolvers ??= function withResolvers() {
  let resolve;
  let reject;
  const promise = new Promise((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
};

const pages = 80;
const runs = 3;
const folder = mkdtempSync(path.join(tmpdir(), "tavorin-upload-bench-"));
const phraseOf = (run) => `quayside gantry ledger number ${run}`;
const files = Array.from({ length: runs }, (_, run) => {
  const bytes = largePdf({
    pages,
    totalBytes: 10 * 1024 * 1024,
    lines: (page) => Array.from({ length: 40 }, (_, line) =>
      page === pages && line === 20 ? `The ${phraseOf(run)} closes the audit.` : `Page ${page}, line ${line}: routine status of the harbour works and crews.`),
  });
  const file = path.join(folder, `Harbour survey ${run + 1}.pdf`);
  writeFileSync(file, bytes);
  return file;
});
const megabytes = (readFileSync(files[0]).length / 1024 / 1024).toFixed(1);

const app = await launchIntoApp();
const { driver, invoke } = app;
// An upload of this size can take longer than the driver's default 30 s script limit on a busy machine.
await driver.manage().setTimeouts({ script: 180000 });
const stamp = new Date().toISOString();
const created = await invoke("workspace_db_execute", {
  query: "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('bench', 'Bench', '', 'active', 'standard', $1, $1, '{}')",
  bindValues: [stamp],
});
if (!created.ok) throw new Error(String(created.error));
await driver.get("app://localhost/projects/bench/knowledge");
await waitFor(driver, byText("No files yet"), 30000);

const vectorsWritten = async () => {
  const rows = await invoke("workspace_db_select", { query: "SELECT coalesce(max(rowid), 0) AS n FROM knowledge_chunk_vec_rowids", bindValues: [] });
  if (rows.ok) return rows.value[0].n;
  // The index builds its tables with its first source.
  if (/no such table/.test(String(rows.error))) return 0;
  throw new Error(String(rows.error));
};
const searchUntilShown = async (run) => {
  const box = await driver.findElement(By.css("input[aria-label='Search files, notes, and document text']"));
  await box.clear();
  await driver.executeScript("window.__searchStart = performance.now();");
  await box.sendKeys(phraseOf(run));
  await waitFor(driver, By.xpath(`//section[@aria-label='Search results']//button[contains(., 'Harbour survey ${run + 1}.pdf')]`), 60000);
  const shown = await driver.executeScript("return performance.now() - window.__searchStart;");
  await box.clear();
  return shown;
};
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const uploads = [];
const searches = [];
for (let run = 0; run < runs; run += 1) {
  // The page's clock starts when the input hands the file to the page.
  await driver.executeScript(`
    window.__uploadStart = null;
    document.querySelector("input[type=file]").addEventListener("change", () => { window.__uploadStart = performance.now(); }, { once: true, capture: true });
  `);
  const vectorsBefore = await vectorsWritten();
  await driver.findElement(By.css("input[type=file]")).sendKeys(files[run]);
  const elapsed = await driver.executeAsyncScript(`
    const [phrase, done] = arguments;
    (async () => {
      for (;;) {
        const rows = await window.__TAVORIN_IPC__.invoke("workspace_db_select", {
          query: "SELECT count(*) AS n FROM knowledge_chunk_map WHERE source_type = 'document' AND instr(snippet, $1) > 0",
          bindValues: [phrase],
        }).catch(() => [{ n: 0 }]);
        if (rows[0].n > 0 && window.__uploadStart !== null) return done(performance.now() - window.__uploadStart);
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
    })();`, phraseOf(run));
  uploads.push(elapsed);

  const vectorsUploaded = await vectorsWritten();
  searches.push(await searchUntilShown(run));
  const vectorsSearched = await vectorsWritten();
  console.log(`run ${run + 1}: upload until searchable ${elapsed.toFixed(0)} ms (${vectorsUploaded - vectorsBefore} vectors written), ` +
    `search shown ${searches[run].toFixed(0)} ms (${vectorsSearched - vectorsUploaded} vectors written)`);
}

// The backoff the first failed embedding started has run out by now or soon.
await new Promise((resolve) => setTimeout(resolve, 61000));
const vectorsBeforeLate = await vectorsWritten();
const lateSearch = await searchUntilShown(0);
const lateVectors = (await vectorsWritten()) - vectorsBeforeLate;

// The byte transfer alone: the same bytes stored as the knowledge service stores them.
const transfer = [];
for (let run = 0; run < runs; run += 1) {
  transfer.push(await driver.executeAsyncScript(`
    const [bytes, done] = arguments;
    (async () => {
      const data = Uint8Array.from(atob(bytes), (char) => char.charCodeAt(0));
      const start = performance.now();
      await window.__TAVORIN_IPC__.invoke("save_document_blob", {
        assetId: "bench-transfer", projectId: "bench", linkedId: "bench-transfer", name: "transfer.pdf", mimeType: "application/pdf",
        data,
      });
      done(performance.now() - start);
    })();`, readFileSync(files[run]).toString("base64")));
}
await app.close();

// The extraction alone: pdf.js over the same file, page after page, in Node.
const pdfjs = await import("pdfjs-dist/legacy/build/pdf.mjs");
const extraction = [];
for (const file of files) {
  const start = performance.now();
  const task = pdfjs.getDocument({ data: new Uint8Array(readFileSync(file)), isEvalSupported: false });
  const document = await task.promise;
  for (let page = 1; page <= document.numPages; page += 1) await (await document.getPage(page)).getTextContent();
  extraction.push(performance.now() - start);
  await task.destroy();
}

console.log(`\n${megabytes} MB PDF, ${pages} pages, ${runs} runs (medians):`);
console.log(`  upload until searchable, real window:   ${median(uploads).toFixed(0)} ms (first ${uploads[0].toFixed(0)} ms)`);
console.log(`  search for its last page's phrase shown: ${median(searches).toFixed(0)} ms`);
console.log(`  the same search after the provider's backoff ran out: ${lateSearch.toFixed(0)} ms, ${lateVectors} chunk vectors written again`);
console.log(`  reference, save_document_blob of the bytes from the page: ${median(transfer).toFixed(0)} ms`);
console.log(`  reference, pdf.js text of all pages in Node:             ${median(extraction).toFixed(0)} ms`);
