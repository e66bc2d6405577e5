/*
 * Splits a form body into its parts by moving one offset forward over the text. The boundary comes
 * from the content type; the loop then alternates between reading a part's header lines and
 * searching for the delimiter that ends its data. One parameter lookup serves the boundary, the
 * field name and the file name. A malformed part gives up on the whole body, dropping the parts
 * already read.
 */
#include "testing/cpp/multipart_form.h"

#include <algorithm>
#include <cctype>

namespace tavorin::testing::fakes {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The value of `key=` in a header's parameters, quoted or not.
std::optional<std::string> parameter(std::string_view header, std::string_view key) {
  std::string wanted = std::string(key) + "=";
  size_t at = 0;
  while ((at = header.find(wanted, at)) != std::string_view::npos) {
    // A match counts only at the start or after `;` or a space, so a search for `name` skips the
    // tail of `filename=` and goes on.
    bool starts = at == 0 || header[at - 1] == ';' || header[at - 1] == ' ';
    at += wanted.size();
    if (!starts) continue;
    if (at < header.size() && header[at] == '"') {
      std::string value;
      for (size_t i = at + 1; i < header.size(); ++i) {
        // The backslash is dropped and the character after it kept, so an escaped quote joins the
        // value instead of ending it.
        if (header[i] == '\\' && i + 1 < header.size()) {
          value += header[++i];
        } else if (header[i] == '"') {
          return value;
        } else {
          value += header[i];
        }
      }
      return std::nullopt;
    }
    size_t end = header.find(';', at);
    return std::string(trim(header.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at)));
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<ReceivedPart>> parse_multipart_form(std::string_view content_type, std::string_view body) {
  // Case is ignored for the type only; the boundary is read from the original text because it must
  // match the body byte for byte.
  if (lower(content_type).rfind("multipart/form-data", 0) != 0) return std::nullopt;
  auto boundary = parameter(content_type, "boundary");
  if (!boundary || boundary->empty()) return std::nullopt;
  const std::string delimiter = "--" + *boundary;
  if (body.substr(0, delimiter.size()) != delimiter) return std::nullopt;
  std::vector<ReceivedPart> parts;
  size_t at = delimiter.size();
  for (;;) {
    // `at` sits just past a delimiter here and is at most body.size(), so substr cannot throw.
    if (body.substr(at, 2) == "--") return parts;  // the closing delimiter
    if (body.substr(at, 2) != "\r\n") return std::nullopt;
    at += 2;
    size_t head_end = body.find("\r\n\r\n", at);
    if (head_end == std::string_view::npos) return std::nullopt;
    ReceivedPart part;
    std::string_view head = body.substr(at, head_end - at);
    while (!head.empty()) {
      size_t line_end = head.find("\r\n");
      std::string_view line = head.substr(0, line_end);
      head = line_end == std::string_view::npos ? std::string_view() : head.substr(line_end + 2);
      size_t colon = line.find(':');
      if (colon == std::string_view::npos) return std::nullopt;
      std::string name = lower(trim(line.substr(0, colon)));
      std::string_view value = trim(line.substr(colon + 1));
      if (name == "content-disposition") {
        part.name = parameter(value, "name").value_or("");
        part.file_name = parameter(value, "filename");
      } else if (name == "content-type") {
        part.content_type = std::string(value);
      }
    }
    at = head_end + 4;
    // The CRLF before a delimiter belongs to the delimiter, so it is left out of the data.
    size_t next = body.find("\r\n" + delimiter, at);
    if (next == std::string_view::npos) return std::nullopt;
    part.data = std::string(body.substr(at, next - at));
    parts.push_back(std::move(part));
    at = next + 2 + delimiter.size();
  }
}

}  // namespace tavorin::testing::fakes
