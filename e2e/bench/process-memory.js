// The memory of a process tree read from /proc: each process's mappings summed
// as PSS by kind. Only the anonymous kinds (the heap, other anonymous mappings
// such as the JavaScript heap and the allocator arenas, and JIT code) are the
// process's own whatever else runs on the machine; the PSS of mapped files
// (libraries, the executable, fonts) falls as other processes map the same
// files, by tens of MB on a shared machine.
import { readFileSync, readdirSync } from "node:fs";

export const memoryKinds = ["heap", "anonymous", "jit", "files", "shared"];

function parentsOf() {
  const parents = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "latin1");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parents.set(Number(entry), Number(fields[1]));
    } catch {}
  }
  return parents;
}

// The process and everything it started (WebKit's web and network processes).
export function processTree(root) {
  const parents = parentsOf();
  const tree = [root];
  for (let i = 0; i < tree.length; i += 1) for (const [pid, parent] of parents) if (parent === tree[i]) tree.push(pid);
  return tree;
}

function kindOf(perms, name) {
  if (name === "[heap]") return "heap";
  if (name === "" || name.startsWith("[anon") || name.startsWith("[stack"))
    return perms.includes("x") ? "jit" : "anonymous";
  if (name.startsWith("[")) return "files"; // vdso and the like
  if (
    name.startsWith("/SYSV") ||
    name.startsWith("/dev/shm/") ||
    name.startsWith("/memfd:") ||
    name.startsWith("/dev/dri/")
  )
    return "shared";
  return "files";
}

// One process's name and its PSS in kB by kind.
export function memoryOf(pid) {
  const kinds = Object.fromEntries(memoryKinds.map((kind) => [kind, 0]));
  try {
    const name = readFileSync(`/proc/${pid}/comm`, "latin1").trim();
    let kind = null;
    for (const line of readFileSync(`/proc/${pid}/smaps`, "latin1").split("\n")) {
      const mapping = /^[0-9a-f]+-[0-9a-f]+ (\S+) \S+ \S+ \S+\s*(.*)$/.exec(line);
      if (mapping) kind = kindOf(mapping[1], mapping[2].trim());
      else if (kind && line.startsWith("Pss:")) kinds[kind] += Number(/(\d+)/.exec(line)[1]);
    }
    return { name, kinds };
  } catch {
    return { name: "gone", kinds };
  }
}

export const anonymousKb = (kinds) => kinds.heap + kinds.anonymous + kinds.jit;

// The anonymous PSS of the whole tree in kB, and each process's share by name.
export function treeAnonymousKb(root) {
  const byName = {};
  let total = 0;
  for (const pid of processTree(root)) {
    const { name, kinds } = memoryOf(pid);
    const own = anonymousKb(kinds);
    byName[name] = (byName[name] ?? 0) + own;
    total += own;
  }
  return { total, byName };
}

// The app's own process (its WebKit processes are its children), found by the
// private runtime folder the harness gave it.
export function appProcessOf(home) {
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readFileSync(`/proc/${entry}/comm`, "latin1").trim() !== "tavorin") continue;
      const environ = readFileSync(`/proc/${entry}/environ`, "latin1").split("\0");
      if (environ.includes(`XDG_RUNTIME_DIR=${home.env.XDG_RUNTIME_DIR}`)) return Number(entry);
    } catch {}
  }
  throw new Error("the app's process was not found");
}
