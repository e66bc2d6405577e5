#include "shell/ipc_bridge.h"

#include <gio/gunixfdlist.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <functional>
#include <optional>

#include "lib/dispatcher.h"
#include "shell/app_config.h"
#include "shell/bridge_wire.h"
#include "shell/ipc_parts.h"
#include "shell/shell_operations.h"

namespace tavorin::shell {
namespace {

constexpr const char* kMalformed = "Malformed IPC message.";

std::string random_key() {
  unsigned char bytes[32];
  if (RAND_bytes(bytes, sizeof bytes) != 1) abort();
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (unsigned char b : bytes) {
    key.push_back(kHex[b >> 4]);
    key.push_back(kHex[b & 15]);
  }
  OPENSSL_cleanse(bytes, sizeof bytes);
  return key;
}

// A reply in the form it leaves in: long text and every byte value already in
// memory files. Built on the thread that finished the call, so a large reply is
// copied off the main loop.
struct WireReply {
  bool ok = false;
  std::optional<std::string> text;
  std::string paths;
  std::vector<UniqueFd> parts;
  std::vector<uint64_t> sizes;
};

WireReply to_wire(lib::CommandReply reply) {
  WireReply wire;
  wire.ok = reply.ok;
  if (reply.body.size() >= wire::kTextPartThreshold) {
    if (auto file = memory_file_with(reply.body)) {
      wire.parts.push_back(std::move(*file));
      wire.sizes.push_back(reply.body.size());
    } else {
      wire.text = std::move(reply.body);  // slower, but still the whole answer
    }
  } else {
    wire.text = std::move(reply.body);
  }
  if (reply.binaries.empty()) return wire;
  Json paths = Json::array();
  for (auto& binary : reply.binaries) {
    auto file = memory_file_with(binary.bytes);
    if (!file) {
      WireReply refused;
      refused.text = "Could not send the reply: " + file.error();
      return refused;
    }
    wire.parts.push_back(std::move(*file));
    wire.sizes.push_back(binary.bytes.size());
    paths.push_back(std::move(binary.path));
  }
  wire.paths = dump_json(paths);
  return wire;
}

// Answers one call; the message may only be used on the main loop.
class PendingReply {
 public:
  explicit PendingReply(WebKitUserMessage* message) : message_(WEBKIT_USER_MESSAGE(g_object_ref(message))) {}
  ~PendingReply() { g_object_unref(message_); }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void send(WireReply reply) {
    GUnixFDList* fds = g_unix_fd_list_new();
    for (const auto& part : reply.parts) g_unix_fd_list_append(fds, part.get(), nullptr);
    GVariantBuilder sizes;
    g_variant_builder_init(&sizes, G_VARIANT_TYPE("at"));
    for (uint64_t size : reply.sizes) g_variant_builder_add(&sizes, "t", static_cast<guint64>(size));
    GVariant* text = g_variant_new_maybe(
        G_VARIANT_TYPE_STRING, reply.text ? g_variant_new_string(sanitize_utf8(*reply.text).c_str()) : nullptr);
    GVariant* params = g_variant_new("(b@ms@s@at)", reply.ok, text, g_variant_new_string(reply.paths.c_str()),
                                     g_variant_builder_end(&sizes));
    webkit_user_message_send_reply(message_, webkit_user_message_new_with_fd_list(wire::kCallMessage, params, fds));
    g_object_unref(fds);
  }
  void answer(lib::CommandReply reply) { send(to_wire(std::move(reply))); }

 private:
  WebKitUserMessage* message_;
};

void answer_on_main(std::shared_ptr<PendingReply> pending, WireReply reply) {
  struct Job {
    std::shared_ptr<PendingReply> pending;
    WireReply reply;
  };
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* job = static_cast<Job*>(data);
        job->pending->send(std::move(job->reply));
        return G_SOURCE_REMOVE;
      },
      new Job{std::move(pending), std::move(reply)}, [](gpointer data) { delete static_cast<Job*>(data); });
}

struct Call {
  std::string text;
  std::vector<std::vector<uint8_t>> parts;
};

