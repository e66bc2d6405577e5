// The proof key and state of one browser sign-in: the verifier stays in this
// process, only its SHA-256 challenge goes to the sign-in page, and the state
// sent with it must come back unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavorin::auth {

inline constexpr const char* kChallengeMethod = "S256";

struct PkcePair {
  std::string verifier;   // 43 characters
  std::string challenge;  // 43 characters
};

// Base64url without padding of `byte_count` bytes from the system's random source.
std::string random_base64url(size_t byte_count);
// Base64url without padding of SHA-256 over the verifier's bytes.
std::string pkce_challenge(std::string_view verifier);
// A verifier of 32 random bytes and its challenge.
PkcePair new_pkce_pair();
// 22 characters from 16 random bytes.
std::string new_sign_in_state();

// Same length and same bytes, compared in constant time over the expected
// length, so the time an answer takes tells nothing of how much of it matched.
bool states_match(std::string_view expected, std::string_view received);

}  // namespace tavorin::auth
