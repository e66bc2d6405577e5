// The only door to the native core. The desktop shell injects a frozen
// `window.__TAVORIN_IPC__` into the app's own top-level page; outside the shell
// it is absent and no command may be called.
//
// Commands resolve with the parsed JSON value of the reply or reject with an
// `IpcError` whose message is the native sentence, unchanged.
//
// Bytes: an argument may be an array of numbers 0-255 or a typed array
// (Uint8Array, ArrayBuffer, DataView; Int16Array for audio samples). Typed arrays
// travel as they are, beside the JSON text, and byte values of a reply arrive as
// Uint8Array. Fakes outside the shell may answer bytes as number arrays, so
// readers take either (`ByteReply`, `bytesOf`).

export type JsonValue = null | boolean | number | string | JsonValue[] | { [key: string]: JsonValue };

interface NativeBridge {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): () => void;
  channel(onMessage: (message: unknown) => void): string;
  onBeforeClose?(handler: () => Promise<void>): () => void;
}

declare global {
  interface Window {
    __TAVORIN_IPC__?: NativeBridge;
  }
}

// The bytes of a reply: a Uint8Array from the shell, a number array from a fake.
export type ByteReply = Uint8Array<ArrayBuffer> | number[];

export function bytesOf(reply: ByteReply): Uint8Array<ArrayBuffer> {
  return reply instanceof Uint8Array ? reply : Uint8Array.from(reply);
}

export class IpcError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "IpcError";
  }
}

function nativeBridge(): NativeBridge | undefined {
  return typeof window === "undefined" ? undefined : window.__TAVORIN_IPC__;
}

export function isDesktopShell(): boolean {
  return nativeBridge() !== undefined;
}

export async function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const bridge = nativeBridge();
  if (!bridge) throw new IpcError("The desktop shell is not available.");
  try {
    const value = (await bridge.invoke(command, args)) as T;
    replied();
    return value;
  } catch (error) {
    replied();
    throw new IpcError(typeof error === "string" ? error : error instanceof Error ? error.message : String(error));
  }
}

let replyWaiters: (() => void)[] = [];

function replied(): void {
  if (replyWaiters.length === 0) return;
  const waiting = replyWaiters;
  replyWaiters = [];
  setTimeout(() => waiting.forEach((wake) => wake()), 0);
}

// Resolves in the task after the next reply from the core, so that what its
// caller does with it at once (its next call, say) comes first; or after
// limitMs when no reply comes sooner. Work that would hold up a call's answer
// and the call after it waits for this while that call is under way.
export function afterNextReply(limitMs: number): Promise<void> {
  return new Promise((resolve) => {
    const wake = () => {
      clearTimeout(timer);
      replyWaiters = replyWaiters.filter((waiter) => waiter !== wake);
      resolve();
    };
    const timer = setTimeout(wake, limitMs);
    replyWaiters.push(wake);
  });
}

// Listens to a native event ("auth://signed-in", "deep-link://new-url", ...).
export function listen<T = unknown>(event: string, handler: (payload: T) => void): () => void {
  const bridge = nativeBridge();
  if (!bridge) return () => {};
  return bridge.listen(event, (payload) => handler(payload as T));
}

// Sets what the window awaits before it closes (its own close button or the
// window manager's): the shell waits for the promise a bounded time, then
// closes whatever it answered. One handler at a time; a later one replaces it.
export function onBeforeWindowClose(handler: () => Promise<void>): () => void {
  const bridge = nativeBridge();
  if (!bridge?.onBeforeClose) return () => {};
  return bridge.onBeforeClose(handler);
}

// A streaming channel for commands that answer in several messages. Pass the
// channel itself as the argument value; messages arrive in order, before the
// command's final reply.
export class Channel<T = unknown> {
  onmessage: (message: T) => void = () => {};
  readonly token: string;

  constructor(onmessage?: (message: T) => void) {
    if (onmessage) this.onmessage = onmessage;
    const bridge = nativeBridge();
    this.token = bridge ? bridge.channel((message) => this.onmessage(message as T)) : "__CHANNEL__:0";
  }

  toJSON(): string {
    return this.token;
  }
}
