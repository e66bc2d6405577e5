/*
 * Turns the JSON arguments of a command call into typed values, or into an error sentence that
 * names the argument and the command. The getters look a key up through find and answer with
 * missing or type_error when it does not fit; the optional ones treat null like an absent key.
 * Integers go through integer_of, which checks the range of the target type. Byte and sample
 * getters accept number arrays as well as both binary forms, plain bytes and 16-bit samples, while
 * take_bytes can empty the argument it reads.
 */
#include "common/command.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tavorin {
namespace {

constexpr std::string_view kChannelPrefix = "__CHANNEL__:";

// Converts only when the value fits T exactly: for uint8_t, 255 passes while 256 and -1 give
// nullopt. Floating-point numbers are refused even when whole, so 3.0 is no integer here.
template <typename T>
std::optional<T> integer_of(const Json& v) {
  // Unsigned values must be tested first, because is_number_integer is true for them as well and
  // reading a huge one as int64_t would turn it negative.
  if (v.is_number_unsigned()) {
    auto u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
    return static_cast<T>(u);
  }
  if (v.is_number_integer()) {
    auto i = v.get<int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      // The sign is checked before the cast, which would otherwise turn -1 into the largest 64-bit
      // value.
      if (i < 0 || static_cast<uint64_t>(i) > std::numeric_limits<T>::max()) return std::nullopt;
    } else {
      if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max()) return std::nullopt;
    }
    return static_cast<T>(i);
  }
  return std::nullopt;
}

}  // namespace

// The pointer leads into the call's own arguments, so it is usable only while they stay unchanged.
// Arguments that are not an object behave as if each key were absent.
const Json* Args::find(const char* key) const {
  if (!call_.args.is_object()) return nullptr;
  auto it = call_.args.find(key);
  return it == call_.args.end() ? nullptr : &*it;
}

Error Args::missing(const char* key) const {
  return fail("invalid args `" + std::string(key) + "` for command `" + call_.name + "`: command " + call_.name +
              " missing required key " + key);
}

// `found` is the offending value, which for lists is the single item and not the whole list; `key`
// still names the argument.
Error Args::type_error(const char* key, const Json& found, const char* expected) const {
  return fail("invalid args `" + std::string(key) + "` for command `" + call_.name +
              "`: invalid type: " + describe_json_value(found) + ", expected " + expected);
}

// A null that is present is reported as a wrong type, not as a missing key. The other typed
// required getters do the same.
Result<std::string> Args::required_string(const char* key) const {
  const Json* v = find(key);
  if (!v) return missing(key);
  if (!v->is_string()) return type_error(key, *v, "a string");
  return v->get<std::string>();
}

// An absent key and an explicit null both give an empty optional, but a value of another type is
// still an error.
Result<std::optional<std::string>> Args::optional_string(const char* key) const {
  const Json* v = find(key);
  if (!v || v->is_null()) return std::optional<std::string>();
  if (!v->is_string()) return type_error(key, *v, "a string");
  return std::optional<std::string>(v->get<std::string>());
}

Result<bool> Args::required_bool(const char* key) const {
  const Json* v = find(key);
  if (!v) return missing(key);
  if (!v->is_boolean()) return type_error(key, *v, "a boolean");
  return v->get<bool>();
}

Result<std::optional<bool>> Args::optional_bool(const char* key) const {
  const Json* v = find(key);
  if (!v || v->is_null()) return std::optional<bool>();
  if (!v->is_boolean()) return type_error(key, *v, "a boolean");
  return std::optional<bool>(v->get<bool>());
}

Result<int64_t> Args::required_i64(const char* key) const {
  const Json* v = find(key);
  if (!v) return missing(key);
  auto i = integer_of<int64_t>(*v);
  if (!i) return type_error(key, *v, "i64");
  return *i;
}

Result<std::optional<int64_t>> Args::optional_i64(const char* key) const {
  const Json* v = find(key);
  if (!v || v->is_null()) return std::optional<int64_t>();
  auto i = integer_of<int64_t>(*v);
  if (!i) return type_error(key, *v, "i64");
  return std::optional<int64_t>(*i);
}

