/*
 * Decodes minisign public keys and signature files and checks Ed25519 signatures through OpenSSL.
 * A parsed key goes into the verification, which checks the layout, the key id, the signature over
 * the data and then the signature over the trusted comment. The comment is handed out only after
 * all of these pass, and the version field is meant to be read from that returned text. Every
 * refusal in the verification gives the same message, whatever the cause.
 */
#include "lib/updater/minisign.h"

#include <openssl/evp.h>

#include <memory>
#include <vector>

#include "common/base64.h"

namespace tavorin::lib {
namespace {

// Two algorithm letters, an 8-byte key id and the 32-byte key: 42 bytes.
constexpr size_t kKeyBlobSize = 2 + 8 + 32;
// The same 10-byte head followed by a 64-byte signature: 74 bytes.
constexpr size_t kSignatureBlobSize = 2 + 8 + 64;
constexpr size_t kEd25519SignatureSize = 64;
constexpr std::string_view kTrustedCommentPrefix = "trusted comment: ";

std::string trimmed(std::string_view text) {
  size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(start, end - start + 1));
}

// Blank lines are dropped and each line is trimmed, so CRLF endings and a final newline do not
// shift the line positions callers rely on. "a\r\n\nb\n" gives "a" and "b".
std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line = trimmed(text.substr(start, end - start));
    if (!line.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

// The caller must pass at least 32 key bytes and 64 signature bytes, since only pointers arrive
// here. An OpenSSL error counts as a signature that does not match.
bool ed25519_verify(const uint8_t* public_key, std::string_view message, const uint8_t* signature) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, public_key, 32), &EVP_PKEY_free);
  if (!pkey) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // No digest is named because Ed25519 does its own hashing; OpenSSL expects a null one here.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
  return EVP_DigestVerify(ctx.get(), signature, kEd25519SignatureSize,
                          reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}

// Gives 64 raw bytes, or an empty string when OpenSSL fails. A real digest is never empty, so
// callers can tell the two apart.
std::string blake2b512(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_blake2b512(), nullptr) != 1) return {};
  return std::string(reinterpret_cast<const char*>(digest), length);
}

}  // namespace

Result<MinisignPublicKey> parse_minisign_public_key(std::string_view text) {
  auto cannot = [](const std::string& cause) { return fail("The updater public key could not be read: " + cause); };
  std::string body = trimmed(text);
  // The build setting holds the whole key file base64-encoded; a text that
  // decodes to a file with a comment line is taken as that file.
  if (body.find('\n') == std::string::npos && body.size() > 60) {
    // A bare key line encodes 42 bytes as 56 characters, so it stays under the limit of 60 and is
    // not tried as a whole file. If the decoding fails or shows no comment, the body is kept as it
    // was.
    if (auto file = base64_decode(body); file && file->find("untrusted comment:") != std::string::npos) body = *file;
  }
  std::vector<std::string> lines = lines_of(body);
  if (lines.empty()) return cannot("it is empty");
  // The key is the last line whether or not a comment line stands before it.
  auto blob = base64_decode(lines.back());
  if (!blob) return cannot(blob.error());
  if (blob->size() != kKeyBlobSize || (*blob)[0] != 'E' || (*blob)[1] != 'd')
    return cannot("it is not an Ed25519 minisign key");
  MinisignPublicKey key;
  // Bytes 2 to 9 are the key id and 10 to 41 the key; the size check above makes both ranges
  // exact.
  std::copy(blob->begin() + 2, blob->begin() + 10, key.key_id.begin());
  std::copy(blob->begin() + 10, blob->end(), key.key.begin());
  return key;
}

Result<std::string> verify_minisign(const MinisignPublicKey& key, std::string_view signature_text,
                                    std::string_view data) {
  auto refused = [] { return fail(kSignatureVerificationFailed); };
  std::vector<std::string> lines = lines_of(signature_text);
  // untrusted comment, signature, trusted comment, global signature
  if (lines.size() < 4 || lines[0].rfind("untrusted comment:", 0) != 0) return refused();
  auto blob = base64_decode(lines[1]);
  if (!blob || blob->size() != kSignatureBlobSize) return refused();
  if (lines[2].rfind(kTrustedCommentPrefix, 0) != 0) return refused();
  std::string trusted_comment = lines[2].substr(kTrustedCommentPrefix.size());
  auto global = base64_decode(lines[3]);
  if (!global || global->size() != kEd25519SignatureSize) return refused();

  const std::string& b = *blob;
  // The id only tells which key was used. A match proves nothing by itself; the two signature
  // checks below do.
  if (!std::equal(key.key_id.begin(), key.key_id.end(), reinterpret_cast<const uint8_t*>(b.data() + 2)))
    return refused();
  bool prehashed = b[0] == 'E' && b[1] == 'D';
  bool legacy = b[0] == 'E' && b[1] == 'd';
  if (!prehashed && !legacy) return refused();
  // Picks what the signature was made over: the 64-byte hash for "ED", the data itself for "Ed".
  std::string message = prehashed ? blake2b512(data) : std::string(data);
  // An empty message here means hashing failed. The older form is exempt because empty data is a
  // valid message for it.
  if (prehashed && message.empty()) return refused();
  const auto* signature = reinterpret_cast<const uint8_t*>(b.data() + 10);
  if (!ed25519_verify(key.key.data(), message, signature)) return refused();

  // The global signature covers the 64 signature bytes followed directly by the comment text. This
  // ties the comment to this one signature, so it cannot be swapped for the comment of another
  // release.
  std::string signed_comment(b.data() + 10, kEd25519SignatureSize);
  signed_comment += trusted_comment;
  if (!ed25519_verify(key.key.data(), signed_comment, reinterpret_cast<const uint8_t*>(global->data())))
    return refused();
  return trusted_comment;
}

// Steps through the fields and takes the first that has something after "version:".
// "timestamp:5\tversion:1.2.3" gives "1.2.3", while a bare "version:" is passed over.
std::optional<std::string> signed_version_of(std::string_view trusted_comment) {
  constexpr std::string_view kField = "version:";
  size_t at = 0;
  while (at < trusted_comment.size()) {
    size_t start = trusted_comment.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    size_t end = trusted_comment.find_first_of(" \t", start);
    // For the last field the count is npos, which takes everything to the end of the text.
    std::string_view field = trusted_comment.substr(start, end == std::string_view::npos ? end : end - start);
    if (field.starts_with(kField) && field.size() > kField.size()) return std::string(field.substr(kField.size()));
    if (end == std::string_view::npos) break;
    at = end;
  }
  return std::nullopt;
}

}  // namespace tavorin::lib
