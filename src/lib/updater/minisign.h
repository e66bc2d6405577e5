// Checking a release artifact against its minisign signature with the
// updater's public key. Both signature forms are accepted: "ED" signs the
// BLAKE2b-512 hash of the file, the older "Ed" the file itself; in both the
// trusted comment is covered by a second, global signature that is checked
// as well. Key ids must match, so a file signed with another key is refused.
//
// A release's trusted comment names the version it was signed for, as a
// field "version:<version>" among its space- or tab-separated fields (minisign
// writes its own as "timestamp:<t>\tfile:<name>"), so an older release cannot
// be passed off as a newer one under a manifest that lies about its version.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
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

// `signature_text` is the content of a .minisig file. Answers the trusted
// comment, which the signature covers. Errors: "The signature verification
// failed" for a signature that does not decode, names another key or does not
// verify.
Result<std::string> verify_minisign(const MinisignPublicKey& key, std::string_view signature_text,
                                    std::string_view data);

// The "version:" field of a trusted comment, nullopt when there is none.
std::optional<std::string> signed_version_of(std::string_view trusted_comment);

}  // namespace tavorin::lib