Result<uint32_t> Args::required_u32(const char* key) const {
  const Json* v = find(key);
  if (!v) return missing(key);
  auto i = integer_of<uint32_t>(*v);
  if (!i) return type_error(key, *v, "u32");
  return *i;
}

Result<std::optional<uint32_t>> Args::optional_u32(const char* key) const {
  const Json* v = find(key);
  if (!v || v->is_null()) return std::optional<uint32_t>();
  auto i = integer_of<uint32_t>(*v);
  if (!i) return type_error(key, *v, "u32");
  return std::optional<uint32_t>(*i);
}

// Integers are accepted too and converted; beyond 2^53 a double can no longer hold each of them
// exactly.
Result<double> Args::required_f64(const char* key) const {
  const Json* v = find(key);
  if (!v) return missing(key);
  if (!v->is_number()) return type_error(key, *v, "f64");
  return v->get<double>();
}

// No type is checked, so an explicit null is a valid value here and only an absent key fails.
Result<Json> Args::required_value(const char* key) const {
  const Json* v = find(key);
  if (!v) return missing(key);
  return *v;
}

Result<Json> Args::required_object(const char* key) const {
  const Json* v = find(key);
  if (!v) return missing(key);
  if (!v->is_object()) return type_error(key, *v, "a map");
  return *v;
}

Result<std::optional<Json>> Args::optional_object(const char* key) const {
  const Json* v = find(key);
  if (!v || v->is_null()) return std::optional<Json>();
  if (!v->is_object()) return type_error(key, *v, "a map");
  return std::optional<Json>(*v);
}

Result<Json> Args::required_array(const char* key) const {
  const Json* v = find(key);
  if (!v) return missing(key);
  if (!v->is_array()) return type_error(key, *v, "a sequence");
  return *v;
}

Result<std::optional<Json>> Args::optional_array(const char* key) const {
  const Json* v = find(key);
  if (!v || v->is_null()) return std::optional<Json>();
  if (!v->is_array()) return type_error(key, *v, "a sequence");
  return std::optional<Json>(*v);
}

// The first item that is not a string fails the whole call, so a partial list is never returned.
Result<std::vector<std::string>> Args::required_string_list(const char* key) const {
  const Json* v = find(key);
  if (!v) return missing(key);
  if (!v->is_array()) return type_error(key, *v, "a sequence");
  std::vector<std::string> out;
  out.reserve(v->size());
  for (const auto& item : *v) {
    if (!item.is_string()) return type_error(key, item, "a string");
    out.push_back(item.get<std::string>());
  }
  return out;
}

namespace {

// The numbers a binary value stands for: its bytes, or its little-endian
// 16-bit samples.
std::vector<int64_t> numbers_of(const Json::binary_t& binary) {
  std::vector<int64_t> out;
  if (binary.has_subtype() && binary.subtype() == kInt16SamplesSubtype) {
    out.reserve(binary.size() / 2);
    // The low byte comes first: 0x34 0x12 gives 4660, and 0xFF 0xFF gives 65535, which the signed
    // cast turns into -1. The bound i + 1 skips an odd last byte.
    for (size_t i = 0; i + 1 < binary.size(); i += 2)
      out.push_back(static_cast<int16_t>(static_cast<uint16_t>(binary[i] | (binary[i + 1] << 8))));
  } else {
    out.assign(binary.begin(), binary.end());
  }
  return out;
}

// Tells the two binary forms apart; a binary value without a subtype, or with a different one,
// counts as plain bytes.
bool holds_samples(const Json::binary_t& binary) {
  return binary.has_subtype() && binary.subtype() == kInt16SamplesSubtype;
}

}  // namespace

