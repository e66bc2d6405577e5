/*
 * Random bytes or a digest go through one base64url encoder to make the verifier, the challenge
 * and the state of a sign-in.
 */
#include "auth/pkce.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cstdint>
#include <vector>

#include "common/base64.h"
#include "common/random_name.h"

namespace tavorin::auth {
namespace {

std::string base64url_unpadded(std::string_view bytes) {
  // Padding follows from the length: 32 bytes give 44 characters with one "=", so 43 remain; 16
  // bytes give 24 with two, so 22 remain.
  std::string text = base64_encode(bytes);
  while (!text.empty() && text.back() == '=') text.pop_back();
  for (char& c : text) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return text;
}

}  // namespace

std::string random_base64url(size_t byte_count) {
  std::vector<uint8_t> bytes(byte_count);
  fill_random(bytes);
  return base64url_unpadded(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string pkce_challenge(std::string_view verifier) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
  return base64url_unpadded(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

PkcePair new_pkce_pair() {
  PkcePair pair;
  pair.verifier = random_base64url(32);
  // The digest covers the verifier's 43 characters, not the 32 bytes behind them.
  pair.challenge = pkce_challenge(pair.verifier);
  return pair;
}

std::string new_sign_in_state() { return random_base64url(16); }

bool states_match(std::string_view expected, std::string_view received) {
  // The comparison reads the same length from both sides, so it would run past a shorter one.
  if (expected.size() != received.size()) return false;
  return CRYPTO_memcmp(expected.data(), received.data(), expected.size()) == 0;
}

}  // namespace tavorin::auth
