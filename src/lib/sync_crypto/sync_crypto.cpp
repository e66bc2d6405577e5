// Argon2id comes from libargon2 (any lane count and salt length, unlike smaller
// libraries); AES-GCM, HKDF, HMAC, SHA-256 and the random source from OpenSSL.
// Our own checks run before either library, so the sentences and their order are
// ours and not the libraries', whose texts and check order differ.
#include "lib/sync_crypto/sync_crypto.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>
#include <thread>

#include "common/base64.h"
#include "common/libargon2.h"
#include "common/unicode_space.h"
#include "common/utf8.h"

namespace tavorin::lib {
namespace {

// OpenSSL's update calls take int lengths; 1 GiB chunks stay far below that.
constexpr size_t kCipherChunkBytes = size_t{1} << 30;
// The HKDF info text, which keeps the path key apart from the encryption key it is derived from.
// Changing it changes every path hash, so hashes made earlier would no longer match.
constexpr std::string_view kPathHmacInfo = "path-hmac";

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// Joins the two parts with nothing between them, so a prefix that takes a detail must bring its
// own separator.
Error sentence(std::string_view prefix, std::string_view detail = {}) {
  return fail(std::string(prefix) + std::string(detail));
}

// Two lowercase digits for each byte, high half first, with leading zeros kept: 0x0A becomes "0a"
// and 0xAF becomes "af".
std::string to_hex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(bytes.size() * 2, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    out[2 * i] = kDigits[bytes[i] >> 4];
    out[2 * i + 1] = kDigits[bytes[i] & 0x0F];
  }
  return out;
}

// The parameter checks in the order other devices apply them, then our bounds.
Status check_kdf_params(const SyncKdfParams& params) {
  // Argon2 needs at least 8 KiB for each lane, so 4 lanes need 32. The product is taken in 64 bits
  // because a huge lane count would wrap in 32 and pass. With zero lanes the minimum is 8, and the
  // zero is reported further down.
  const uint64_t min_memory = std::max<uint64_t>(8, uint64_t{8} * params.parallelism);
  if (params.mem_kib < min_memory) return sentence(kInvalidSyncKdfParams, kMemoryCostTooSmall);
  if (params.iterations == 0) return sentence(kInvalidSyncKdfParams, kTimeCostTooSmall);
  if (params.parallelism == 0) return sentence(kInvalidSyncKdfParams, kNotEnoughThreads);
  if (params.parallelism > kMaxSyncParallelism) return sentence(kInvalidSyncKdfParams, kTooManyThreads);
  if (params.mem_kib > kMaxSyncMemKib) return sentence(kInvalidSyncKdfParams, kMemoryCostTooLarge);
  if (params.iterations > kMaxSyncIterations) return sentence(kInvalidSyncKdfParams, kTimeCostTooLarge);
  // The second limit on lanes. A count above both limits has already been answered with the
  // earlier sentence.
  if (params.parallelism > kMaxSyncLanes) return sentence(kInvalidSyncKdfParams, kParallelismTooLarge);
  // Memory and passes can each be within bounds and still cost too much together. The widening
  // matters: 65536 times 65536 is 2^32, which would wrap to 0 in 32 bits.
  if (uint64_t{params.mem_kib} * params.iterations > kMaxSyncWorkKib)
    return sentence(kInvalidSyncKdfParams, kTotalWorkTooLarge);
  return ok_status();
}

// Answers a view into the passphrase's own bytes, so no second copy needs wiping, but the
// SecretBytes must outlive the view. Only the ends are trimmed: "a b " and "a b" give the same
// key, while inner spaces count. A passphrase of nothing but space is refused.
Result<std::string_view> usable_passphrase(const SecretBytes& passphrase) {
  std::string_view trimmed = trim_unicode_space(passphrase.text());
  if (trimmed.empty()) return sentence(kSyncPassphraseRequired);
  return trimmed;
}

}  // namespace

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  // Without this test a self-move would wipe the very bytes it is meant to keep. Otherwise the old
  // secret is wiped before its storage is replaced, and the source is left empty.
  if (this != &other) {
    wipe();
    bytes_ = std::move(other.bytes_);
    other.bytes_.clear();
  }
  return *this;
}

