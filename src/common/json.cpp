/*
 * Limits the depth of parsed JSON and carries binary values and long texts through it. dump_json
 * spells binaries as number arrays in place, while take_binaries and take_long_texts share one
 * walk that moves leaves out, leaves null and records each path. put_part follows such a path back
 * and fills the null. A path leads to the same place only while the containers around it keep
 * their keys and order.
 */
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
      // Skips the escaped character, so an escaped quote does not end the string.
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // The 512th open bracket still passes and the 513th is refused at once, without reading the
      // rest.
      if (++depth > kMaxJsonNestingDepth) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // The depth > 0 test above keeps a stray closing bracket from wrapping the unsigned count
      // around.
      --depth;
    }
  }
  return false;
}

}  // namespace

Result<Json> parse_json(std::string_view text) {
  // Has to come before the parse, since its purpose is that no deep value is ever built.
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
  // "255," fills all four characters, so entries have no terminator; shorter ones are padded with
  // zeros, and length tells where they end.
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
  // Two brackets plus the entries, less the last comma: for {255, 0} that is 2 + 4 + 2 - 1 = 7,
  // the length of "[255,0]". With no bytes there is no comma to drop.
  std::string out(size - (bytes.empty() ? 0 : 1), '\0');
  char* at = out.data();
  *at++ = '[';
  // Every entry is copied as four characters and the cursor moves by its length;
  // the last entry's comma (and spare characters) land where the bracket goes.
  size_t i = 0;
  // The four-character copy stays inside the string: even after "0," takes two, the last entry has
  // at least one digit and the bracket follows. Writing the test as i + 1 avoids the wrap of
  // size() - 1 when there are no bytes.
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

namespace {

bool contains_binary(const Json& value) {
  if (value.is_binary()) return true;
  if (!value.is_structured()) return false;
  for (const auto& item : value)
    if (contains_binary(item)) return true;
  return false;
}

// The library writes a binary value as an object of its bytes and subtype; the
// bridge's form is the plain array of byte values.
Json with_byte_arrays(const Json& value) {
  if (value.is_binary()) {
    Json array = Json::array();
    for (uint8_t b : value.get_binary()) array.push_back(b);
    return array;
  }
  if (value.is_object()) {
    Json out = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) out[it.key()] = with_byte_arrays(it.value());
    return out;
  }
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& item : value) out.push_back(with_byte_arrays(item));
    return out;
  }
  return value;
}

// Offers every binary and string value inside `value` (not object keys) to
// `take` with its path, outermost first; a leaf `take` kept is left null.
template <typename Take>
void take_leaves(Json& value, Json& path, Take& take) {
  if (value.is_binary() || value.is_string()) {
    // The walk, not the callback, writes the null, so a callback may move the leaf's content out
    // before answering true.
    if (take(value, path)) value = nullptr;
    return;
  }
  auto visit = [&](Json& item, auto step) {
    // Numbers, booleans and nulls are dropped before the path is touched, which saves building a
    // step for each.
    if (!item.is_structured() && !item.is_binary() && !item.is_string()) return;
    // The step is a key or a size_t index, so an index is stored as an unsigned number, the kind
    // put_part asks for.
    path.push_back(step);
    take_leaves(item, path, take);
    // One path array serves the whole walk and is cut back after each visit, so a callback that
    // keeps the path must copy it.
    path.erase(path.size() - 1);
  };
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) visit(it.value(), it.key());
  } else if (value.is_array()) {
    for (size_t i = 0; i < value.size(); ++i) visit(value[i], i);
  }
}

}  // namespace

std::string dump_json(const Json& value) {
  if (value.is_binary()) return byte_array_json(value.get_binary());
  // The tree is rebuilt only when a binary sits inside it; other values are written without that
  // copy.
  if (value.is_structured() && contains_binary(value))
    return with_byte_arrays(value).dump(-1, ' ', false, Json::error_handler_t::replace);
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::vector<BinaryPart> take_binaries(Json& value) {
  std::vector<BinaryPart> out;
  Json path = Json::array();
  auto take = [&](Json& leaf, const Json& at) {
    if (!leaf.is_binary()) return false;
    out.push_back({at, std::move(leaf.get_binary())});
    return true;
  };
  take_leaves(value, path, take);
  return out;
}

bool put_part(Json& value, const JsonPath& path, Json part) {
  // Iterating a lone JSON string yields the string itself, so without this test "data" would work
  // like ["data"].
  if (!path.is_array()) return false;
  Json* at = &value;
  for (const auto& step : path) {
    if (step.is_string() && at->is_object()) {
      auto it = at->find(step.get_ref<const std::string&>());
      if (it == at->end()) return false;
      at = &*it;
    } else if (step.is_number_unsigned() && at->is_array()) {
      auto index = step.get<uint64_t>();
      if (index >= at->size()) return false;
      at = &(*at)[index];
    } else {
      return false;
    }
  }
  // Only a null is filled, so an existing value is never overwritten and a second put of a
  // non-null part at the same path fails.
  if (!at->is_null()) return false;
  *at = std::move(part);
  return true;
}

bool put_binary(Json& value, const JsonPath& path, Json::binary_t bytes) {
  // Moving the base container carries the bytes alone, so the subtype is noted here and passed on
  // again. A binary without one stays without, instead of gaining subtype 0.
  bool has_subtype = bytes.has_subtype();
  auto subtype = has_subtype ? bytes.subtype() : 0;
  auto& container = static_cast<Json::binary_t::container_type&>(bytes);
  return put_part(value, path,
                  has_subtype ? Json::binary(std::move(container), static_cast<std::uint8_t>(subtype))
                              : Json::binary(std::move(container)));
}

std::vector<TextPart> take_long_texts(Json& value, size_t min_bytes) {
  std::vector<TextPart> out;
  Json path = Json::array();
  auto take = [&](Json& leaf, const Json& at) {
    // The type test comes first because get_ref throws on a value that is not a string. The size
    // counts UTF-8 bytes, not characters.
    if (!leaf.is_string() || leaf.get_ref<const std::string&>().size() < min_bytes) return false;
    out.push_back({at, std::move(leaf.get_ref<std::string&>())});
    return true;
  };
  take_leaves(value, path, take);
  return out;
}

std::string serialize_string_reply(std::string_view text) { return dump_json(Json(sanitize_utf8(text))); }

std::string describe_json_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(value.get<int64_t>()) + "`";
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<uint64_t>()) + "`";
    // Goes through dump_json because std::to_string would print 1.5 as 1.500000.
    case Json::value_t::number_float: return "floating point `" + dump_json(value) + "`";
    case Json::value_t::string: return "string " + dump_json(value);
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    // Reached by a binary value, which has no word of its own here.
    default: return "value";
  }
}

}  // namespace tavorin