// The call's text and byte parts, read from the message and its memory files.
Result<Call> read_call(WebKitUserMessage* message) {
  GVariant* params = webkit_user_message_get_parameters(message);
  if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE(wire::kCallType))) return fail(kMalformed);
  GVariant* maybe_text = nullptr;
  GVariant* sizes = nullptr;
  g_variant_get(params, "(@ms@at)", &maybe_text, &sizes);
  GVariant* inline_text = g_variant_get_maybe(maybe_text);
  g_variant_unref(maybe_text);
  Call call;
  if (inline_text) {
    call.text = g_variant_get_string(inline_text, nullptr);
    g_variant_unref(inline_text);
  }
  GUnixFDList* fds = webkit_user_message_get_fd_list(message);
  gsize count = g_variant_n_children(sizes);
  bool intact = (fds ? static_cast<gsize>(g_unix_fd_list_get_length(fds)) : 0) == count;
  for (gsize i = 0; intact && i < count; ++i) {
    guint64 size = 0;
    g_variant_get_child(sizes, i, "t", &size);
    const gint* held = g_unix_fd_list_peek_fds(fds, nullptr);
    auto part = read_part(held[i], size);
    if (!part) {
      intact = false;
    } else if (i == 0 && !inline_text) {
      call.text.assign(part->begin(), part->end());
    } else {
      call.parts.push_back(std::move(*part));
    }
  }
  g_variant_unref(sizes);
  if (!intact || (!inline_text && count == 0)) return fail(kMalformed);
  return call;
}

// Puts the page's byte values back where its "bytes" list says they were.
Status restore_byte_arguments(const Json& message, Json& args, std::vector<std::vector<uint8_t>> parts) {
  auto listed = message.find("bytes");
  if (listed == message.end() || listed->is_null()) return parts.empty() ? ok_status() : fail(kMalformed);
  if (!listed->is_array() || listed->size() != parts.size()) return fail(kMalformed);
  for (size_t i = 0; i < parts.size(); ++i) {
    const Json& entry = (*listed)[i];
    if (!entry.is_object() || !entry.contains("path") || !entry.contains("kind")) return fail(kMalformed);
    const Json& kind = entry["kind"];
    Json::binary_t binary(std::move(parts[i]));
    if (kind == "i16") {
      if (binary.size() % 2 != 0) return fail(kMalformed);
      binary.set_subtype(kInt16SamplesSubtype);
    } else if (kind != "u8") {
      return fail(kMalformed);
    }
    if (!put_binary(args, entry["path"], std::move(binary))) return fail(kMalformed);
  }
  return ok_status();
}

}  // namespace

std::string bridge_script(const std::string& key) {
  // The key is our own hex text; nothing from outside is spliced into this source.
  return R"JS((() => {
  const SEND = ")JS" +
         std::string(wire::kSendFunction) + R"JS(";
  const send = window[SEND];
  delete window[SEND];
  if (window.top !== window || location.protocol !== "app:" || location.host !== "localhost") return;
  if (window.__TAVORIN_IPC__ || typeof send !== "function") return;
  const KEY = ")JS" +
         key + R"JS(";
  const parse = JSON.parse, stringify = JSON.stringify;
  const isView = ArrayBuffer.isView, getPrototypeOf = Object.getPrototypeOf, keys = Object.keys;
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
  // Byte values leave the JSON: each typed array of bytes (and ArrayBuffer,
  // DataView, Int16Array of samples) becomes null in a copy of the arguments and
  // travels as it is, its path and kind listed beside the text. Other typed arrays
  // go as the arrays of their numbers. Only what holds such a value is copied.
  const detach = (value, path, found, depth) => {
    if (value === null || typeof value !== "object") return value;
    if (value instanceof ArrayBuffer) { found.push({ path: path.slice(), kind: "u8", part: new Uint8Array(value) }); return null; }
    if (isView(value)) {
      const bytes = new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
      if (value instanceof Uint8Array || value instanceof Uint8ClampedArray || value instanceof DataView) {
        found.push({ path: path.slice(), kind: "u8", part: bytes });
        return null;
      }
      if (value instanceof Int16Array) { found.push({ path: path.slice(), kind: "i16", part: bytes }); return null; }
      return Array.from(value);
    }
    if (depth > 520) return value;
    let out = value;
    if (Array.isArray(value)) {
      for (let i = 0; i < value.length; i++) {
        const item = value[i];
        if (item === null || typeof item !== "object") continue;
        path.push(i);
        const next = detach(item, path, found, depth + 1);
        path.pop();
        if (next !== item) { if (out === value) out = value.slice(); out[i] = next; }
      }
      return out;
    }
    const proto = getPrototypeOf(value);
    if ((proto !== Object.prototype && proto !== null) || typeof value.toJSON === "function") return value;
    for (const key of keys(value)) {
      const item = value[key];
      if (item === null || typeof item !== "object") continue;
      path.push(key);
      const next = detach(item, path, found, depth + 1);
      path.pop();
      if (next !== item) { if (out === value) out = { ...value }; out[key] = next; }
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
      const message = { key: KEY, cmd: String(command), args: detach(payload, [], found, 0) };
      if (found.length) message.bytes = found.map(({ path, kind }) => ({ path, kind }));
      text = stringify(message);
    } catch (e) { return Promise.reject(String(e && e.message ? e.message : e)); }
    const ids = channelIdsOf(payload);
    return new Promise((resolve, reject) => {
      send(text, found.map((f) => f.part), (ok, reply, paths, parts) => {
        for (const id of ids) channels.delete(id);
        if (!ok) return reject(String(reply));
        try {
          let value = parse(reply);
          if (paths) { const list = parse(paths); for (let i = 0; i < list.length; i++) value = place(value, list[i], parts[i]); }
          resolve(value);
        } catch (e) { reject(String(e && e.message ? e.message : e)); }
      });
    });
  };
  const listen = (event, handler) => {
    const name = String(event);
    if (!listeners.has(name)) listeners.set(name, new Set());
    const entry = { handler };
    listeners.get(name).add(entry);
    return () => { const set = listeners.get(name); if (set) set.delete(entry); };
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
      if (set) for (const entry of [...set]) { try { entry.handler(value); } catch (e) { console.error(e); } }
      return true;
    }
    const ch = channels.get(Number(target));
    if (!ch) return false;
    ch.early.set(index, value);
    while (ch.early.has(ch.next)) {
      const message = ch.early.get(ch.next);
      ch.early.delete(ch.next);
      ch.next += 1;
      try { ch.onMessage(message); } catch (e) { console.error(e); }
    }
    return true;
  };
  Object.defineProperty(window, "__TAVORIN_IPC__", {
    value: Object.freeze({ invoke, listen, channel, deliver }),
    writable: false, configurable: false, enumerable: false,
  });
})();)JS";
}

