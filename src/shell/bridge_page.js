// The page's half of the bridge, run in the top frame before the page's own
// scripts. It takes the web process module's send function off the window and
// puts the frozen __TAVORIN_IPC__ object (invoke, listen, channel, deliver,
// onBeforeClose, beforeClose) in
// its place; ui/bridge is its only caller. The window puts the settings (the
// send function's name, the window's key, the long-text threshold) in for
// __TAVORIN_BRIDGE_SETTINGS__ as a JSON object when it installs the script.
((SETTINGS) => {
  const SEND = SETTINGS.send;
  const send = window[SEND];
  delete window[SEND];
  if (window.top !== window || location.protocol !== "app:" || location.host !== "localhost") return;
  if (window.__TAVORIN_IPC__ || typeof send !== "function") return;
  const KEY = SETTINGS.key;
  const parse = JSON.parse,
    stringify = JSON.stringify;
  const isView = ArrayBuffer.isView,
    getPrototypeOf = Object.getPrototypeOf,
    keys = Object.keys;
  const create = Object.create,
    assign = Object.assign;
  const listeners = new Map();
  const channels = new Map();
  let nextChannel = Math.floor(Math.random() * 0x7fffffff) * 1024;
  const channelIdsOf = (args) => {
    const ids = [];
    if (args && typeof args === "object")
      for (const key of keys(args)) {
        const v = args[key] && typeof args[key].toJSON === "function" ? args[key].toJSON() : args[key];
        if (typeof v === "string" && v.startsWith("__CHANNEL__:")) ids.push(Number(v.slice(12)));
      }
    return ids;
  };
  // Byte values and long texts leave the JSON: each typed array of bytes (and
  // ArrayBuffer, DataView, Int16Array of samples) and each string of LONG_TEXT
  // characters or more becomes null in a copy of the arguments and travels as it
  // is, its path and kind listed beside the text. Other typed arrays go as the
  // arrays of their numbers. Only what holds such a value is copied.
  const LONG_TEXT = SETTINGS.longText;
  // A string with a lone surrogate has no UTF-8 form; it stays in the JSON,
  // which refuses it whatever its length.
  const wellFormed = String.prototype.isWellFormed ? (s) => s.isWellFormed() : () => true;
  const isLongText = (v) => typeof v === "string" && v.length >= LONG_TEXT && wellFormed(v);
  const leaves = (item) => (item !== null && typeof item === "object") || isLongText(item);
  const detach = (value, path, found, depth) => {
    if (typeof value === "string") {
      if (!isLongText(value)) return value;
      found.push({ path: path.slice(), kind: "text", part: value });
      return null;
    }
    if (value === null || typeof value !== "object") return value;
    if (value instanceof ArrayBuffer) {
      found.push({ path: path.slice(), kind: "u8", part: new Uint8Array(value) });
      return null;
    }
    if (isView(value)) {
      const bytes = new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
      if (value instanceof Uint8Array || value instanceof Uint8ClampedArray || value instanceof DataView) {
        found.push({ path: path.slice(), kind: "u8", part: bytes });
        return null;
      }
      if (value instanceof Int16Array) {
        found.push({ path: path.slice(), kind: "i16", part: bytes });
        return null;
      }
      return Array.from(value);
    }
    if (depth > 520) return value;
    let out = value;
    if (Array.isArray(value)) {
      for (let i = 0; i < value.length; i++) {
        const item = value[i];
        if (!leaves(item)) continue;
        path.push(i);
        const next = detach(item, path, found, depth + 1);
        path.pop();
        if (next !== item) {
          if (out === value) out = value.slice();
          out[i] = next;
        }
      }
      return out;
    }
    const proto = getPrototypeOf(value);
    if ((proto !== Object.prototype && proto !== null) || typeof value.toJSON === "function") return value;
    for (const key of keys(value)) {
      const item = value[key];
      if (!leaves(item)) continue;
      path.push(key);
      const next = detach(item, path, found, depth + 1);
      path.pop();
      if (next !== item) {
        if (out === value) out = { ...value };
        out[key] = next;
      }
    }
    return out;
  };
  const place = (value, path, part) => {
    if (path.length === 0) return part;
    let at = value;
    for (let i = 0; i + 1 < path.length; i++) at = at[path[i]];
    at[path[path.length - 1]] = part;
    return value;
  };
  const invoke = (command, args) => {
    const payload = args === undefined || args === null ? {} : args;
    const found = [];
    let text;
    try {
      // Without a prototype: a page's toJSON on Object.prototype would otherwise
      // be handed the envelope, key and all, and could rewrite it.
      const message = assign(create(null), { key: KEY, cmd: String(command), args: detach(payload, [], found, 0) });
      if (found.length) message.bytes = found.map(({ path, kind }) => ({ path, kind }));
      text = stringify(message);
    } catch (e) {
      return Promise.reject(String(e && e.message ? e.message : e));
    }
    const ids = channelIdsOf(payload);
    return new Promise((resolve, reject) => {
      send(
        text,
        found.map((f) => f.part),
        (ok, reply, paths, parts) => {
          for (const id of ids) channels.delete(id);
          if (!ok) return reject(String(reply));
          try {
            let value = parse(reply);
            if (paths) {
              const list = parse(paths);
              for (let i = 0; i < list.length; i++) value = place(value, list[i], parts[i]);
            }
            resolve(value);
          } catch (e) {
            reject(String(e && e.message ? e.message : e));
          }
        },
      );
    });
  };
  const listen = (event, handler) => {
    const name = String(event);
    if (!listeners.has(name)) listeners.set(name, new Set());
    const entry = { handler };
    listeners.get(name).add(entry);
    return () => {
      const set = listeners.get(name);
      if (set) set.delete(entry);
    };
  };
  const channel = (onMessage) => {
    const id = ++nextChannel;
    channels.set(id, { onMessage, next: 0, early: new Map() });
    return "__CHANNEL__:" + id;
  };
  const deliver = (kind, target, index, text) => {
    const value = parse(text);
    if (kind === "event") {
      const set = listeners.get(target);
      if (set)
        for (const entry of [...set]) {
          try {
            entry.handler(value);
          } catch (e) {
            console.error(e);
          }
        }
      return true;
    }
    const ch = channels.get(Number(target));
    if (!ch) return false;
    ch.early.set(index, value);
    while (ch.early.has(ch.next)) {
      const message = ch.early.get(ch.next);
      ch.early.delete(ch.next);
      ch.next += 1;
      try {
        ch.onMessage(message);
      } catch (e) {
        console.error(e);
      }
    }
    return true;
  };
  // The page's writes to finish before the window closes: one handler, set by
  // the front end; the shell awaits beforeClose with a bounded wait.
  let closeHandler = null;
  const onBeforeClose = (handler) => {
    closeHandler = handler;
    return () => {
      if (closeHandler === handler) closeHandler = null;
    };
  };
  const beforeClose = async () => {
    if (typeof closeHandler === "function") {
      try {
        await closeHandler();
      } catch (e) {
        console.error(e);
      }
    }
    return true;
  };
  Object.defineProperty(window, "__TAVORIN_IPC__", {
    value: Object.freeze({ invoke, listen, channel, deliver, onBeforeClose, beforeClose }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})(__TAVORIN_BRIDGE_SETTINGS__);
