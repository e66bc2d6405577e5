// Benchmark (not a test): process start to window mapped and to the first
// contentful paint, and the idle memory (PSS) of the whole process tree, split
// per process into the kinds of memory it holds, for the app on a warm
// workspace and for a bare GTK/WebKitGTK window showing a static page
// (tavorin-bare-window), launched alternately in the same run and measured the
// same way: both write the start-up marks that TAVORIN_STARTUP_TRACE asks for,
// timed from the moment this script spawns them. The app's own marks split its
// start-up into phases. Under Xvfb:
//   xvfb-run -a -s "-screen 0 1920x1080x24" node e2e/bench/start-up.js
// ROUNDS (default 7) launches of each; IDLE_MS (default 6000) after the paint
// before memory is read; TAVORIN_APP_BASELINE, an earlier build of the app,
// is measured in the same rounds as a third program.
import { spawn } from "node:child_process";
import { closeSync, openSync, readFileSync, readSync, readdirSync } from "node:fs";
import path from "node:path";
import { appBinary, killAppsOf, launchIntoApp, privateHome } from "../harness.js";
import { pause } from "../window-tools.js";
import { anonymousKb, memoryKinds, memoryOf, processTree } from "./process-memory.js";

const rounds = Number(process.env.ROUNDS ?? 7);
const idleMs = Number(process.env.IDLE_MS ?? 6000);
const bareBinary = process.env.TAVORIN_BARE_WINDOW ?? path.join(path.dirname(appBinary), "tavorin-bare-window");
const programs = { app: appBinary, bare: bareBinary };
if (process.env.TAVORIN_APP_BASELINE) programs.baseline = process.env.TAVORIN_APP_BASELINE;
const label = { app: "app", bare: "bare window", baseline: "baseline app" };
const now = () => performance.timeOrigin + performance.now();

// The physical pages the process tree holds, each counted once however many of
// its processes map it (/proc/<pid>/pagemap; frame numbers need root): unlike
// PSS, this does not change with what else on the machine maps the same files.
function treeResidentKb(pids) {
  const frames = new Set();
  for (const pid of pids) {
    let pagemap;
    try {
      pagemap = openSync(`/proc/${pid}/pagemap`, "r");
      let range = null;
      for (const line of readFileSync(`/proc/${pid}/smaps`, "latin1").split("\n")) {
        const mapping = /^([0-9a-f]+)-([0-9a-f]+) /.exec(line);
        if (mapping) range = [parseInt(mapping[1], 16) / 4096, parseInt(mapping[2], 16) / 4096];
        if (mapping || !range || !line.startsWith("Rss:")) continue;
        if (/^Rss:\s+0 kB/.test(line)) continue;
        const entries = Buffer.alloc((range[1] - range[0]) * 8);
        readSync(pagemap, entries, 0, entries.length, range[0] * 8);
        for (let at = 0; at < entries.length; at += 8) {
          const high = entries.readUInt32LE(at + 4);
          // Bit 63: present; bits 0-54: the frame number.
          if (high >>> 31) frames.add((high & 0x7fffff) * 2 ** 32 + entries.readUInt32LE(at));
        }
      }
    } catch {
      // A process that ended meanwhile holds nothing.
    } finally {
      if (pagemap !== undefined) closeSync(pagemap);
    }
  }
  return frames.size * 4;
}

const sum = (values) => values.reduce((a, b) => a + b, 0);

