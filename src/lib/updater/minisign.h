// Checking a release artifact against its minisign signature with the
// updater's public key. Both signature forms are accepted: "ED" signs the
// BLAKE2b-512 hash of the file, the older "Ed" the file itself; in both the
// trusted comment is covered by a second, global signature that is checked
// as well. Key ids must match, so a file signed with another key is refused.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tavorin::lib {

inline constexpr const char* kSignatureVerificationFailed = "The signature verification failed";

struct MinisignPublicKey {
  std::array<uint8_t, 8> key_id{};
  std::array<uint8_t, 32> key{};
};

// The key as the build carries it: the base64 text of a minisign public-key
// file (comment line and key line), the two lines themselves, or the key line
// alone. Errors: "The updater public key could not be read: " + the cause.
Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text);

// `signature_text` is the content of a .minisig file. Errors:
// "The signature verification failed" for a signature that does not decode,
// names another key or does not verify.
Status verify_minisign(const MinisignPublicKey& key, std::string_view signature_text, std::string_view data);

}  // namespace tavorin::lib