void SecretBytes::wipe() {
  // OPENSSL_cleanse is not optimised away as a plain memset before a clear could be. It must come
  // first, because after clear() the size is zero and there is nothing left to address.
  if (!bytes_.empty()) OPENSSL_cleanse(bytes_.data(), bytes_.size());
  bytes_.clear();
}

// Only the salt is set here; the costs keep the defaults of SyncKdfParams. Each call draws a new
// salt, so the same passphrase leads to a new key, and the parameters must be kept with whatever
// is encrypted under it.
Result<SyncKdfParams> default_kdf_params() {
  std::array<uint8_t, kSyncSaltBytes> salt{};
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return sentence(kCouldNotCreateSyncKdfParams);
  SyncKdfParams params;
  params.salt = base64_encode(std::span<const uint8_t>(salt));
  return params;
}

// The passphrase is used exactly as given, so callers trim it first. Equal passphrase, salt and
// costs give an equal key, which is what lets another device open the data. The salt's encoding is
// judged before the costs and its length after them, so input with several faults gets one
// predictable sentence.
Result<SecretBytes> derive_sync_key(std::string_view passphrase, const SyncKdfParams& params) {
  auto salt = base64_decode(params.salt);
  if (!salt) return sentence(kInvalidSyncSalt, salt.error());
  TAVORIN_CHECK(check_kdf_params(params));
  if (salt->size() < ARGON2_MIN_SALT_LENGTH) return sentence(kCouldNotDeriveSyncKey, kSaltTooShort);
  // The context below holds 32-bit lengths. Without these two checks the casts would silently cut
  // a longer value and derive a key from only part of it.
  if (salt->size() > std::numeric_limits<uint32_t>::max()) return sentence(kCouldNotDeriveSyncKey, kSaltTooLong);
  if (passphrase.size() > std::numeric_limits<uint32_t>::max())
    return sentence(kCouldNotDeriveSyncKey, kPasswordTooLong);
  const Result<Libargon2>& libargon2 = load_libargon2();
  if (!libargon2) return sentence(kCouldNotDeriveSyncKey, libargon2.error());

  SecretBytes key(kSyncKeyBytes);
  // Zeroed so that the optional inputs, Argon2's secret and associated data, and the allocator
  // callbacks are absent; stray values there would change the key or crash.
  argon2_context ctx{};
  ctx.out = key.data();
  ctx.outlen = kSyncKeyBytes;
  // libargon2 leaves the password alone unless asked to clear it; we wipe our own copy.
  ctx.pwd = reinterpret_cast<uint8_t*>(const_cast<char*>(passphrase.data()));
  ctx.pwdlen = static_cast<uint32_t>(passphrase.size());
  ctx.salt = reinterpret_cast<uint8_t*>(salt->data());
  ctx.saltlen = static_cast<uint32_t>(salt->size());
  ctx.t_cost = params.iterations;
  ctx.m_cost = params.mem_kib;
  ctx.lanes = params.parallelism;
  // The digest depends on the lanes, not on how many threads fill them; a lane
  // count from another device must not start that many threads here.
  const uint32_t cores = std::max(1u, std::thread::hardware_concurrency());
  // With 8 lanes on 4 cores this starts 4 threads and still gives the same key.
  // hardware_concurrency may answer 0, hence the floor of 1 above.
  ctx.threads = std::min(params.parallelism, cores);
  // The version enters the hash, so another one would give a different key for the same
  // passphrase.
  ctx.version = ARGON2_VERSION_13;
  ctx.flags = ARGON2_DEFAULT_FLAGS;  // the library wipes its working memory itself
  const int rc = libargon2->argon2_ctx(&ctx, Argon2_id);
  if (rc == ARGON2_OK) return key;
  if (rc == ARGON2_MEMORY_ALLOCATION_ERROR) return sentence(kCouldNotDeriveSyncKey, kNotEnoughMemory);
  return sentence(kCouldNotDeriveSyncKey, libargon2->argon2_error_message(rc));
}

