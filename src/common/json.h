// The JSON type of the native core and the few helpers every command shares.
//
// `Json` keeps members in insertion order, so records whose key order is fixed
// (hardware summary, install environment, storage paths) serialise in that order.
// Database rows are built in ascending column-name order by their producer.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Text handed to Json must be valid UTF-8: callers sanitize it (sanitize_utf8).
#include "common/result.h"
#include "common/utf8.h"

namespace tavorin {

using Json = nlohmann::ordered_json;

// The deepest nesting of arrays and objects accepted in JSON from outside the
// process. Copying, comparing and serialising a value recurse once per level, so
// a deeper value (a hostile page, a line on standard input, a peer's reply) would
// end the process on a stack overflow long before it could be refused later.
inline constexpr size_t kMaxJsonNestingDepth = 512;
inline constexpr const char* kJsonTooDeep = "JSON is nested more than 512 levels deep.";

// Parses JSON text that came from outside: the bridge's messages, the headless
// runner's lines, the single-instance hand-over, every reply of a peer. Answers
// kJsonTooDeep for a value nested deeper than kMaxJsonNestingDepth, without
// building any of it, or the parser's description of the first syntax error.
Result<Json> parse_json(std::string_view text);

// Serialises compactly; invalid UTF-8 in strings becomes U+FFFD instead of throwing.
// A binary value (`Json::binary(bytes)`), at the top or anywhere inside, is written
// as the array of its byte values, "[0,255,...]": a command that answers bytes
// hands them over that way so large contents never become one JSON value per
// byte, and the window's bridge can send them apart from the text (take_binaries).
std::string dump_json(const Json& value);

// The subtype of a binary value that holds signed 16-bit samples, little-endian
// (a page's Int16Array). A binary without a subtype holds plain bytes.
inline constexpr uint8_t kInt16SamplesSubtype = 16;

// Where a value sits inside another: object keys and array indexes, outermost
// first; an empty path is the value itself.
using JsonPath = Json;  // an array of strings and unsigned integers

struct BinaryPart {
  JsonPath path;
  Json::binary_t bytes;
};

// Moves every binary value out of `value`, leaving null in its place, and answers
// them with their paths in document order.
std::vector<BinaryPart> take_binaries(Json& value);

// Puts `part` where `path` points inside `value`; the place must exist and hold
// null (the page left it for exactly this value). False when it does not.
bool put_part(Json& value, const JsonPath& path, Json part);
bool put_binary(Json& value, const JsonPath& path, Json::binary_t bytes);

struct TextPart {
  JsonPath path;
  std::string text;
};

// Moves every string of at least `min_bytes` bytes out of `value` (not object
// keys), leaving null in its place, and answers them with their paths in
// document order. A long text then crosses the bridge as it is, instead of
// being escaped into the reply's JSON and parsed back.
std::vector<TextPart> take_long_texts(Json& value, size_t min_bytes);

// "[b0,b1,...]": the JSON text of a byte array.
std::string byte_array_json(std::span<const uint8_t> bytes);

// The reply body of a command whose result is a text: a JSON string with the
// quotation mark, reverse solidus and control characters escaped, UTF-8 kept.
std::string serialize_string_reply(std::string_view text);

// How a JSON value is described in a type-mismatch sentence, e.g. "integer `5`",
// "string \"abc\"", "boolean `true`", "null", "sequence", "map".
std::string describe_json_value(const Json& value);

}  // namespace tavorin