IpcBridge::IpcBridge(App& app, WindowHost& host) : app_(app), host_(host), key_(random_key()) {}

void IpcBridge::install(WebKitUserContentManager* manager, WebKitWebView* view) {
  const char* allow[] = {"app://localhost/*", nullptr};
  std::string source = bridge_script(key_);
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  g_signal_connect(view, "user-message-received", G_CALLBACK(&IpcBridge::on_message), this);
}

gboolean IpcBridge::on_message(WebKitWebView*, WebKitUserMessage* message, gpointer self) {
  const char* name = webkit_user_message_get_name(message);
  if (!name || std::string_view(name) != wire::kCallMessage) return FALSE;
  static_cast<IpcBridge*>(self)->handle(message);
  return TRUE;
}

bool IpcBridge::sender_is_trusted(const std::string& key) const {
  const char* uri = webkit_web_view_get_uri(host_.view());
  std::string origin_prefix = std::string(kAppOrigin) + "/";
  if (!uri || std::string(uri).rfind(origin_prefix, 0) != 0) return false;
  return key.size() == key_.size() && CRYPTO_memcmp(key.data(), key_.data(), key_.size()) == 0;
}

void IpcBridge::handle(WebKitUserMessage* raw) {
  auto pending = std::make_shared<PendingReply>(raw);
  auto refuse = [&](const std::string& sentence) { pending->answer({false, sentence}); };

  auto call = read_call(raw);
  if (!call) return refuse(call.error());
  auto parsed = parse_json(call->text);
  if (!parsed && parsed.error() == kJsonTooDeep) return refuse(kJsonTooDeep);
  if (!parsed || !parsed->is_object()) return refuse(kMalformed);
  Json& message = *parsed;
  auto key = message.find("key");
  if (key == message.end() || !key->is_string() || !sender_is_trusted(key->get<std::string>()))
    return refuse("IPC request refused.");
  auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) return refuse(kMalformed);
  std::string name = cmd->get<std::string>();
  Json args = message.contains("args") ? std::move(message["args"]) : Json::object();
  if (auto restored = restore_byte_arguments(message, args, std::move(call->parts)); !restored)
    return refuse(restored.error());

  if (name.rfind("plugin:", 0) == 0) {
    auto result = run_shell_operation(app_, host_, name, args);
    pending->answer(result.ok() ? lib::CommandReply{true, dump_json(result.value())}
                                : lib::CommandReply{false, result.error()});
    return;
  }
  bool handled = lib::handle_invoke(
      app_, name, std::move(args), [pending](lib::CommandReply r) { answer_on_main(pending, to_wire(std::move(r))); },
      lib::ReplyForm::kBinariesApart);
  if (!handled) pending->answer({false, lib::command_not_found(name)});
}

}  // namespace tavorin::shell