// Replaces the data with its ciphertext and returns the tag separately. A nonce must not be used
// twice with one key, since GCM then loses both secrecy and authenticity. After an error the
// buffer may be partly encrypted, so the caller has to discard it.
Result<std::array<uint8_t, kSyncTagBytes>> aes_gcm_seal_in_place(const SecretBytes& key, std::span<const uint8_t> nonce,
                                                                 std::span<uint8_t> data) {
  if (data.size() > kMaxSyncPlaintextBytes || key.size() != kSyncKeyBytes || nonce.size() != kSyncNonceBytes)
    return sentence(kCouldNotEncryptSyncData);
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) != 1)
    return sentence(kCouldNotEncryptSyncData);
  size_t written = 0;
  for (size_t done = 0; done < data.size();) {
    const size_t take = std::min(kCipherChunkBytes, data.size() - done);
    int len = 0;
    // Reading and writing the same address is allowed for this cipher. GCM puts out as many bytes
    // as it takes in, so both positions advance together and no unread input is overwritten. Empty
    // data skips the loop and still yields a tag.
    if (EVP_EncryptUpdate(ctx.get(), data.data() + written, &len, data.data() + done, static_cast<int>(take)) != 1)
      return sentence(kCouldNotEncryptSyncData);
    written += static_cast<size_t>(len);
    done += take;
  }
  std::array<uint8_t, kSyncTagBytes> tag{};
  int tail = 0;
  // GCM is a stream mode: the final call writes nothing, so the tag never lands in `data`.
  if (EVP_EncryptFinal_ex(ctx.get(), tag.data(), &tail) != 1 || tail != 0 || written != data.size() ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kSyncTagBytes, tag.data()) != 1)
    return sentence(kCouldNotEncryptSyncData);
  return tag;
}

// Works on a copy and appends the tag, the layout that aes_gcm_open_in_place expects: the result
// is kSyncTagBytes longer than the plaintext.
Result<std::string> aes_gcm_seal(const SecretBytes& key, std::span<const uint8_t> nonce, std::string_view plaintext) {
  std::string out(plaintext);
  auto* bytes = reinterpret_cast<uint8_t*>(out.data());
  TAVORIN_TRY(auto tag, aes_gcm_seal_in_place(key, nonce, std::span(bytes, out.size())));
  out.append(reinterpret_cast<const char*>(tag.data()), tag.size());
  return out;
}

// Takes ciphertext followed by its tag and leaves the plaintext in the same string. Decrypted
// bytes land there before the tag is verified, so any failure wipes and empties the string. Wrong
// key, altered data and bad lengths share one sentence, which does not tell them apart.
Status aes_gcm_open_in_place(const SecretBytes& key, std::span<const uint8_t> nonce, std::string& sealed) {
  auto reject = [&sealed]() {
    OPENSSL_cleanse(sealed.data(), sealed.size());
    sealed.clear();
    return sentence(kCouldNotDecryptSyncData);
  };
  // Must come before the subtraction below, which would wrap to a huge length for input shorter
  // than a tag.
  if (sealed.size() < kSyncTagBytes || key.size() != kSyncKeyBytes || nonce.size() != kSyncNonceBytes) return reject();
  const size_t body = sealed.size() - kSyncTagBytes;
  auto* data = reinterpret_cast<uint8_t*>(sealed.data());
  std::array<uint8_t, kSyncTagBytes> tag{};
  std::copy_n(data + body, kSyncTagBytes, tag.begin());
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) != 1) return reject();
  size_t written = 0;
  for (size_t done = 0; done < body;) {
    const size_t take = std::min(kCipherChunkBytes, body - done);
    int len = 0;
    if (EVP_DecryptUpdate(ctx.get(), data + written, &len, data + done, static_cast<int>(take)) != 1) return reject();
    written += static_cast<size_t>(len);
    done += take;
  }
  // OpenSSL compares the tag in constant time inside the final call.
  int tail = 0;
  // The expected tag has to be set before the final call, which is the one that compares it.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kSyncTagBytes, tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), data + written, &tail) != 1 || written + static_cast<size_t>(tail) != body)
    return reject();
  // Cuts off the tag, leaving only the verified plaintext.
  sealed.resize(body);
  return ok_status();
}

