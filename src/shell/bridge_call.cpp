/*
 * Turns one bridge message into a command name and its arguments. decode_call gets the text and a
 * list of part references from read_raw_call, parses the JSON, checks the key, and then lets
 * restore_byte_arguments read the parts and put them into the arguments. A failure at any step
 * ends the call with its error, so a BridgeCall comes back only when every part has found its
 * place.
 */
#include "shell/bridge_call.h"

#include <optional>
#include <vector>

#include "shell/bridge_wire.h"
#include "shell/ipc_parts.h"

namespace tavorin::shell {
namespace {

// The descriptor belongs to the GUnixFDList, so a PartRef is good only while that list lives. The
// size is what the sender announced, not yet compared with the file.
struct PartRef {
  int fd;
  uint64_t size;
};

// The byte parts stay unread until the key has been checked.
struct RawCall {
  std::string text;
  std::vector<PartRef> parts;
};

// The call's text (inline, or read from its memory file) and its byte parts.
Result<RawCall> read_raw_call(GVariant* params, GUnixFDList* fds) {
  if (!params || !g_variant_is_of_type(params, G_VARIANT_TYPE(wire::kCallType))) return fail(kMalformedMessage);
  g_autoptr(GVariant) maybe_text = nullptr;
  g_autoptr(GVariant) sizes = nullptr;
  g_variant_get(params, "(@ms@at)", &maybe_text, &sizes);
  g_autoptr(GVariant) inline_text = g_variant_get_maybe(maybe_text);
  gsize count = g_variant_n_children(sizes);
  gint fd_count = 0;
  const gint* held = fds ? g_unix_fd_list_peek_fds(fds, &fd_count) : nullptr;
  // Sizes and descriptors pair up by index, so their counts must match before `held` is indexed; a
  // null list counts as zero descriptors. Without inline text, part 0 has to exist to supply it.
  if (static_cast<gsize>(fd_count) != count || (!inline_text && count == 0)) return fail(kMalformedMessage);
  RawCall call;
  if (inline_text) call.text = g_variant_get_string(inline_text, nullptr);
  for (gsize i = 0; i < count; ++i) {
    guint64 size = 0;
    g_variant_get_child(sizes, i, "t", &size);
    if (i == 0 && !inline_text) {
      TAVORIN_TRY(call.text, read_text_part(held[i], size));
    } else {
      call.parts.push_back({held[i], size});
    }
  }
  return call;
}

// Puts the page's byte values and long texts back where its "bytes" list says
// they were.
Status restore_byte_arguments(const Json& message, Json& args, const std::vector<PartRef>& parts) {
  auto listed = message.find("bytes");
  // A call without a list passes only when no part is left over; a text part has already been
  // taken out of `parts` by then.
  if (listed == message.end() || listed->is_null()) return parts.empty() ? ok_status() : fail(kMalformedMessage);
  if (!listed->is_array() || listed->size() != parts.size()) return fail(kMalformedMessage);
  for (size_t i = 0; i < parts.size(); ++i) {
    const Json& entry = (*listed)[i];
    if (!entry.is_object() || !entry.contains("path") || !entry.contains("kind")) return fail(kMalformedMessage);
    const Json& kind = entry["kind"];
    if (kind == "text") {
      TAVORIN_TRY(auto text, read_text_part(parts[i].fd, parts[i].size));
      if (!is_valid_utf8(text) || !put_part(args, entry["path"], Json(std::move(text)))) return fail(kMalformedMessage);
      continue;
    }
    TAVORIN_TRY(auto bytes, read_part(parts[i].fd, parts[i].size));
    Json::binary_t binary(std::move(bytes));
    if (kind == "i16") {
      if (binary.size() % 2 != 0) return fail(kMalformedMessage);
      binary.set_subtype(kInt16SamplesSubtype);
    } else if (kind != "u8") {
      return fail(kMalformedMessage);
    }
    if (!put_binary(args, entry["path"], std::move(binary))) return fail(kMalformedMessage);
  }
  return ok_status();
}

}  // namespace

Result<BridgeCall> decode_call(GVariant* params, GUnixFDList* fds, const KeyCheck& trusted) {
  TAVORIN_TRY(auto raw, read_raw_call(params, fds));
  auto parsed = parse_json(raw.text);
  if (!parsed && parsed.error() == kJsonTooDeep) return fail(kJsonTooDeep);
  if (!parsed || !parsed->is_object()) return fail(kMalformedMessage);
  Json& message = *parsed;
  auto key = message.find("key");
  if (key == message.end() || !key->is_string() || !trusted(key->get<std::string>())) return fail(kRefusedCall);
  auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) return fail(kMalformedMessage);
  // Only "args" is moved out. The message keeps its "bytes" list, which the next step still reads.
  BridgeCall call{cmd->get<std::string>(), message.contains("args") ? std::move(message["args"]) : Json::object()};
  TAVORIN_CHECK(restore_byte_arguments(message, call.args, raw.parts));
  return call;
}

}  // namespace tavorin::shell
