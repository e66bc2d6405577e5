// End-to-end encryption of what the workspace sync sends to the hosted service.
//
// A 32-byte sync key is derived from the user's passphrase with Argon2id (v0x13)
// for the length of one call and wiped before the call returns; nothing is cached.
// Payloads are sealed with AES-256-GCM under a fresh 12-byte nonce and no
// associated data; object paths are turned into HMAC-SHA256 digests under a key
// expanded from the sync key with HKDF-SHA256 ("path-hmac"). Other devices derive
// the same keys and digests, so every step follows the published algorithm
// exactly. Passphrases, keys and unauthenticated plaintext live in SecretBytes,
// which wipes its memory; nothing here logs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace tavorin::lib {

inline constexpr std::string_view kSyncPassphraseRequired = "Sync passphrase is required.";
inline constexpr std::string_view kInvalidSyncSalt = "Invalid sync salt: ";
inline constexpr std::string_view kInvalidSyncKdfParams = "Invalid sync KDF params: ";
inline constexpr std::string_view kCouldNotDeriveSyncKey = "Could not derive sync key: ";
inline constexpr std::string_view kCouldNotEncryptSyncData = "Could not encrypt sync data.";
inline constexpr std::string_view kInvalidSyncNonce = "Invalid sync nonce: ";
inline constexpr std::string_view kInvalidSyncCiphertext = "Invalid sync ciphertext: ";
inline constexpr std::string_view kCouldNotDecryptSyncData = "Could not decrypt sync data.";
inline constexpr std::string_view kSyncPayloadNotUtf8 = "Sync payload was not valid UTF-8.";
inline constexpr std::string_view kCouldNotHashSyncPath = "Could not compute the sync path digest.";
inline constexpr std::string_view kCouldNotCreateSyncKdfParams =
    "Could not create sync KDF params: the secure random source failed.";

// Texts after kInvalidSyncKdfParams and kCouldNotDeriveSyncKey.
inline constexpr std::string_view kMemoryCostTooSmall = "memory cost is too small";
inline constexpr std::string_view kTimeCostTooSmall = "time cost is too small";
inline constexpr std::string_view kNotEnoughThreads = "not enough threads";
inline constexpr std::string_view kTooManyThreads = "too many threads";
inline constexpr std::string_view kMemoryCostTooLarge = "memory cost is too large";
inline constexpr std::string_view kTimeCostTooLarge = "time cost is too large";
inline constexpr std::string_view kParallelismTooLarge = "parallelism is too large";
inline constexpr std::string_view kTotalWorkTooLarge = "memory cost times time cost is too large";
inline constexpr std::string_view kSaltTooShort = "salt is too short";
inline constexpr std::string_view kSaltTooLong = "salt is too long";
inline constexpr std::string_view kPasswordTooLong = "password is too long";
inline constexpr std::string_view kNotEnoughMemory = "not enough memory";

// Parameters arrive unauthenticated inside downloaded envelopes; the commands
// run on the task pool, but a derivation still holds its memory and a worker
// (and the user waits for its answer), so these bounds keep a hostile envelope
// from claiming gigabytes of memory or minutes of work. A derivation costs about
// memory times passes (one pass over 1 GiB takes tens of seconds on a busy
// machine), and every lane adds thread start-ups in each of the four slices of
// every pass. The budget allows twice the fresh parameters' work (64 MiB, 3
// passes, 1 lane): a few seconds at most, even on a loaded machine.
inline constexpr uint32_t kMaxSyncMemKib = 1'048'576;
inline constexpr uint32_t kMaxSyncIterations = 64;
inline constexpr uint32_t kMaxSyncParallelism = 16'777'215;
inline constexpr uint32_t kMaxSyncLanes = 16;
inline constexpr uint64_t kMaxSyncWorkKib = 2 * 65'536 * 3;

inline constexpr size_t kSyncKeyBytes = 32;
inline constexpr size_t kSyncNonceBytes = 12;
inline constexpr size_t kSyncTagBytes = 16;
inline constexpr size_t kSyncSaltBytes = 16;
// GCM's counter covers 2^32 - 2 blocks of 16 bytes.
inline constexpr uint64_t kMaxSyncPlaintextBytes = (uint64_t{1} << 36) - 32;