function treePss(root) {
  const byName = {};
  let total = 0;
  let own = 0;
  const pids = processTree(root);
  for (const pid of pids) {
    const { name, kinds } = memoryOf(pid);
    const seen = (byName[name] ??= Object.fromEntries(memoryKinds.map((kind) => [kind, 0])));
    for (const kind of memoryKinds) seen[kind] += kinds[kind];
    total += sum(Object.values(kinds));
    own += anonymousKb(kinds);
  }
  return { total, own, resident: treeResidentKb(pids), byName };
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

// One launch: resolves with the marks (ms after the spawn) and the idle PSS.
async function launch(binary, home, { measureMemory }) {
  const env = { ...process.env, ...home.env, TAVORIN_STARTUP_TRACE: "1", WEBKIT_DISABLE_COMPOSITING_MODE: "1" };
  delete env.TAVORIN_E2E;
  const spawnedAt = now();
  const child = spawn(binary, [], { env, stdio: ["ignore", "ignore", "pipe"] });
  const marks = {};
  let log = "";
  const painted = new Promise((resolve, reject) => {
    child.stderr.on("data", (chunk) => {
      log += chunk;
      for (const [, phase, at] of log.matchAll(/^tavorin-startup (\S+) ([\d.]+)$/gm))
        marks[phase] ??= Number(at) - spawnedAt;
      if (marks["first-contentful-paint"] !== undefined) resolve();
    });
    child.on("exit", (code) => reject(new Error(`${binary} ended with ${code} before painting:\n${log}`)));
    setTimeout(() => reject(new Error(`${binary} did not paint within 30 s:\n${log}`)), 30000);
  });
  try {
    await painted;
    let memory = null;
    if (measureMemory) {
      await pause(idleMs);
      const samples = [];
      for (let i = 0; i < 3; i += 1) {
        samples.push(treePss(child.pid));
        await pause(1000);
      }
      memory = samples.sort((a, b) => a.total - b.total)[1];
    }
    return { marks, memory };
  } finally {
    const tree = processTree(child.pid);
    child.kill("SIGTERM");
    const deadline = Date.now() + 10000;
    while (tree.some((pid) => readdirSync("/proc").includes(String(pid))) && Date.now() < deadline) await pause(50);
    killAppsOf(home);
  }
}

const mb = (kb) => (kb / 1024).toFixed(1);

const progress = (text) => process.stderr.write(`${text}\n`);
const home = privateHome();
progress(`warming a workspace in ${home.root}`);
{
  // Warm workspace: created, migrated, set up and past the tour by a first run.
  const first = await launchIntoApp({ home });
  await first.close();
}
// One launch of each that is not counted: the first one fills the system's caches.
for (const binary of Object.values(programs)) await launch(binary, home, { measureMemory: false });

const runs = Object.fromEntries(Object.keys(programs).map((which) => [which, []]));
for (let round = 0; round < rounds; round += 1) {
  const names = Object.keys(programs);
  const order = round % 2 === 0 ? names : [...names].reverse();
  progress(`round ${round + 1} of ${rounds}`);
  for (const which of order) {
    const run = await launch(programs[which], home, { measureMemory: true });
    runs[which].push(run);
    const at = (name) => run.marks[name]?.toFixed(0);
    progress(
      `  ${label[which]}: mapped ${at("window-mapped")} ms, painted ${at("first-contentful-paint")} ms, PSS ${mb(run.memory.total)} MB, anonymous ${mb(run.memory.own)} MB, resident ${mb(run.memory.resident)} MB`,
    );
  }
}

const phase = (which, name) => median(runs[which].map((run) => run.marks[name]).filter((v) => v !== undefined));
const ratio = (a, b) => `${(a / b).toFixed(2)}x`;
const others = Object.keys(programs).filter((which) => which !== "bare");
console.log(
  `start-up over ${rounds} launches each, medians in ms after the spawn, against the bare window of the same run`,
);
for (const name of ["window-mapped", "first-contentful-paint"]) {
  const bare = phase("bare", name);
  const parts = others.map(
    (which) => `${label[which]} ${phase(which, name).toFixed(0)} ms (${ratio(phase(which, name), bare)})`,
  );
  console.log(`  ${name}: ${parts.join(", ")}, bare window ${bare.toFixed(0)} ms`);
}
const pageOwn = (which) =>
  median(runs[which].map((r) => r.marks["first-contentful-paint"] - r.marks["navigation-start"]));
console.log(
  `  navigation start to first contentful paint: ${Object.keys(programs)
    .map((w) => `${label[w]} ${pageOwn(w).toFixed(0)} ms`)
    .join(", ")}`,
);

for (const which of Object.keys(programs)) {
  console.log(`${label[which]} phases (median ms after the spawn):`);
  const names = Object.keys(runs[which][0].marks).sort((a, b) => phase(which, a) - phase(which, b));
  for (const name of names) console.log(`  ${name.padEnd(36)} ${phase(which, name).toFixed(1)}`);
}

const memory = (which, figure) => median(runs[which].map((run) => run.memory[figure]));
const memoryLine = (figure, what) => {
  const bare = memory("bare", figure);
  const parts = others.map(
    (which) => `${label[which]} ${mb(memory(which, figure))} MB (${ratio(memory(which, figure), bare)})`,
  );
  console.log(
    `${what} of the process tree, ${idleMs} ms after the paint: ${parts.join(", ")}, bare window ${mb(bare)} MB`,
  );
};
memoryLine("total", "idle PSS");
memoryLine("own", "idle anonymous PSS (heap, other anonymous, JIT)");
memoryLine("resident", "idle resident memory, each page once,");
console.log(`per process, medians in MB: ${memoryKinds.join(" / ")} = PSS`);
for (const which of Object.keys(programs)) {
  console.log(`  ${label[which]}:`);
  for (const name of Object.keys(runs[which].at(-1).memory.byName)) {
    const kinds = memoryKinds.map((kind) => median(runs[which].map((r) => r.memory.byName[name]?.[kind] ?? 0)));
    const whole = median(runs[which].map((r) => sum(Object.values(r.memory.byName[name] ?? {}))));
    console.log(`    ${name.padEnd(16)} ${kinds.map(mb).join(" / ")} = ${mb(whole)}`);
  }
}
