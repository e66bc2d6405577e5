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
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "common/app.h"

namespace tavorin {

struct CommandCall {
  App& app;
  std::string name;
  Json args;
};

class Args {
 public:
  explicit Args(const CommandCall& call) : call_(call) {}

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
  // Bytes cross the bridge as arrays of numbers 0..255.
  Result<std::vector<uint8_t>> required_bytes(const char* key) const;
  // Audio samples cross the bridge as arrays of signed 16-bit integers.
  Result<std::vector<int16_t>> required_samples(const char* key) const;
  // A channel reference ("__CHANNEL__:<id>") passed by the page.
  Result<Channel> required_channel(const char* key) const;

  // The sentence for a value of the wrong type, for readers built elsewhere.
  Error type_error(const char* key, const Json& found, const char* expected) const;
  Error missing(const char* key) const;

 private:
  const Json* find(const char* key) const;
  const CommandCall& call_;
};

}  // namespace tavorin
