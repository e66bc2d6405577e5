// Benchmark (not a test): the invoke round trip through the real bridge, for a
// trivial command and for a reply of about 1 MB. Run under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" node e2e/bench/ipc-round-trip.js
import { launchApp } from "../harness.js";

const app = await launchApp();
const measure = (command, args, rounds) =>
  app.driver.executeAsyncScript(
    `const [command, args, rounds, done] = arguments;
     (async () => {
       for (let i = 0; i < 20; i++) await window.__TAVORIN_IPC__.invoke(command, args).catch(() => {});
       // The page clock is coarse (1 ms), so time batches and report the mean of each.
       const batches = [];
       const size = Math.max(1, Math.floor(rounds / 20));
       for (let b = 0; b < 20; b++) {
         const t = performance.now();
         for (let i = 0; i < size; i++) await window.__TAVORIN_IPC__.invoke(command, args).catch(() => {});
         batches.push((performance.now() - t) / size);
       }
       batches.sort((a, b) => a - b);
       done({ median: batches[10], p90: batches[18] });
     })();`,
    command,
    args,
    rounds,
  );

const trivial = await measure("probe_accelerator", {}, 2000);
console.log(`trivial command: median ${trivial.median.toFixed(3)} ms, p90 ${trivial.p90.toFixed(3)} ms`);
const shellOp = await measure("plugin:app|version", {}, 2000);
console.log(`shell operation: median ${shellOp.median.toFixed(3)} ms, p90 ${shellOp.p90.toFixed(3)} ms`);
const big = "x".repeat(1024 * 1024);
const large = await measure("plugin:path|normalize", { path: big }, 200);
console.log(`1 MB request and 1 MB reply: median ${large.median.toFixed(3)} ms, p90 ${large.p90.toFixed(3)} ms`);
const bigReply = await measure(
  "workspace_db_select",
  { query: "SELECT printf('%.*c', 1048576, 'x') AS big", bindValues: [] },
  200,
);
console.log(
  `1 MB reply (workspace_db_select): median ${bigReply.median.toFixed(3)} ms, p90 ${bigReply.p90.toFixed(3)} ms`,
);
{
  const select = await measure("workspace_db_select", { query: "SELECT 1 AS one", bindValues: [] }, 2000);
  console.log(`workspace_db_select of one row: median ${select.median.toFixed(3)} ms, p90 ${select.p90.toFixed(3)} ms`);
  // The same against the trivial command in alternating batches, so a change
  // of the machine's load between the two phases above does not move the ratio.
  const ratios = await app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const ipc = window.__TAVORIN_IPC__;
     const batch = async (command, args) => {
       const t = performance.now();
       for (let i = 0; i < 50; i++) await ipc.invoke(command, args);
       return performance.now() - t;
     };
     (async () => {
       const out = [];
       for (let b = 0; b < 40; b++) {
         const trivial = await batch("probe_accelerator", {});
         const select = await batch("workspace_db_select", { query: "SELECT 1 AS one", bindValues: [] });
         out.push(select / trivial);
       }
       out.sort((a, b) => a - b);
       done({ median: out[20], p10: out[4], p90: out[36] });
     })();`,
  );
  console.log(
    `workspace_db_select of one row / trivial command, alternating batches: median ${ratios.median.toFixed(2)}x (p10 ${ratios.p10.toFixed(2)}x, p90 ${ratios.p90.toFixed(2)}x)`,
  );
}
await app.close();