// Bytes that are wiped when they are dropped. Move-only; a moved-from value is empty.
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(size_t size) : bytes_(size) {}
  explicit SecretBytes(std::string_view text) : bytes_(text.begin(), text.end()) {}
  SecretBytes(SecretBytes&& other) noexcept : bytes_(std::move(other.bytes_)) { other.bytes_.clear(); }
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  ~SecretBytes() { wipe(); }

  uint8_t* data() { return bytes_.data(); }
  const uint8_t* data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }
  std::span<const uint8_t> span() const { return bytes_; }
  std::string_view text() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }
  void wipe();

 private:
  std::vector<uint8_t> bytes_;
};

struct SyncKdfParams {
  std::string salt;  // standard padded base64
  uint32_t mem_kib = 65536;
  uint32_t iterations = 3;
  uint32_t parallelism = 1;
};

struct EncryptedBlob {
  std::string ciphertext;  // base64 of the encrypted bytes followed by the 16-byte tag
  std::string nonce;       // base64 of the 12-byte nonce
};

struct SyncEncryptRequest {
  SecretBytes passphrase;
  std::string plaintext;
  std::optional<SyncKdfParams> params;  // nullopt: fresh defaults
};

struct SyncDecryptRequest {
  SecretBytes passphrase;
  EncryptedBlob encrypted;
  SyncKdfParams params;
};

struct SyncPathHmacRequest {
  SecretBytes passphrase;
  SyncKdfParams params;
  std::string path;
};

struct SyncEncryptResult {
  EncryptedBlob encrypted;
  SyncKdfParams params;
  std::string plaintext_sha256;
  uint64_t ciphertext_bytes = 0;  // length of encrypted.ciphertext, the base64 text
};

struct SyncDecryptResult {
  std::string plaintext;
  std::string plaintext_sha256;
};

// Defaults with a fresh random 16-byte salt. Fails only if the random source does.
Result<SyncKdfParams> default_kdf_params();

// The 32-byte key for an already trimmed, non-empty passphrase. Checks, in order:
// the salt's encoding, the parameters (then our upper bounds), then Argon2's own
// salt and password limits.
Result<SecretBytes> derive_sync_key(std::string_view passphrase, const SyncKdfParams& params);

// The key for an untrimmed passphrase, for a command that uses it for more than
// one step of the same call: kSyncPassphraseRequired when nothing is left after
// trimming, else as derive_sync_key.
Result<SecretBytes> sync_key_for(const SecretBytes& passphrase, const SyncKdfParams& params);

// The command bodies. Each trims the passphrase first and answers
// kSyncPassphraseRequired when nothing is left. Encryption consumes the request:
// the plaintext is encrypted where it lies instead of in a second buffer.
Result<SyncEncryptResult> sync_encrypt(SyncEncryptRequest request);
Result<SyncDecryptResult> sync_decrypt(const SyncDecryptRequest& request);
Result<std::string> sync_path_hmac(const SyncPathHmacRequest& request);

// The steps after the derivation, for a key already at hand.
// Encrypts under a fresh nonce and fills every field but `params`.
Result<SyncEncryptResult> seal_sync_payload(const SecretBytes& key, std::string plaintext);
// Decodes, checks the tag and answers the plaintext with its digest.
Result<SyncDecryptResult> open_sync_payload(const SecretBytes& key, const EncryptedBlob& encrypted);
// AES-256-GCM under a 12-byte nonce, no associated data: `data` becomes the
// encrypted bytes and the tag is answered. kCouldNotEncryptSyncData beyond GCM's limit.
Result<std::array<uint8_t, kSyncTagBytes>> aes_gcm_seal_in_place(const SecretBytes& key, std::span<const uint8_t> nonce,
                                                                 std::span<uint8_t> data);
// The same into a new buffer: the encrypted bytes followed by the tag.
Result<std::string> aes_gcm_seal(const SecretBytes& key, std::span<const uint8_t> nonce, std::string_view plaintext);
// `sealed` holds the encrypted bytes followed by the tag; on success it becomes the
// plaintext. A short input or a tag mismatch answers kCouldNotDecryptSyncData and
// leaves `sealed` wiped, so unauthenticated plaintext is never left behind.
Status aes_gcm_open_in_place(const SecretBytes& key, std::span<const uint8_t> nonce, std::string& sealed);
Result<std::string> path_hmac_with_key(const SecretBytes& key, std::string_view path);

std::string sha256_hex(std::string_view bytes);

}  // namespace tavorin::lib
