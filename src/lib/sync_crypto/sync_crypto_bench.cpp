// Costs of the sync cryptography: one key derivation with the default parameters
// (paid on the caller's thread by every passphrase command) and the payload work
// on a 100 MB snapshot. Compare the AES-GCM figure with
// `openssl speed -evp aes-256-gcm` (16384-byte blocks); the goal is at least half.
#include <benchmark/benchmark.h>

#include <openssl/rand.h>

#include "common/base64.h"
#include "lib/sync_crypto/sync_crypto.h"

namespace tavorin::lib {
namespace {

constexpr size_t kPayloadBytes = 100'000'000;

const std::string& payload() {
  static const std::string text = [] {
    std::string s(kPayloadBytes, '\0');
    // JSON-like text: the snapshot is UTF-8, and content does not change AES cost.
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('a' + i % 26);
    return s;
  }();
  return text;
}

SecretBytes bench_key() {
  SecretBytes key(kSyncKeyBytes);
  RAND_bytes(key.data(), static_cast<int>(key.size()));
  return key;
}

void BM_DeriveSyncKeyDefaultParams(benchmark::State& state) {
  auto params = default_kdf_params();
  for (auto _ : state) {
    auto key = derive_sync_key("correct horse battery staple", *params);
    benchmark::DoNotOptimize(key.ok());
  }
}
BENCHMARK(BM_DeriveSyncKeyDefaultParams)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// AES-256-GCM alone, in place on the request's own buffer as the command runs it:
// the figure to hold against openssl speed.
void BM_AesGcmSeal100MB(benchmark::State& state) {
  const SecretBytes key = bench_key();
  const uint8_t nonce[kSyncNonceBytes] = {};
  std::string data = payload();
  auto* bytes = reinterpret_cast<uint8_t*>(data.data());
  for (auto _ : state) {
    auto tag = aes_gcm_seal_in_place(key, nonce, std::span(bytes, data.size()));
    benchmark::DoNotOptimize(tag->data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPayloadBytes));
}
BENCHMARK(BM_AesGcmSeal100MB)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Everything encrypt does after the derivation: SHA-256, seal, base64 into a new
// 133 MB answer. The copy of the payload that the command would own is made untimed.
void BM_SealSyncPayload100MB(benchmark::State& state) {
  const SecretBytes key = bench_key();
  for (auto _ : state) {
    state.PauseTiming();
    std::string owned = payload();
    state.ResumeTiming();
    auto result = seal_sync_payload(key, std::move(owned));
    benchmark::DoNotOptimize(result->ciphertext_bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPayloadBytes));
}
BENCHMARK(BM_SealSyncPayload100MB)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Everything decrypt does after the derivation: two base64 decodes, open, UTF-8, SHA-256.
void BM_OpenSyncPayload100MB(benchmark::State& state) {
  const SecretBytes key = bench_key();
  auto sealed = seal_sync_payload(key, payload());
  for (auto _ : state) {
    auto result = open_sync_payload(key, sealed->encrypted);
    benchmark::DoNotOptimize(result->plaintext.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPayloadBytes));
}
BENCHMARK(BM_OpenSyncPayload100MB)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace tavorin::lib
