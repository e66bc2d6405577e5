// A `window.__TAVORIN_IPC__` for Vitest that is backed by the real native core.
//
// Each bridge spawns its own `tavorin-headless` on a fresh temporary HOME and XDG
// folders, so every test gets an empty, freshly migrated workspace and nothing is
// shared between runs. Calls travel as one JSON line {"cmd","args"} each and are
// answered in order by one {"ok","value"|"error"} line; the promise resolves with
// the value or rejects with the native sentence as a string, exactly as the
// shell's bridge does.
//
// Tests may put an `override` in front of a command to inject a failure; every
// call (overridden or not) is recorded in `calls`, in the order it was made.
import { spawn, type ChildProcessWithoutNullStreams } from "node:child_process";
import { mkdtemp, mkdir, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";
import { plainArgsOf } from "./plain-args";

export interface RecordedCall {
  cmd: string;
  args: Record<string, unknown>;
}

// Answers in place of the native command; return `passThrough` to let it run.
export type CommandOverride = (args: Record<string, unknown>) => unknown | Promise<unknown>;
export const passThrough: unique symbol = Symbol("passThrough");

export interface NativeTestBridgeOptions {
  // Variables to set for the child; a value of undefined removes the variable.
  env?: Record<string, string | undefined>;
}

interface Pending {
  resolve: (value: unknown) => void;
  reject: (error: unknown) => void;
}

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");

export function headlessBinaryPath(): string {
  return process.env.TAVORIN_HEADLESS || path.join(repoRoot, "build", "tavorin-headless");
}

export function sqliteVecModulePath(): string {
  return process.env.TAVORIN_SQLITE_VEC || path.join(repoRoot, "node_modules", "sqlite-vec-linux-x64", "vec0.so");
}

export class NativeTestBridge {
  readonly calls: RecordedCall[] = [];
  private readonly overrides = new Map<string, CommandOverride>();
  private readonly pending: Pending[] = [];
  private readonly channels = new Map<number, (message: unknown) => void>();
  private readonly listeners = new Map<string, Set<(payload: unknown) => void>>();
  private nextChannel = 1;
  private stderr = "";
  private exited: string | null = null;

  private constructor(
    readonly home: string,
    private readonly child: ChildProcessWithoutNullStreams,
  ) {
    createInterface({ input: child.stdout }).on("line", (line) => this.onLine(line));
    child.stderr.on("data", (chunk: Buffer) => {
      this.stderr += chunk.toString("utf8");
    });
    child.on("exit", (code, signal) => {
      this.exited = `tavorin-headless exited (${signal ?? code}): ${this.stderr.trim()}`;
      for (const waiter of this.pending.splice(0)) waiter.reject(this.exited);
    });
  }

  static async start(options: NativeTestBridgeOptions = {}): Promise<NativeTestBridge> {
    const home = await mkdtemp(path.join(tmpdir(), "tavorin-data-test-"));
    const folders = {
      XDG_CONFIG_HOME: "config",
      XDG_DATA_HOME: "data",
      XDG_CACHE_HOME: "cache",
      XDG_RUNTIME_DIR: "run",
    };
    const env: Record<string, string | undefined> = {
      ...process.env,
      HOME: home,
      TAVORIN_SQLITE_VEC: sqliteVecModulePath(),
    };
    for (const [name, folder] of Object.entries(folders)) {
      env[name] = path.join(home, folder);
      await mkdir(env[name]!, { recursive: true, mode: 0o700 });
    }
    for (const [name, value] of Object.entries(options.env ?? {})) env[name] = value;
    for (const name of Object.keys(env)) if (env[name] === undefined) delete env[name];
    const child = spawn(headlessBinaryPath(), ["--events"], { cwd: home, env, stdio: ["pipe", "pipe", "pipe"] });
    const bridge = new NativeTestBridge(home, child);
    await new Promise<void>((resolve, reject) => {
      child.once("spawn", () => resolve());
      child.once("error", reject);
    });
    return bridge;
  }

  // Makes this bridge the page's `window.__TAVORIN_IPC__`.
  install(): this {
    const target = globalThis as unknown as { window?: Record<string, unknown> };
    target.window ??= {};
    target.window.__TAVORIN_IPC__ = {
      invoke: (cmd: string, args: Record<string, unknown>) => this.invoke(cmd, args),
      listen: (event: string, handler: (payload: unknown) => void) => this.listen(event, handler),
      channel: (onMessage: (message: unknown) => void) => this.channel(onMessage),
    };
    return this;
  }

  override(cmd: string, handler: CommandOverride): void {
    this.overrides.set(cmd, handler);
  }

  clearOverride(cmd: string): void {
    this.overrides.delete(cmd);
  }

  callsOf(cmd: string): RecordedCall[] {
    return this.calls.filter((call) => call.cmd === cmd);
  }

  async invoke(cmd: string, args: Record<string, unknown> = {}): Promise<unknown> {
    const plainArgs = plainArgsOf(args);
    this.calls.push({ cmd, args: plainArgs });
    const override = this.overrides.get(cmd);
    if (override) {
      const answer = await override(plainArgs);
      if (answer !== passThrough) return answer;
    }
    return this.send(cmd, plainArgs);
  }

  // Runs one command on the native side without recording it (for test set-up).
  raw(cmd: string, args: Record<string, unknown> = {}): Promise<unknown> {
    return this.send(cmd, args);
  }

  listen(event: string, handler: (payload: unknown) => void): () => void {
    const set = this.listeners.get(event) ?? new Set();
    set.add(handler);
    this.listeners.set(event, set);
    return () => set.delete(handler);
  }

  channel(onMessage: (message: unknown) => void): string {
    const id = this.nextChannel++;
    this.channels.set(id, onMessage);
    return `__CHANNEL__:${id}`;
  }

  async stop(): Promise<void> {
    const target = globalThis as unknown as { window?: Record<string, unknown> };
    if (target.window?.__TAVORIN_IPC__) delete target.window.__TAVORIN_IPC__;
    if (!this.exited) {
      const gone = new Promise((resolve) => this.child.once("exit", resolve));
      // Closing standard input ends the runner; a runner stuck in a command is killed.
      const stuck = setTimeout(() => this.child.kill("SIGKILL"), 5000);
      this.child.stdin.end();
      await gone;
      clearTimeout(stuck);
    }
    await rm(this.home, { recursive: true, force: true });
  }

  private send(cmd: string, args: Record<string, unknown>): Promise<unknown> {
    if (this.exited) return Promise.reject(this.exited);
    return new Promise((resolve, reject) => {
      this.pending.push({ resolve, reject });
      this.child.stdin.write(`${JSON.stringify({ cmd, args: plainArgsOf(args) })}\n`);
    });
  }

  private onLine(line: string): void {
    const message = JSON.parse(line) as Record<string, unknown>;
    if ("channel" in message) {
      this.channels.get(Number(message.channel))?.(message.message);
      return;
    }
    if ("event" in message) {
      for (const handler of this.listeners.get(String(message.event)) ?? []) handler(message.payload);
      return;
    }
    const waiter = this.pending.shift();
    if (!waiter) return;
    if (message.ok === true) waiter.resolve(message.value);
    else waiter.reject(String(message.error));
  }
}

// Whether the credential commands can reach a Secret Service in this run.
export function hasSecretService(): boolean {
  return Boolean(process.env.DBUS_SESSION_BUS_ADDRESS);
}