// Takes the plaintext by value because it is encrypted in that very buffer. The parameters in the
// result stay unset here; sync_encrypt fills them in.
Result<SyncEncryptResult> seal_sync_payload(const SecretBytes& key, std::string plaintext) {
  std::array<uint8_t, kSyncNonceBytes> nonce{};
  if (RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) != 1) return sentence(kCouldNotEncryptSyncData);
  SyncEncryptResult result;
  // Hashed now, since the next steps overwrite the plaintext with ciphertext.
  result.plaintext_sha256 = sha256_hex(plaintext);
  auto* bytes = reinterpret_cast<uint8_t*>(plaintext.data());
  const std::span<uint8_t> data(bytes, plaintext.size());
  TAVORIN_TRY(auto tag, aes_gcm_seal_in_place(key, nonce, data));
  result.encrypted.ciphertext = base64_encode(data, tag);
  result.encrypted.nonce = base64_encode(nonce);
  // Counts the characters of the base64 text, not the raw bytes behind it.
  result.ciphertext_bytes = result.encrypted.ciphertext.size();
  return result;
}

// Both texts are decoded before the nonce's length is looked at, so undecodable ciphertext is
// reported ahead of a nonce of the wrong size.
Result<SyncDecryptResult> open_sync_payload(const SecretBytes& key, const EncryptedBlob& encrypted) {
  auto nonce = base64_decode(encrypted.nonce);
  if (!nonce) return sentence(kInvalidSyncNonce, nonce.error());
  auto sealed = base64_decode(encrypted.ciphertext);
  if (!sealed) return sentence(kInvalidSyncCiphertext, sealed.error());
  if (nonce->size() != kSyncNonceBytes) {
    return sentence(kInvalidSyncNonce,
                    "expected " + std::to_string(kSyncNonceBytes) + " bytes, found " + std::to_string(nonce->size()));
  }
  const std::span nonce_bytes(reinterpret_cast<const uint8_t*>(nonce->data()), nonce->size());
  TAVORIN_CHECK(aes_gcm_open_in_place(key, nonce_bytes, *sealed));
  std::string plaintext = std::move(*sealed);
  // A matching tag proves that the bytes are the ones sealed, not that they are text. Plaintext
  // that is not UTF-8 is wiped before the error goes out.
  if (!is_valid_utf8(plaintext)) {
    OPENSSL_cleanse(plaintext.data(), plaintext.size());
    return sentence(kSyncPayloadNotUtf8);
  }
  SyncDecryptResult result;
  // Computed before the move on the next line empties the source.
  result.plaintext_sha256 = sha256_hex(plaintext);
  result.plaintext = std::move(plaintext);
  return result;
}

