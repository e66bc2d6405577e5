/*
 * Parses JSON text into a tree of Nodes by recursive descent, in one forward pass, and words
 * positions and values for error messages. `value` picks a branch by the first character and hands
 * containers to `array` and `object`, which call it again one level deeper. All of them share one
 * cursor, the byte index and the line and column, which moves through `advance`. An error carries
 * the cursor's position at that moment, so whether a check stands before or after an `advance`
 * decides the column reported. The first error ends the parse.
 */
#include "storage/storage_config_reader.h"

#include <cstdint>

#include "common/json.h"
#include "common/utf8.h"

namespace tavorin::storage::config_json {
namespace {

// The root has depth 0, so depths 0 to 127 are accepted. Of 200 opening brackets the 129th has
// depth 128 and is refused at column 129, which bounds the call stack.
constexpr int kMaxDepth = 128;

// Holds a view, so the text must outlive the parser; the finished tree copies its strings and does
// not depend on the text. The cursor never goes back, so one parser reads one document.
class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  Result<Node> document() {
    TAVORIN_TRY(Node root, value(0));
    skip_blanks();
    if (!eof()) return error("trailing characters");
    return root;
  }

 private:
  bool eof() const { return i_ >= s_.size(); }
  // Must not be called at the end of the text; callers test `eof` first or know that a character
  // is there.
  char peek() const { return s_[i_]; }
  void advance() {
    char c = s_[i_++];
    if (c == '\n') {
      ++pos_.line;
      pos_.column = 1;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++pos_.column;
    }
  }
  void skip_blanks() {
    while (!eof() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) advance();
  }
  Error error(const std::string& what) const { return fail(what + at(pos_)); }

  Result<Node> value(int depth) {
    skip_blanks();
    if (eof()) return error("EOF while parsing a value");
    // Applies to plain values too: 128 nested arrays pass when the innermost is empty, but with a
    // `1` inside it the parse stops at that `1`.
    if (depth >= kMaxDepth) return error("recursion limit exceeded");
    Node node;
    // Taken after the blanks and before anything is consumed, so it names the value's first
    // character.
    node.position = pos_;
    char c = peek();
    if (c == 'n') {
      // No kind is set because a new Node is already kNull.
      TAVORIN_CHECK(literal("null"));
    } else if (c == 't' || c == 'f') {
      node.kind = Node::Kind::kBool;
      node.boolean = c == 't';
      TAVORIN_CHECK(literal(node.boolean ? "true" : "false"));
    } else if (c == '"') {
      node.kind = Node::Kind::kString;
      TAVORIN_TRY(node.text, string());
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      node.kind = Node::Kind::kNumber;
      TAVORIN_TRY(node.text, number());
    } else if (c == '[') {
      node.kind = Node::Kind::kArray;
      // The node is not passed on: elements are checked for syntax and then dropped, and the node
      // records merely that an array stood here.
      TAVORIN_CHECK(array(depth));
    } else if (c == '{') {
      node.kind = Node::Kind::kObject;
      TAVORIN_CHECK(object(node, depth));
    } else {
      return error("expected value");
    }
    return node;
  }

  // Compares before advancing, so the error names the first character that differs: in `{"a":tru}`
  // that is the brace at column 9. What follows the word is left to the caller.
  Status literal(std::string_view word) {
    for (char expected : word) {
      if (eof()) return error("EOF while parsing a value");
      if (peek() != expected) return error("expected ident");
      advance();
    }
    return ok_status();
  }

  // Returns the literal unconverted, so the mapping can judge its range and messages can quote it
  // as written.
  Result<std::string> number() {
    size_t start = i_;
    auto digits = [&] {
      size_t n = 0;
      while (!eof() && peek() >= '0' && peek() <= '9') advance(), ++n;
      return n;
    };
    if (peek() == '-') advance();
    if (eof()) return error("EOF while parsing a value");
    // A leading zero ends the integer part. For `01` the result is `0`, and the `1` left over
    // makes the caller fail.
    if (peek() == '0') {
      advance();
    } else if (digits() == 0) {
      return error("invalid number");
    }
    if (!eof() && peek() == '.') {
      advance();
      if (digits() == 0) return error(eof() ? "EOF while parsing a value" : "invalid number");
    }
    if (!eof() && (peek() == 'e' || peek() == 'E')) {
      advance();
      if (!eof() && (peek() == '+' || peek() == '-')) advance();
      if (digits() == 0) return error(eof() ? "EOF while parsing a value" : "invalid number");
    }
    return std::string(s_.substr(start, i_ - start));
  }

