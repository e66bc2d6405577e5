// The page's half of the bridge, run as the window installs it: its text with
// the settings put in, against a window of its own with a stand-in for the web
// process module's send function.
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";

const source = readFileSync(new URL("./bridge_page.js", import.meta.url), "utf8");
const KEY = "ab".repeat(32);
const LONG_TEXT = 64;

type Answer = (ok: boolean, reply: string, paths?: string, parts?: unknown[]) => void;
interface Sent {
  text: string;
  parts: unknown[];
  answer: Answer;
}
interface Bridge {
  invoke(command: string, args?: unknown): Promise<unknown>;
  listen(event: string, handler: (value: unknown) => void): () => void;
  channel(onMessage: (value: unknown) => void): string;
  deliver(kind: string, target: string, index: number, text: string): boolean;
}

function load(location = { protocol: "app:", host: "localhost" }, top?: unknown) {
  const sent: Sent[] = [];
  const window: Record<string, unknown> = {
    __TAVORIN_SEND__: (text: string, parts: unknown[], answer: Answer) => sent.push({ text, parts, answer }),
  };
  window.top = top ?? window;
  const settings = JSON.stringify({ send: "__TAVORIN_SEND__", key: KEY, longText: LONG_TEXT });
  const at = source.lastIndexOf("__TAVORIN_BRIDGE_SETTINGS__");
  const script = source.slice(0, at) + settings + source.slice(at + "__TAVORIN_BRIDGE_SETTINGS__".length);
  const errors: unknown[] = [];
  new Function("window", "location", "console", script)(window, location, { error: (e: unknown) => errors.push(e) });
  return { window, sent, errors, bridge: window.__TAVORIN_IPC__ as Bridge | undefined };
}

describe("the page bridge", () => {
  it("takes the send function off the window and stays away from other pages and frames", () => {
    const cases = [
      { name: "the app's own page", location: { protocol: "app:", host: "localhost" }, framed: false, installed: true },
      {
        name: "another origin",
        location: { protocol: "https:", host: "example.com" },
        framed: false,
        installed: false,
      },
      { name: "another host", location: { protocol: "app:", host: "evil" }, framed: false, installed: false },
      { name: "a frame", location: { protocol: "app:", host: "localhost" }, framed: true, installed: false },
    ];
    for (const c of cases) {
      const { window, bridge } = load(c.location, c.framed ? {} : undefined);
      expect("__TAVORIN_SEND__" in window, c.name).toBe(false);
      expect(bridge !== undefined, c.name).toBe(c.installed);
    }
  });

  it("sends the key and command, and its object cannot be replaced", () => {
    const { window, bridge, sent } = load();
    void bridge!.invoke("get_settings", { a: 1 });
    expect(JSON.parse(sent[0]!.text)).toEqual({ key: KEY, cmd: "get_settings", args: { a: 1 } });
    expect(() => {
      "use strict";
      window.__TAVORIN_IPC__ = {};
    }).toThrow();
    expect(Object.isFrozen(bridge)).toBe(true);
  });

  it("keeps the envelope out of reach of a page's toJSON", () => {
    const { bridge, sent } = load();
    const proto = Object.prototype as { toJSON?: () => unknown };
    proto.toJSON = () => ({ key: "stolen" });
    try {
      void bridge!.invoke("x", null);
    } finally {
      delete proto.toJSON;
    }
    expect(JSON.parse(sent[0]!.text).key).toBe(KEY);
  });

  it("sends bytes and long texts apart, listing their paths and kinds", () => {
    const { bridge, sent } = load();
    const bytes = new Uint8Array([1, 2, 3]);
    const samples = new Int16Array([-1, 2]);
    const long = "x".repeat(LONG_TEXT);
    const lone = "\ud800".repeat(LONG_TEXT);
    const args = { doc: { bytes }, list: [samples, "short"], long, lone, floats: new Float32Array([0.5]) };
    void bridge!.invoke("save", args);
    const message = JSON.parse(sent[0]!.text);
    expect(message.args).toEqual({ doc: { bytes: null }, list: [null, "short"], long: null, lone, floats: [0.5] });
    expect(message.bytes).toEqual([
      { path: ["doc", "bytes"], kind: "u8" },
      { path: ["list", 0], kind: "i16" },
      { path: ["long"], kind: "text" },
    ]);
    const parts = sent[0]!.parts as [Uint8Array, Uint8Array, string];
    expect([...parts[0]]).toEqual([1, 2, 3]);
    expect(parts[1].byteLength).toBe(4);
    expect(parts[2]).toBe(long);
    expect(args.doc.bytes).toBe(bytes); // the caller's value is left as it was
  });

  it("answers with the reply's parts put back in place, and rejects a failure with its text", async () => {
    const { bridge, sent } = load();
    const read = bridge!.invoke("read");
    const failed = bridge!.invoke("fail");
    const bytes = new Uint8Array([9]);
    sent[0]!.answer(true, JSON.stringify({ name: "a", file: { data: null } }), JSON.stringify([["file", "data"]]), [
      bytes,
    ]);
    sent[1]!.answer(false, "Command not found: fail");
    expect(await read).toEqual({ name: "a", file: { data: bytes } });
    await expect(failed).rejects.toBe("Command not found: fail");
  });

  it("delivers a channel's messages in order however they arrive, and events to every listener", () => {
    const { bridge, errors } = load();
    const got: unknown[] = [];
    const id = bridge!.channel((m) => got.push(m)).split(":")[1]!;
    expect(bridge!.deliver("channel", id, 1, '"second"')).toBe(true);
    expect(got).toEqual([]);
    bridge!.deliver("channel", id, 0, '"first"');
    bridge!.deliver("channel", id, 2, '"third"');
    expect(got).toEqual(["first", "second", "third"]);
    expect(bridge!.deliver("channel", "12345", 0, "1")).toBe(false);

    const heard: unknown[] = [];
    bridge!.listen("changed", () => {
      throw new Error("one listener fails");
    });
    const stop = bridge!.listen("changed", (v) => heard.push(v));
    bridge!.deliver("event", "changed", 0, '{"n":1}');
    stop();
    bridge!.deliver("event", "changed", 0, '{"n":2}');
    expect(heard).toEqual([{ n: 1 }]);
    expect(errors).toHaveLength(2);
  });

  it("forgets a call's channels once the call is answered", () => {
    const { bridge, sent } = load();
    const got: unknown[] = [];
    const channel = bridge!.channel((m) => got.push(m));
    void bridge!.invoke("stream", { onEvent: channel });
    const id = channel.split(":")[1]!;
    expect(bridge!.deliver("channel", id, 0, "1")).toBe(true);
    sent[0]!.answer(true, "null");
    expect(bridge!.deliver("channel", id, 1, "2")).toBe(false);
    expect(got).toEqual([1]);
  });
});
