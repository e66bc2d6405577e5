#include "shell/ipc_bridge.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <functional>

#include "lib/dispatcher.h"
#include "shell/app_config.h"
#include "shell/shell_operations.h"

namespace tavorin::shell {
namespace {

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

// Answers one call on the main loop; the reply object may only be used there.
class PendingReply {
 public:
  explicit PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~PendingReply() {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }
  void answer(const lib::CommandReply& reply) {
    if (reply.ok) {
      JSCValue* value = jsc_value_new_string(context_, reply.body.c_str());
      webkit_script_message_reply_return_value(reply_, value);
      g_object_unref(value);
    } else {
      webkit_script_message_reply_return_error_message(reply_, reply.body.c_str());
    }
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

void answer_on_main(std::shared_ptr<PendingReply> pending, lib::CommandReply reply) {
  struct Job {
    std::shared_ptr<PendingReply> pending;
    lib::CommandReply reply;
  };
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* job = static_cast<Job*>(data);
        job->pending->answer(job->reply);
        return G_SOURCE_REMOVE;
      },
      new Job{std::move(pending), std::move(reply)}, [](gpointer data) { delete static_cast<Job*>(data); });
}

}  // namespace

std::string bridge_script(const std::string& key) {
  // The key is our own hex text; nothing from outside is spliced into this source.
  return R"JS((() => {
  if (window.top !== window || location.protocol !== "app:" || location.host !== "localhost") return;
  if (window.__TAVORIN_IPC__) return;
  const KEY = ")JS" + key + R"JS(";
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.ipc;
  if (!handler) return;
  const post = handler.postMessage.bind(handler);
  const parse = JSON.parse, stringify = JSON.stringify;
  const listeners = new Map();
  const channels = new Map();
  let nextChannel = Math.floor(Math.random() * 0x7fffffff) * 1024;
  const channelIdsOf = (args) => {
    const ids = [];
    if (args && typeof args === "object")
      for (const key of Object.keys(args)) {
        const v = args[key] && typeof args[key].toJSON === "function" ? args[key].toJSON() : args[key];
        if (typeof v === "string" && v.startsWith("__CHANNEL__:")) ids.push(Number(v.slice(12)));
      }
    return ids;
  };
  const invoke = (command, args) => {
    const payload = args === undefined || args === null ? {} : args;
    let text;
    try { text = stringify({ key: KEY, cmd: String(command), args: payload }); }
    catch (e) { return Promise.reject(String(e && e.message ? e.message : e)); }
    const ids = channelIdsOf(payload);
    const release = () => { for (const id of ids) channels.delete(id); };
    return post(text).then(
      (reply) => { release(); return parse(reply); },
      (error) => { release(); throw (error && typeof error.message === "string") ? error.message : String(error); });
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

void IpcBridge::install(WebKitUserContentManager* manager) {
  const char* allow[] = {"app://localhost/*", nullptr};
  std::string source = bridge_script(key_);
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  g_signal_connect(manager, "script-message-with-reply-received::ipc", G_CALLBACK(&IpcBridge::on_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "ipc", nullptr);
}

gboolean IpcBridge::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                               gpointer self) {
  static_cast<IpcBridge*>(self)->handle(value, reply);
  return TRUE;
}

bool IpcBridge::sender_is_trusted(const std::string& key) const {
  const char* uri = webkit_web_view_get_uri(host_.view());
  std::string origin_prefix = std::string(kAppOrigin) + "/";
  if (!uri || std::string(uri).rfind(origin_prefix, 0) != 0) return false;
  return key.size() == key_.size() && CRYPTO_memcmp(key.data(), key_.data(), key_.size()) == 0;
}

void IpcBridge::handle(JSCValue* value, WebKitScriptMessageReply* reply) {
  auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
  auto refuse = [&](const char* sentence) { pending->answer({false, sentence}); };

  if (!jsc_value_is_string(value)) return refuse("Malformed IPC message.");
  gchar* raw = jsc_value_to_string(value);
  auto parsed = parse_json(raw ? raw : "");
  g_free(raw);
  if (!parsed && parsed.error() == kJsonTooDeep) return refuse(kJsonTooDeep);
  if (!parsed || !parsed->is_object()) return refuse("Malformed IPC message.");
  Json& message = *parsed;
  auto key = message.find("key");
  if (key == message.end() || !key->is_string() || !sender_is_trusted(key->get<std::string>()))
    return refuse("IPC request refused.");
  auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) return refuse("Malformed IPC message.");
  std::string name = cmd->get<std::string>();
  Json args = message.value("args", Json::object());

  if (name.rfind("plugin:", 0) == 0) {
    auto result = run_shell_operation(app_, host_, name, args);
    pending->answer(result.ok() ? lib::CommandReply{true, dump_json(result.value())}
                                : lib::CommandReply{false, result.error()});
    return;
  }
  bool handled = lib::handle_invoke(app_, name, std::move(args), [pending](lib::CommandReply r) {
    answer_on_main(pending, std::move(r));
  });
  if (!handled) pending->answer({false, lib::command_not_found(name)});
}

}  // namespace tavorin::shell
