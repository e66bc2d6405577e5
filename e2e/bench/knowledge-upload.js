// Benchmark (not a test): a 10 MB PDF uploaded on the knowledge page of the
// real window until its text is searchable, timed from the moment the page
// receives the chosen file until the chunk holding a phrase of its last page
// is in the vector index; then that phrase searched through the page's search
// box until the document's result shows. The embedder is the fake Ollama of
// testing/ on a loopback port. References measured in the same run, each part
// of an upload alone: the same bytes stored through `save_document_blob` from
// the page (the byte transfer), pdf.js reading the text of the same file in
// Node (the extraction, outside the window), the document's chunks embedded
// from the page through the same embedder in the index's batches, and their
// rows and vectors written in one `workspace_db_execute_batch`. The goal: an
// upload within 1.5 times the sum of its parts. Beside the extraction's
// reference, the same file read for text by the window's own document reader
// (the built page's worker script), first in a fresh worker, then warm. Every phase also counts the
// chunk vectors it wrote (vec0 numbers each written vector). After the runs,
// once a minute has passed, the phrase of the first file is searched once
// more: that search must embed nothing again. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" node e2e/bench/knowledge-upload.js
import { mkdtempSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { By } from "selenium-webdriver";
import { launchIntoApp } from "../harness.js";
import { waitFor } from "../window-tools.js";
import { startFakeOllama } from "../../testing/node/fake-ollama.js";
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

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");
const pages = 80;
const runs = 3;
const folder = mkdtempSync(path.join(tmpdir(), "tavorin-upload-bench-"));
const phraseOf = (run) => `quayside gantry ledger number ${run}`;
const files = Array.from({ length: runs }, (_, run) => {
  const bytes = largePdf({
    pages,
    totalBytes: 10 * 1024 * 1024,
    lines: (page) =>
      Array.from({ length: 40 }, (_, line) =>
        page === pages && line === 20
          ? `The ${phraseOf(run)} closes the audit.`
          : `Page ${page}, line ${line}: routine status of the harbour works and crews.`,
      ),
  });
  const file = path.join(folder, `Harbour survey ${run + 1}.pdf`);
  writeFileSync(file, bytes);
  return file;
});
const megabytes = (readFileSync(files[0]).length / 1024 / 1024).toFixed(1);

const ollama = await startFakeOllama({ embeddings: true });
const app = await launchIntoApp();
const { driver, invoke } = app;
// An upload of this size can take longer than the driver's default 30 s script limit on a busy machine.
await driver.manage().setTimeouts({ script: 180000 });
const stamp = new Date().toISOString();
const created = await invoke("workspace_db_execute", {
  query:
    "INSERT INTO projects (id, name, description, status, experience_mode, created_at, updated_at, metadata) VALUES ('bench', 'Bench', '', 'active', 'standard', $1, $1, '{}')",
  bindValues: [stamp],
});
if (!created.ok) throw new Error(String(created.error));
const assistantSettings = await invoke("workspace_db_execute", {
  query: "INSERT OR REPLACE INTO workspace_settings (key, value) VALUES ('assistant-settings', $1)",
  bindValues: [JSON.stringify({ ollamaBaseUrl: ollama.baseUrl })],
});
if (!assistantSettings.ok) throw new Error(String(assistantSettings.error));
await driver.get("app://localhost/projects/bench/knowledge");
await waitFor(driver, By.css("input[aria-label='Upload file']"), 30000);

const vectorsWritten = async () => {
  const rows = await invoke("workspace_db_select", {
    query: "SELECT coalesce(max(rowid), 0) AS n FROM knowledge_chunk_vec_rowids",
    bindValues: [],
  });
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
  await waitFor(
    driver,
    By.xpath(`//section[@aria-label='Search results']//button[contains(., 'Harbour survey ${run + 1}.pdf')]`),
    60000,
  );
  const shown = await driver.executeScript("return performance.now() - window.__searchStart;");
  await box.clear();
  return shown;
};
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const uploads = [];
// When the page had stored the bytes, and when it had stored the extracted text, in each upload.
const phaseTimes = [];
const searches = [];
for (let run = 0; run < runs; run += 1) {
  // The page's clock starts when the input hands the file to the page.
  await driver.executeScript(`
    window.__uploadStart = null;
    document.querySelector("input[type=file]").addEventListener("change", () => { window.__uploadStart = performance.now(); }, { once: true, capture: true });
  `);
  const vectorsBefore = await vectorsWritten();
  await driver.findElement(By.css("input[type=file]")).sendKeys(files[run]);
  const result = await driver.executeAsyncScript(
    `
    const [phrase, name, done] = arguments;
    (async () => {
      const phases = {};
      for (;;) {
        const rows = await window.__TAVORIN_IPC__.invoke("workspace_db_select", {
          query: "SELECT (SELECT count(*) FROM knowledge_chunk_map WHERE source_type = 'document' AND instr(snippet, $1) > 0) AS n, " +
            "(SELECT count(*) FROM documents WHERE name = $2 AND file_path <> '') AS saved, " +
            "(SELECT count(*) FROM documents WHERE name = $2 AND length(extracted_text) > 0) AS extracted",
          bindValues: [phrase, name],
        }).catch(() => [{ n: 0 }]);
        if (window.__uploadStart !== null) {
          const at = performance.now() - window.__uploadStart;
          if (rows[0].saved > 0) phases.saved ??= at;
          if (rows[0].extracted > 0) phases.extracted ??= at;
          if (rows[0].n > 0) return done([at, phases]);
        }
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
    })();`,
    phraseOf(run),
    `Harbour survey ${run + 1}.pdf`,
  );
  const [elapsed, phases] = result;
  uploads.push(elapsed);
  phaseTimes.push(phases);

  const vectorsUploaded = await vectorsWritten();
  searches.push(await searchUntilShown(run));
  const vectorsSearched = await vectorsWritten();
  console.log(
    `run ${run + 1}: upload until searchable ${elapsed.toFixed(0)} ms (bytes stored at ${phases.saved?.toFixed(0)} ms, ` +
      `text stored at ${phases.extracted?.toFixed(0)} ms; ${vectorsUploaded - vectorsBefore} vectors written), ` +
      `search shown ${searches[run].toFixed(0)} ms (${vectorsSearched - vectorsUploaded} vectors written)`,
  );
}

// The backoff the first failed embedding started has run out by now or soon.
await new Promise((resolve) => setTimeout(resolve, 61000));
const vectorsBeforeLate = await vectorsWritten();
const lateSearch = await searchUntilShown(0);
const lateVectors = (await vectorsWritten()) - vectorsBeforeLate;

// The byte transfer alone: the same bytes stored as the knowledge service stores them.
const transfer = [];
for (let run = 0; run < runs; run += 1) {
  transfer.push(
    await driver.executeAsyncScript(
      `
    const [bytes, done] = arguments;
    (async () => {
      const data = Uint8Array.from(atob(bytes), (char) => char.charCodeAt(0));
      const start = performance.now();
      await window.__TAVORIN_IPC__.invoke("save_document_blob", {
        assetId: "bench-transfer", projectId: "bench", linkedId: "bench-transfer", name: "transfer.pdf", mimeType: "application/pdf",
        data,
      });
      done(performance.now() - start);
    })();`,
      readFileSync(files[run]).toString("base64"),
    ),
  );
}

// The extraction alone inside the window: the same file read for text by the
// page's own document reader script, in a worker started for it (the first
// read) and then kept (the later ones), as uploads use it.
const readerScript = readdirSync(path.join(repo, "dist", "assets")).find((name) =>
  /^document-reader\.worker-.*\.js$/.test(name),
);
const windowExtraction = readerScript
  ? await driver.executeAsyncScript(
      `
  const [bytes, url, rounds, done] = arguments;
  (async () => {
    const file = new File([Uint8Array.from(atob(bytes), (char) => char.charCodeAt(0))], "reference.pdf", { type: "application/pdf" });
    const worker = new Worker(url, { type: "module" });
    const times = [];
    for (let round = 0; round < rounds; round += 1) {
      const start = performance.now();
      const answer = await new Promise((resolve) => {
        worker.onmessage = (event) => { if (event.data && event.data.reader) resolve(event.data); };
        worker.postMessage({ task: "pdf-text", file, includePdfPageMarkers: true, maxPdfPages: 500 });
      });
      if (answer.error !== undefined) throw new Error(answer.error);
      times.push(performance.now() - start);
    }
    worker.terminate();
    done(times);
  })().catch((error) => done([String(error)]));`,
      readFileSync(files[0]).toString("base64"),
      `/assets/${readerScript}`,
      runs + 1,
    )
  : null;
if (windowExtraction && typeof windowExtraction[0] !== "number") throw new Error(windowExtraction[0]);

// The embedding alone and the rows alone, for the first file's chunks: the
// index's batches of 16 sent through the same command, then every chunk's row
// and vector written in one batch under other ids.
const embedding = [];
const rowWrites = [];
let chunkCount = 0;
for (let run = 0; run < runs; run += 1) {
  const [embedMs, writeMs, count] = await driver.executeAsyncScript(
    `
    const [baseUrl, name, done] = arguments;
    (async () => {
      const ipc = window.__TAVORIN_IPC__;
      const chunks = await ipc.invoke("workspace_db_select", {
        query: "SELECT m.id, m.snippet, m.chunk_index FROM knowledge_chunk_map m JOIN documents d ON d.id = m.source_id WHERE d.name = $1 ORDER BY m.chunk_index",
        bindValues: [name],
      });
      const vectors = [];
      const embedStart = performance.now();
      for (let start = 0; start < chunks.length; start += 16) {
        const reply = await ipc.invoke("request_ollama_json", {
          baseUrl, path: "/api/embed", method: "POST",
          body: { model: "nomic-embed-text", input: chunks.slice(start, start + 16).map((chunk) => chunk.snippet) },
        });
        for (const vector of reply.embeddings) vectors.push(vector.slice(0, 64));
      }
      const embedMs = performance.now() - embedStart;
      const statements = chunks.flatMap((chunk, index) => {
        const id = "bench-reference:" + chunk.id;
        return [
          { query: "INSERT INTO knowledge_chunk_map (id, project_id, source_type, source_id, title, snippet, chunk_index, updated_at) VALUES ($1, 'bench', 'document', 'bench-reference', 'Reference', $2, $3, datetime('now')) ON CONFLICT(id) DO UPDATE SET snippet = excluded.snippet", bindValues: [id, chunk.snippet, chunk.chunk_index] },
          { query: "DELETE FROM knowledge_chunk_vec WHERE chunk_id = $1", bindValues: [id] },
          { query: "INSERT INTO knowledge_chunk_vec (chunk_id, project_id, source_type, embedding) VALUES ($1, 'bench', 'document', $2)", bindValues: [id, JSON.stringify(vectors[index])] },
        ];
      });
      const writeStart = performance.now();
      await ipc.invoke("workspace_db_execute_batch", { statements });
      const writeMs = performance.now() - writeStart;
      await ipc.invoke("workspace_db_execute_batch", { statements: [
        { query: "DELETE FROM knowledge_chunk_vec WHERE chunk_id IN (SELECT id FROM knowledge_chunk_map WHERE source_id = 'bench-reference')", bindValues: [] },
        { query: "DELETE FROM knowledge_chunk_map WHERE source_id = 'bench-reference'", bindValues: [] },
      ] });
      done([embedMs, writeMs, chunks.length]);
    })().catch((error) => done([NaN, NaN, String(error)]));`,
    ollama.baseUrl,
    `Harbour survey ${run + 1}.pdf`,
  );
  if (typeof count !== "number") throw new Error(count);
  embedding.push(embedMs);
  rowWrites.push(writeMs);
  chunkCount = count;
}
await app.close();
await ollama.close();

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
console.log(
  `  upload until searchable, real window:   ${median(uploads).toFixed(0)} ms (first ${uploads[0].toFixed(0)} ms)`,
);
console.log(
  `    of which: bytes stored after ${median(phaseTimes.map((p) => p.saved)).toFixed(0)} ms, text extracted and stored after ` +
    `${median(phaseTimes.map((p) => p.extracted)).toFixed(0)} ms (the rest is chunking, embedding and writing the index)`,
);
console.log(`  search for its last page's phrase shown: ${median(searches).toFixed(0)} ms`);
console.log(
  `  the same search after the provider's backoff ran out: ${lateSearch.toFixed(0)} ms, ${lateVectors} chunk vectors written again`,
);
console.log(`  reference, save_document_blob of the bytes from the page: ${median(transfer).toFixed(0)} ms`);
console.log(`  reference, pdf.js text of all pages in Node:             ${median(extraction).toFixed(0)} ms`);
if (windowExtraction) {
  console.log(
    `    the same text read in the window's document reader: ${windowExtraction[0].toFixed(0)} ms in a fresh worker, ` +
      `${median(windowExtraction.slice(1)).toFixed(0)} ms once it has read one (median of ${runs})`,
  );
}
console.log(`  reference, ${chunkCount} chunks embedded in batches of 16:        ${median(embedding).toFixed(0)} ms`);
console.log(`  reference, their rows and vectors in one transaction:     ${median(rowWrites).toFixed(0)} ms`);
const parts = median(transfer) + median(extraction) + median(embedding) + median(rowWrites);
console.log(
  `  upload ${median(uploads).toFixed(0)} ms against the sum of its parts ${parts.toFixed(0)} ms: ` +
    `${(median(uploads) / parts).toFixed(2)}x (goal: at most 1.5x)`,
);
