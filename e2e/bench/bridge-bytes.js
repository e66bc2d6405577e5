// Benchmark (not a test): bytes through the real bridge. A 10 MB document saved
// with save_document_blob and read back with read_document_blob, and 1 MB both
// ways, beside a trivial command and the same 1 MB sent as an array of numbers
// (the JSON form callers may still use), all measured in this run. Under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" node e2e/bench/bridge-bytes.js
import { launchApp } from "../harness.js";

const app = await launchApp();
// One warm-up, then `rounds` timed runs of the case; median and slowest in ms.
const measure = (kind, size, rounds) =>
  app.driver.executeAsyncScript(
    `const [kind, size, rounds, done] = arguments;
     const ipc = window.__TAVORIN_IPC__;
     const bytes = new Uint8Array(size);
     for (let at = 0; at < size; at += 65536) crypto.getRandomValues(bytes.subarray(at, Math.min(size, at + 65536)));
     const fields = (id) => ({ assetId: id, projectId: "bench", linkedId: id, name: id + ".bin", mimeType: "application/octet-stream" });
     const readBack = async (id) => {
       const back = await ipc.invoke("read_document_blob", { assetId: id });
       if (!(back instanceof Uint8Array) || back.length !== size) throw new Error("read_document_blob answered " + typeof back);
     };
     const cases = {
       trivial: () => ipc.invoke("probe_accelerator", {}),
       save: () => ipc.invoke("save_document_blob", { ...fields("bench-" + size), data: bytes }),
       read: () => readBack("bench-" + size),
       both: async () => { await ipc.invoke("save_document_blob", { ...fields("bench-both"), data: bytes }); await readBack("bench-both"); },
       bothAsNumbers: async () => {
         await ipc.invoke("save_document_blob", { ...fields("bench-numbers"), data: Array.from(bytes) });
         await readBack("bench-numbers");
       },
     };
     (async () => {
       const run = cases[kind];
       await run();
       const times = [];
       for (let i = 0; i < rounds; i++) {
         const t = performance.now();
         await run();
         times.push(performance.now() - t);
       }
       times.sort((a, b) => a - b);
       done({ median: times[Math.floor(times.length / 2)], worst: times[times.length - 1] });
     })().catch((e) => done({ error: String(e) }));`,
    kind,
    size,
    rounds,
  );
const check = (figure) => {
  if (figure.error) throw new Error(figure.error);
  return figure;
};
const line = (label, figure, refLabel, ref) =>
  console.log(
    `${label}: median ${figure.median.toFixed(2)} ms (slowest ${figure.worst.toFixed(2)})` +
      (ref ? `  | ${refLabel}: median ${ref.median.toFixed(2)} ms` : ""),
  );

const trivial = check(await measure("trivial", 0, 200));
const save10 = check(await measure("save", 10 << 20, 9));
const read10 = check(await measure("read", 10 << 20, 9));
const both1 = check(await measure("both", 1 << 20, 30));
const numbers1 = check(await measure("bothAsNumbers", 1 << 20, 5));
line("trivial command", trivial);
line("save_document_blob, 10 MB Uint8Array", save10, "trivial command", trivial);
line("read_document_blob, 10 MB", read10, "trivial command", trivial);
line("1 MB saved + read back (Uint8Array)", both1, "same bytes as a number array", numbers1);
await app.close();