// Three forms lead to the same bytes: plain binary is copied, while samples and array items are
// taken as numbers that must lie between 0 and 255. The samples 1 and 2 therefore give two bytes,
// not the four they are stored in.
Result<std::vector<uint8_t>> Args::required_bytes(const char* key) const {
  const Json* v = find(key);
  if (!v) return missing(key);
  if (v->is_binary()) {
    const auto& binary = v->get_binary();
    if (!holds_samples(binary)) return std::vector<uint8_t>(binary.begin(), binary.end());
    std::vector<uint8_t> out;
    for (int64_t n : numbers_of(binary)) {
      if (n < 0 || n > 255) return type_error(key, Json(n), "u8");
      out.push_back(static_cast<uint8_t>(n));
    }
    return out;
  }
  if (!v->is_array()) return type_error(key, *v, "a sequence");
  std::vector<uint8_t> out;
  out.reserve(v->size());
  for (const auto& item : *v) {
    auto b = integer_of<uint8_t>(item);
    if (!b) return type_error(key, item, "u8");
    out.push_back(*b);
  }
  return out;
}

// Moves the buffer out of the owned arguments to spare a copy of large content. An empty binary
// value takes its place, so a second call for the same key gives no bytes instead of an error.
// Values in another form, or a call without owned arguments, go through the copying getter.
Result<std::vector<uint8_t>> Args::take_bytes(const char* key) const {
  if (owned_ && owned_->args.is_object()) {
    auto it = owned_->args.find(key);
    if (it != owned_->args.end() && it->is_binary() && !holds_samples(it->get_binary())) {
      // The binary value derives from the byte vector, and the cast to that base lets the storage
      // itself be moved.
      std::vector<uint8_t> out = std::move(static_cast<std::vector<uint8_t>&>(it->get_binary()));
      *it = Json::binary({});
      return out;
    }
  }
  return required_bytes(key);
}

// Plain bytes become one sample each, from 0 to 255, whereas tagged samples use two bytes each:
// four bytes give four samples in the first form and two in the second.
Result<std::vector<int16_t>> Args::required_samples(const char* key) const {
  const Json* v = find(key);
  if (!v) return missing(key);
  if (v->is_binary()) {
    const auto& binary = v->get_binary();
    if (!holds_samples(binary)) {
      std::vector<int16_t> out;
      for (int64_t n : numbers_of(binary)) out.push_back(static_cast<int16_t>(n));
      return out;
    }
    // Read straight into place: a ten-minute recording is ten million
    // samples, and a list of 64-bit numbers on the way would be 77 MB more.
    std::vector<int16_t> out(binary.size() / 2);
    // The size was halved with rounding down, so an odd last byte is left out and 2 * i + 1 stays
    // in range.
    for (size_t i = 0; i < out.size(); ++i)
      out[i] = static_cast<int16_t>(static_cast<uint16_t>(binary[2 * i] | (binary[2 * i + 1] << 8)));
    return out;
  }
  if (!v->is_array()) return type_error(key, *v, "a sequence");
  std::vector<int16_t> out;
  out.reserve(v->size());
  for (const auto& item : *v) {
    auto s = integer_of<int16_t>(item);
    if (!s) return type_error(key, item, "i16");
    out.push_back(*s);
  }
  return out;
}

Result<Channel> Args::required_channel(const char* key) const {
  const Json* v = find(key);
  if (!v) return missing(key);
  if (v->is_string()) {
    const auto& text = v->get_ref<const std::string&>();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    if (text.rfind(kChannelPrefix, 0) == 0) {
      uint64_t id = 0;
      const char* begin = text.data() + kChannelPrefix.size();
      const char* end = text.data() + text.size();
      auto [ptr, ec] = std::from_chars(begin, end, id);
      // The digits must fill the rest of the text: "__CHANNEL__:7" gives id 7, while a missing
      // number, a sign, trailing characters or a value beyond 64 bits fall through to the error
      // below.
      if (ec == std::errc() && ptr == end && begin != end) return Channel(call_.app, id);
    }
  }
  return type_error(key, *v, "a channel reference");
}

}  // namespace tavorin
