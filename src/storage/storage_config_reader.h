// A strict JSON reader for storage.json that keeps the line and column of every
// value, so each error, syntax or mapping, names where it is. The general JSON
// library neither reports duplicate keys nor positions after parsing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/result.h"

namespace tavorin::storage::config_json {

struct Position {
  size_t line = 1;
  size_t column = 1;
};

struct Node {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  std::string text;  // a string's value, or a number's literal text
  struct Member;
  std::vector<Member> members;  // objects, in document order
  Position position;            // where the value starts
};

struct Node::Member {
  std::string key;
  Position key_position;
  Node value;
};

// " at line L column C"
std::string at(const Position& position);

// Parses one JSON value; only blanks, tabs, CR and LF may follow it. Errors are a
// description followed by at(position). Nesting deeper than 128 is refused.
Result<Node> parse(std::string_view text);

// "null", "boolean `true`", "integer `5`", "floating point `1.5`",
// "string \"abc\"", "sequence", "map".
std::string describe(const Node& node);

}  // namespace tavorin::storage::config_json
