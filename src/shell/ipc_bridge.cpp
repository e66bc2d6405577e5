#include "shell/ipc_bridge.h"

#include <gio/gunixfdlist.h>
#include <openssl/crypto.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "common/memory_file.h"
#include "lib/dispatcher.h"
#include "shell/app_config.h"
#include "shell/bridge_call.h"
#include "shell/bridge_page_script.h"
#include "shell/bridge_wire.h"
#include "shell/gobject_ref.h"
#include "shell/shell_operations.h"

namespace tavorin::shell {
namespace {

// Straight from the kernel: OpenSSL's generator would be set up (its
// configuration and providers loaded) for these 32 bytes alone, at start-up.
std::string random_key() {
  unsigned char bytes[32];
  ssize_t got = -1;
  do {
    got = getrandom(bytes, sizeof bytes, 0);
  } while (got < 0 && errno == EINTR);
  if (got != static_cast<ssize_t>(sizeof bytes)) abort();
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (unsigned char b : bytes) {
    key.push_back(kHex[b >> 4]);
    key.push_back(kHex[b & 15]);
  }
  explicit_bzero(bytes, sizeof bytes);
  return key;
}

using SharedFile = std::shared_ptr<const SealedMemoryFile>;

// A reply in the form it leaves in: long text and every byte value already in
// memory files. Built on the thread that finished the call, so a large reply is
// copied off the main loop.
struct WireReply {
  bool ok = false;
  std::optional<std::string> text;
  std::string paths;
  uint32_t texts = 0;  // how many parts after the text are strings
  std::vector<SharedFile> parts;
};

static_assert(lib::kLongTextBytes == wire::kTextPartThreshold, "the page and the core part texts alike");

WireReply to_wire(lib::CommandReply reply) {
  WireReply wire;
  wire.ok = reply.ok;
  if (reply.body.size() >= wire::kTextPartThreshold) {
    if (auto file = sealed_memory_file_with(reply.body)) {
      wire.parts.push_back(std::make_shared<const SealedMemoryFile>(std::move(*file)));
    } else {
      wire.text = std::move(reply.body);  // slower, but still the whole answer
    }
  } else {
    wire.text = std::move(reply.body);
  }
  if (reply.binaries.empty() && reply.files.empty() && reply.texts.empty()) return wire;
  Json paths = Json::array();
  auto add = [&](const auto& content, JsonPath path) {
    auto file = sealed_memory_file_with(content);
    if (!file) return Status(fail("Could not send the reply: " + file.error()));
    wire.parts.push_back(std::make_shared<const SealedMemoryFile>(std::move(*file)));
    paths.push_back(std::move(path));
    return ok_status();
  };
  auto refused = [](const std::string& sentence) {
    WireReply refusal;
    refusal.text = sentence;
    return refusal;
  };
  for (auto& placed : reply.texts) {
    if (!is_valid_utf8(placed.text)) placed.text = sanitize_utf8(placed.text);
    if (auto added = add(placed.text, std::move(placed.path)); !added) return refused(added.error());
    ++wire.texts;
  }
  for (auto& placed : reply.files) {
    wire.parts.push_back(std::move(placed.file));
    paths.push_back(std::move(placed.path));
  }
  for (auto& binary : reply.binaries)
    if (auto added = add(binary.bytes, std::move(binary.path)); !added) return refused(added.error());
  wire.paths = dump_json(paths);
  return wire;
}

// Answers one call; the message may only be used on the main loop.
class PendingReply {
 public:
  explicit PendingReply(WebKitUserMessage* message) : message_(take_ref(message)) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void send(WireReply reply) {
    g_autoptr(GUnixFDList) fds = g_unix_fd_list_new();
    GVariantBuilder sizes;
    g_variant_builder_init(&sizes, G_VARIANT_TYPE("at"));
    for (const auto& part : reply.parts) {
      g_unix_fd_list_append(fds, part->fd.get(), nullptr);
      g_variant_builder_add(&sizes, "t", static_cast<guint64>(part->size));
    }
    GVariant* text = g_variant_new_maybe(
        G_VARIANT_TYPE_STRING, reply.text ? g_variant_new_string(sanitize_utf8(*reply.text).c_str()) : nullptr);
    // Floating references: the message takes the parameters over.
    GVariant* params = g_variant_new("(b@ms@su@at)", reply.ok, text, g_variant_new_string(reply.paths.c_str()),
                                     reply.texts, g_variant_builder_end(&sizes));
    webkit_user_message_send_reply(message_.get(),
                                   webkit_user_message_new_with_fd_list(wire::kCallMessage, params, fds));
  }
  void answer(lib::CommandReply reply) { send(to_wire(std::move(reply))); }

 private:
  GObjectRef<WebKitUserMessage> message_;
};

// At the priority of the events and channel messages the call sent before it
// (window_host.cpp): a reply that overtook them would end a stream on the page
// before its last messages arrived.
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

}  // namespace

std::string bridge_script(const std::string& key) {
  // Our own constants and hex key, spelled as JSON: nothing from outside is
  // spliced into this source.
  Json settings = {{"send", wire::kSendFunction}, {"key", key}, {"longText", wire::kTextPartThreshold}};
  std::string source(kBridgePageScript);
  static constexpr std::string_view kPlaceholder = "__TAVORIN_BRIDGE_SETTINGS__";
  source.replace(source.rfind(kPlaceholder), kPlaceholder.size(), settings.dump());
  return source;
}

IpcBridge::IpcBridge(App& app, WindowHost& host) : app_(app), host_(host), key_(random_key()) {}

void IpcBridge::install(WebKitUserContentManager* manager, WebKitWebView* view) {
  const char* allow[] = {"app://localhost/*", nullptr};
  std::string source = bridge_script(key_);
  g_autoptr(WebKitUserScript) script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(manager, script);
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
  auto call = decode_call(webkit_user_message_get_parameters(raw), webkit_user_message_get_fd_list(raw),
                          [this](const std::string& key) { return sender_is_trusted(key); });
  if (!call) return pending->answer({false, call.error()});
  std::string name = std::move(call->name);
  Json args = std::move(call->args);

  if (name.rfind("plugin:", 0) == 0) {
    auto result = run_shell_operation(app_, host_, name, args);
    pending->answer(result.ok() ? lib::value_reply(std::move(result.value()), lib::ReplyForm::kPartsApart)
                                : lib::CommandReply{false, result.error()});
    return;
  }
  bool handled = lib::handle_invoke(
      app_, name, std::move(args), [pending](lib::CommandReply r) { answer_on_main(pending, to_wire(std::move(r))); },
      lib::ReplyForm::kPartsApart);
  if (!handled) pending->answer({false, lib::command_not_found(name)});
}

}  // namespace tavorin::shell
