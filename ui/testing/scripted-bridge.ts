// A `window.__TAVORIN_IPC__` for unit tests of code above the bridge: each
// command answers through a scripted handler, every call is recorded, and a
// handler may send messages on the channels passed in its arguments, exactly
// as the shell delivers them (in order, before the command's reply). `emit`
// delivers a native event to the page's listeners of that name.
import { plainArgsOf } from "./plain-args";

export interface ScriptedCall {
  cmd: string;
  args: Record<string, unknown>;
}

export interface ScriptedContext {
  // Sends a message on the channel given as the argument `name`.
  send(name: string, message: unknown): void;
}

export type ScriptedHandler = (args: Record<string, unknown>, context: ScriptedContext) => unknown | Promise<unknown>;

export class ScriptedBridge {
  readonly calls: ScriptedCall[] = [];
  private readonly handlers = new Map<string, ScriptedHandler>();
  private readonly channels = new Map<string, (message: unknown) => void>();
  private readonly listeners = new Map<string, Set<(payload: unknown) => void>>();
  private nextChannel = 1;

  install(): this {
    const target = globalThis as unknown as { window?: Record<string, unknown> };
    target.window ??= {};
    target.window.__TAVORIN_IPC__ = {
      invoke: (cmd: string, args: Record<string, unknown>) => this.invoke(cmd, args),
      listen: (event: string, handler: (payload: unknown) => void) => {
        const handlers = this.listeners.get(event) ?? new Set();
        handlers.add(handler);
        this.listeners.set(event, handlers);
        return () => handlers.delete(handler);
      },
      channel: (onMessage: (message: unknown) => void) => {
        const token = `__CHANNEL__:${this.nextChannel++}`;
        this.channels.set(token, onMessage);
        return token;
      },
    };
    return this;
  }

  uninstall(): void {
    const target = globalThis as unknown as { window?: Record<string, unknown> };
    if (target.window) delete target.window.__TAVORIN_IPC__;
  }

  on(cmd: string, handler: ScriptedHandler): this {
    this.handlers.set(cmd, handler);
    return this;
  }

  // Raises a native event to the page's listeners, as the shell does.
  emit(event: string, payload: unknown): void {
    for (const handler of [...(this.listeners.get(event) ?? [])]) handler(payload);
  }

  listenerCount(event: string): number {
    return this.listeners.get(event)?.size ?? 0;
  }

  callsOf(cmd: string): ScriptedCall[] {
    return this.calls.filter((call) => call.cmd === cmd);
  }

  private async invoke(cmd: string, args: Record<string, unknown>): Promise<unknown> {
    const plain = plainArgsOf(args);
    this.calls.push({ cmd, args: plain });
    const handler = this.handlers.get(cmd);
    // The shell rejects with the sentence as a plain string.
    if (!handler) throw `Command ${cmd} not found`;
    const context: ScriptedContext = {
      send: (name, message) => this.channels.get(String(plain[name]))?.(message),
    };
    return handler(plain, context);
  }
}
