// What a command handler sees: the call (name, JSON arguments, the application
// handle) and the argument readers that produce the bridge's exact sentences.
//
// Every reader follows one rule: a required key that is missing, or a value of
// the wrong JSON type, answers
//   "invalid args `KEY` for command `NAME`: " + cause
// where cause is "command NAME missing required key KEY" for a missing key and
// "invalid type: <what was found>, expected <what was wanted>" for a mismatch.
// Optional readers accept a missing key and null alike. Extra keys are ignored.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/app.h"
#include "common/json.h"
#include "common/memory_file.h"
#include "common/result.h"

namespace tavorin {

// Bytes of a reply that already sit in a sealed memory file, and where they go
// in the reply's value. Shared, so a reply stays copyable like its text.
struct ReplyFilePart {
  JsonPath path;
  std::shared_ptr<const SealedMemoryFile> file;
};

struct CommandCall {
  App& app;
  std::string name;
  Json args;
  // True when the caller carries a reply's bytes apart from its text (the
  // window's bridge); a command may then answer them as memory files it filled
  // itself (answer_bytes), leaving null in their place in the value.
  bool bytes_apart = false;
  std::vector<ReplyFilePart> reply_files = {};
};

class Args {
 public:
  explicit Args(const CommandCall& call) : call_(call) {}
  // Readers made over a call they may take large values out of (take_bytes).
  explicit Args(CommandCall& call) : call_(call), owned_(&call) {}

  Result<std::string> required_string(const char* key) const;
  Result<std::optional<std::string>> optional_string(const char* key) const;
  Result<bool> required_bool(const char* key) const;
  Result<std::optional<bool>> optional_bool(const char* key) const;
  Result<int64_t> required_i64(const char* key) const;
  Result<std::optional<int64_t>> optional_i64(const char* key) const;
  Result<uint32_t> required_u32(const char* key) const;
  Result<std::optional<uint32_t>> optional_u32(const char* key) const;
  Result<double> required_f64(const char* key) const;
  // The raw member for a key that must be present (any type but absent).
  Result<Json> required_value(const char* key) const;
  Result<Json> required_object(const char* key) const;
  Result<std::optional<Json>> optional_object(const char* key) const;
  Result<Json> required_array(const char* key) const;
  Result<std::optional<Json>> optional_array(const char* key) const;
  Result<std::vector<std::string>> required_string_list(const char* key) const;
  // Bytes arrive as arrays of numbers 0..255, or as a binary value when the page
  // passed a typed array (the bridge sends those apart from the JSON text); a
  // binary is read as the array of its numbers would be.
  Result<std::vector<uint8_t>> required_bytes(const char* key) const;
  // The same, moving a binary value out of the call instead of copying it when
  // the readers were made over a call of their own.
  Result<std::vector<uint8_t>> take_bytes(const char* key) const;
  // Audio samples arrive as arrays of signed 16-bit integers, or as a binary
  // value (an Int16Array's samples, or a Uint8Array's bytes as numbers).
  Result<std::vector<int16_t>> required_samples(const char* key) const;
  // A channel reference ("__CHANNEL__:<id>") passed by the page.
  Result<Channel> required_channel(const char* key) const;

  // The sentence for a value of the wrong type, for readers built elsewhere.
  Error type_error(const char* key, const Json& found, const char* expected) const;
  Error missing(const char* key) const;

 private:
  const Json* find(const char* key) const;
  const CommandCall& call_;
  CommandCall* owned_ = nullptr;
};

}  // namespace tavorin