  // Reads exactly four digits, most significant first: `00e9` gives 0, 0, 14, then 14 * 16 + 9 =
  // 233.
  Result<uint32_t> hex4() {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) {
      if (eof()) return error("EOF while parsing a string");
      char c = peek();
      int d = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                     : -1;
      if (d < 0) return error("invalid escape");
      v = v * 16 + static_cast<uint32_t>(d);
      advance();
    }
    return v;
  }

  // Starts on the opening quote and returns with the cursor just past the closing one.
  Result<std::string> string() {
    advance();  // opening quote
    std::string out;
    while (true) {
      if (eof()) return error("EOF while parsing a string");
      unsigned char c = static_cast<unsigned char>(peek());
      if (c == '"') {
        advance();
        return out;
      }
      if (c < 0x20) return error("control character (\\u0000-\\u001F) found while parsing a string");
      if (c == '\\') {
        advance();
        if (eof()) return error("EOF while parsing a string");
        char e = peek();
        advance();
        switch (e) {
          case '"': out += '"'; break;
          case '\\': out += '\\'; break;
          case '/': out += '/'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          case 'u': {
            TAVORIN_TRY(uint32_t cp, hex4());
            if (cp >= 0xDC00 && cp <= 0xDFFF) return error("lone leading surrogate in hex escape");
            if (cp >= 0xD800 && cp <= 0xDBFF) {
              if (i_ + 1 >= s_.size() || s_[i_] != '\\' || s_[i_ + 1] != 'u')
                return error("unexpected end of hex escape");
              advance();
              advance();
              TAVORIN_TRY(uint32_t low, hex4());
              if (low < 0xDC00 || low > 0xDFFF) return error("lone leading surrogate in hex escape");
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            }
            append_utf8(out, cp);
            break;
          }
          default: return error("invalid escape");
        }
        continue;
      }
      // Checks a complete sequence before copying it, so an error points at its first byte.
      Utf8Step step = decode_utf8(s_, i_);
      if (!step.valid) return error("invalid unicode code point");
      size_t n = step.length;
      out.append(s_.substr(i_, n));
      for (size_t k = 0; k < n; ++k) advance();
    }
  }

  Status array(int depth) {
    advance();
    skip_blanks();
    // Needed before the loop, because `value` would refuse the closing bracket of an empty array.
    if (!eof() && peek() == ']') {
      advance();
      return ok_status();
    }
    while (true) {
      TAVORIN_CHECK(value(depth + 1));
      skip_blanks();
      if (eof()) return error("EOF while parsing a list");
      if (peek() == ']') {
        advance();
        return ok_status();
      }
      if (peek() != ',') return error("expected `,` or `]`");
      advance();
      skip_blanks();
      // Without this check `value` would report the bracket as "expected value".
      if (!eof() && peek() == ']') return error("trailing comma");
    }
  }

  Status object(Node& node, int depth) {
    advance();
    skip_blanks();
    if (!eof() && peek() == '}') {
      advance();
      return ok_status();
    }
    while (true) {
      skip_blanks();
      if (eof()) return error("EOF while parsing an object");
      // An empty object has returned above, so a closing brace seen here follows a comma.
      if (peek() != '"') return error(peek() == '}' ? "trailing comma" : "key must be a string");
      Node::Member member;
      member.key_position = pos_;
      TAVORIN_TRY(member.key, string());
      skip_blanks();
      if (eof()) return error("EOF while parsing an object");
      if (peek() != ':') return error("expected `:`");
      advance();
      TAVORIN_TRY(member.value, value(depth + 1));
      // Repeated keys are all kept, in document order; whether a repeat is an error is decided
      // when the tree is mapped.
      node.members.push_back(std::move(member));
      skip_blanks();
      if (eof()) return error("EOF while parsing an object");
      if (peek() == '}') {
        advance();
        return ok_status();
      }
      if (peek() != ',') return error("expected `,` or `}`");
      advance();
    }
  }

  std::string_view s_;
  size_t i_ = 0;
  Position pos_;
};

}  // namespace

std::string at(const Position& position) {
  return " at line " + std::to_string(position.line) + " column " + std::to_string(position.column);
}

Result<Node> parse(std::string_view text) { return Parser(text).document(); }

std::string describe(const Node& node) {
  switch (node.kind) {
    case Node::Kind::kNull: return "null";
    case Node::Kind::kBool: return node.boolean ? "boolean `true`" : "boolean `false`";
    case Node::Kind::kNumber:
      // The same test as in read_u32, so `1e3` is called a floating point number where that
      // function refuses it.
      return node.text.find_first_of(".eE") == std::string::npos ? "integer `" + node.text + "`"
                                                                 : "floating point `" + node.text + "`";
    case Node::Kind::kString: return "string \"" + node.text + "\"";
    case Node::Kind::kArray: return "sequence";
    case Node::Kind::kObject: return "map";
  }
  return "value";
}

}  // namespace tavorin::storage::config_json
