#include "common/json.h"

#include <algorithm>
#include <cstring>

namespace tavorin {
namespace {

// Only brackets outside strings count; the text need not be valid JSON here,
// the parser judges that afterwards. One pass, no allocation.
bool nests_too_deep(std::string_view text) {
  size_t depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonNestingDepth) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

}  // namespace

Result<Json> parse_json(std::string_view text) {
  if (nests_too_deep(text)) return fail(kJsonTooDeep);
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    return fail(e.what());
  }
}

namespace {

// Each byte's decimal digits followed by a comma, and how many characters that is.
struct ByteTexts {
  char text[256][4]{};
  uint8_t length[256]{};
  ByteTexts() {
    for (int b = 0; b < 256; ++b) {
      std::string t = std::to_string(b) + ",";
      std::copy(t.begin(), t.end(), text[b]);
      length[b] = static_cast<uint8_t>(t.size());
    }
  }
};

}  // namespace

std::string byte_array_json(std::span<const uint8_t> bytes) {
  static const ByteTexts texts;
  size_t size = 2;
  for (uint8_t b : bytes) size += texts.length[b];
  std::string out(size - (bytes.empty() ? 0 : 1), '\0');
  char* at = out.data();
  *at++ = '[';
  // Every entry is copied as four characters and the cursor moves by its length;
  // the last entry's comma (and spare characters) land where the bracket goes.
  size_t i = 0;
  for (; i + 1 < bytes.size(); ++i) {
    std::memcpy(at, texts.text[bytes[i]], 4);
    at += texts.length[bytes[i]];
  }
  if (!bytes.empty()) {
    std::memcpy(at, texts.text[bytes[i]], texts.length[bytes[i]] - 1);
    at += texts.length[bytes[i]] - 1;
  }
  *at = ']';
  return out;
}

std::string dump_json(const Json& value) {
  if (value.is_binary()) return byte_array_json(value.get_binary());
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string serialize_string_reply(std::string_view text) {
  return dump_json(Json(sanitize_utf8(text)));
}

std::string describe_json_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(value.get<int64_t>()) + "`";
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<uint64_t>()) + "`";
    case Json::value_t::number_float: return "floating point `" + dump_json(value) + "`";
    case Json::value_t::string: return "string " + dump_json(value);
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

}  // namespace tavorin