// Gives a repeatable name for a path that does not reveal it without the key. The path is hashed
// byte for byte, so "a/b" and "./a/b" give different results.
Result<std::string> path_hmac_with_key(const SecretBytes& key, std::string_view path) {
  // HKDF with no salt extracts under an all-zero key, as RFC 5869 prescribes.
  SecretBytes hmac_key(kSyncKeyBytes);
  EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
  EVP_KDF_CTX* kctx = kdf ? EVP_KDF_CTX_new(kdf) : nullptr;
  // The context keeps its own reference, so the fetched algorithm can be released here. Freeing
  // null is harmless, which lets one check below cover both failures.
  EVP_KDF_free(kdf);
  if (!kctx) return sentence(kCouldNotHashSyncPath);
  char digest_name[] = "SHA256";
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest_name, 0),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<uint8_t*>(key.data()), key.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(kPathHmacInfo.data()),
                                        kPathHmacInfo.size()),
      OSSL_PARAM_construct_end(),
  };
  const int derived = EVP_KDF_derive(kctx, hmac_key.data(), hmac_key.size(), params);
  EVP_KDF_CTX_free(kctx);  // cleanses the key material it copied
  if (derived != 1) return sentence(kCouldNotHashSyncPath);

  std::array<uint8_t, EVP_MAX_MD_SIZE> mac{};
  unsigned int mac_len = 0;
  if (!HMAC(EVP_sha256(), hmac_key.data(), static_cast<int>(hmac_key.size()),
            reinterpret_cast<const uint8_t*>(path.data()), path.size(), mac.data(), &mac_len) ||
      mac_len != 32)
    return sentence(kCouldNotHashSyncPath);
  // The 32 bytes become 64 hex characters.
  return to_hex(std::span<const uint8_t>(mac.data(), mac_len));
}

// The request comes by value so that its plaintext can be moved into the buffer that gets
// encrypted.
Result<SyncEncryptResult> sync_encrypt(SyncEncryptRequest request) {
  TAVORIN_TRY(std::string_view passphrase, usable_passphrase(request.passphrase));
  SyncKdfParams params;
  // Given parameters lead back to an existing key; without them a new salt is drawn and a new key
  // results.
  if (request.params) {
    params = *request.params;
  } else {
    TAVORIN_TRY(params, default_kdf_params());
  }
  TAVORIN_TRY(SecretBytes key, derive_sync_key(passphrase, params));
  TAVORIN_TRY(SyncEncryptResult result, seal_sync_payload(key, std::move(request.plaintext)));
  // Handed back because decryption needs this salt and these costs to reach the same key.
  result.params = std::move(params);
  return result;
}

// Lets a caller pay for the slow derivation once and use the key for several payloads or paths. It
// trims like the one-shot calls, so both arrive at the same key.
Result<SecretBytes> sync_key_for(const SecretBytes& passphrase, const SyncKdfParams& params) {
  TAVORIN_TRY(std::string_view trimmed, usable_passphrase(passphrase));
  return derive_sync_key(trimmed, params);
}

Result<SyncDecryptResult> sync_decrypt(const SyncDecryptRequest& request) {
  TAVORIN_TRY(std::string_view passphrase, usable_passphrase(request.passphrase));
  TAVORIN_TRY(SecretBytes key, derive_sync_key(passphrase, request.params));
  return open_sync_payload(key, request.encrypted);
}

// Parameters are required here: a fresh salt for each call would give one path a different hash
// every time.
Result<std::string> sync_path_hmac(const SyncPathHmacRequest& request) {
  TAVORIN_TRY(std::string_view passphrase, usable_passphrase(request.passphrase));
  TAVORIN_TRY(SecretBytes key, derive_sync_key(passphrase, request.params));
  return path_hmac_with_key(key, request.path);
}

// Empty input is valid and gives the normal 64-character digest. Unlike the functions above, a
// failure is thrown and does not come back as a Result.
std::string sha256_hex(std::string_view bytes) {
  std::array<uint8_t, EVP_MAX_MD_SIZE> md{};
  unsigned int len = 0;
  // SHA-256 over memory cannot fail short of a broken library; that is a bug, not a value.
  if (EVP_Digest(bytes.data(), bytes.size(), md.data(), &len, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("SHA-256 failed");
  return to_hex(std::span<const uint8_t>(md.data(), len));
}

}  // namespace tavorin::lib
