// Known answers were produced once with tools that share no code path with ours
// for the step they check: Debian's `argon2` command for the keys, `openssl kdf
// HKDF` + `openssl dgst -hmac` and Node's crypto for the path digests, Node's
// crypto for AES-256-GCM. A live test also hands a fresh encryption to Node.
#include "lib/sync_crypto/sync_crypto.h"

#include <gtest/gtest.h>

#include "common/base64.h"
#include "common/child_process.h"
#include "common/json.h"
#include "common/unicode_space.h"
#include "common/utf8.h"

namespace tavorin::lib {
namespace {

// A passphrase and parameters with the 32-byte key they must give, as 64 hex digits. The digest
// and sealing tests start from the key alone, which keeps a fault in derivation apart from one in
// the later steps.
struct KeyVector {
  const char* passphrase;
  SyncKdfParams params;
  const char* key_hex;
};

// printf %s 'correct horse battery staple' | argon2 tavorin-sync-kat -id -t 3 -k 65536 -p 1 -l 32 -r
const KeyVector kDefaultsVector{"correct horse battery staple",
                                {"dGF2b3Jpbi1zeW5jLWthdA==", 65536, 3, 1},
                                "ce455dc06d8c71ba2d9c5858d2de7cfa7bd134661cbd7516188808f8590c8bca"};
// printf %s 'pässwörd ✓' | argon2 '8bytes!!' -id -t 2 -k 64 -p 4 -l 32 -r   (an 8-byte salt, 4 lanes)
const char* const kLanesPassphrase = "p\xC3\xA4ssw\xC3\xB6rd \xE2\x9C\x93";
const KeyVector kLanesVector{
    kLanesPassphrase, {"OGJ5dGVzISE=", 64, 2, 4}, "fa25da02954fba4be20ea75f1d6b0c309d4a9a3bd290edd55219ab3790d055be"};
// Cheap parameters for tests about everything but the derivation itself.
const SyncKdfParams kFast{"c3luYy10ZXN0LXNhbHQ=", 64, 1, 1};

// Writes the high half of each byte first, so 0x1f becomes "1f", in lower case like the expected
// values.
std::string hex(std::span<const uint8_t> bytes) {
  static constexpr char d[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += d[b >> 4];
    out += d[b & 15];
  }
  return out;
}

// Reads two digits for each byte, so 64 digits give a 32-byte key. An odd last digit would be
// dropped without notice, and text that is not hex makes std::stoi throw.
SecretBytes key_from_hex(std::string_view h) {
  SecretBytes key(h.size() / 2);
  for (size_t i = 0; i < key.size(); ++i)
    key.data()[i] = static_cast<uint8_t>(std::stoi(std::string(h.substr(2 * i, 2)), nullptr, 16));
  return key;
}

SecretBytes pass(std::string_view text) { return SecretBytes(text); }

// For tests that need a good encryption to start from. On failure it records the error and returns
// an empty result, so the test goes on and later checks may fail too.
SyncEncryptResult encrypt_ok(std::string_view passphrase, std::string plaintext, SyncKdfParams params = kFast) {
  auto result = sync_encrypt({pass(passphrase), std::move(plaintext), params});
  EXPECT_TRUE(result) << result.error();
  return result ? std::move(result).value() : SyncEncryptResult{};
}

// Hands back the result unopened, unlike encrypt_ok, because many callers expect a failure and
// compare its sentence.
Result<SyncDecryptResult> decrypt(std::string_view passphrase, EncryptedBlob blob, SyncKdfParams params = kFast) {
  return sync_decrypt({pass(passphrase), std::move(blob), std::move(params)});
}

TEST(SyncCrypto, DerivedKeysMatchTheArgon2Command) {
  for (const KeyVector* v : {&kDefaultsVector, &kLanesVector}) {
    auto key = derive_sync_key(v->passphrase, v->params);
    ASSERT_TRUE(key) << key.error();
    EXPECT_EQ(hex(key->span()), v->key_hex) << v->passphrase;
  }
}

TEST(SyncCrypto, PathDigestsMatchOpensslAndNode) {
  struct Case {
    const char* key_hex;
    const char* path;
    const char* digest;
  };
  // The paths with a trailing space have other digests than those without: a path is used byte for
  // byte, while a passphrase is trimmed.
  const Case cases[] = {
      {kDefaultsVector.key_hex, "workspace/snapshot-v1",
       "8fcf10cc6f151ea57525da91ae4ad779beac09454d48f3820f30fbb87fdad413"},
      {kDefaultsVector.key_hex, "workspace/snapshot-v1 ",
       "c30c1b5967b06b6cbca35277bbf99eb3a2d335db1de78887a4a5ca9e4fff3e49"},
      {kDefaultsVector.key_hex, "blobs/doc-\xC3\xA4",
       "05393588bb2f5dcb09dd3d2def17827efc87c4d7922b5246a2ca99346b0c997f"},
      {kLanesVector.key_hex, "workspace/snapshot-v1",
       "026a04ce0d6b8d6adbf415588b73497c1a36f06fe684b8b6b3abc429f95a6f87"},
      {kLanesVector.key_hex, "workspace/snapshot-v1 ",
       "2c85dac6e14cc584b08de3063d6b104fc684be1212ee4f7178c32321795b5eb3"},
  };
  for (const auto& c : cases) {
    // Starting from a known key leaves Argon2 out, so a mismatch here points to the HKDF or HMAC
    // step.
    auto digest = path_hmac_with_key(key_from_hex(c.key_hex), c.path);
    ASSERT_TRUE(digest) << digest.error();
    EXPECT_EQ(*digest, c.digest) << c.path;
  }
  // The whole command body, passphrase to digest, on the cheap vector.
  auto digest = sync_path_hmac({pass(kLanesPassphrase), kLanesVector.params, "workspace/snapshot-v1"});
  ASSERT_TRUE(digest) << digest.error();
  EXPECT_EQ(*digest, "026a04ce0d6b8d6adbf415588b73497c1a36f06fe684b8b6b3abc429f95a6f87");
  SyncKdfParams other_salt = kLanesVector.params;
  // Decodes to the same 8 bytes except for the last, which is 0x22 instead of 0x21. One changed
  // salt byte must give another digest for the same path.
  other_salt.salt = "OGJ5dGVzISI=";
  auto other = sync_path_hmac({pass(kLanesPassphrase), other_salt, "workspace/snapshot-v1"});
  ASSERT_TRUE(other);
  EXPECT_NE(*other, *digest);
}

TEST(SyncCrypto, SealingMatchesNodeForAFixedNonce) {
  // A fixed nonce makes the output repeatable, so it can be compared with a known answer.
  // Encryption proper draws a fresh one each time.
  const uint8_t nonce[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  const std::pair<std::string, std::string> cases[] = {
      {"Tavorin sync payload \xE2\x9C\x93", "x2GkkemUH07bbsHVXZDbk9cxtdc7M1eVBVTf5bhckMnE5zbUBkInXw=="},
      {"", "riudb9qe0l2jlkgxIIn3+g=="},
  };
  for (const auto& [plaintext, expected] : cases) {
    // The sealed bytes are the ciphertext with the 16-byte tag after it, without the nonce. The
    // first text is 24 bytes, giving 40 sealed bytes and 56 base64 characters; the empty one gives
    // the tag alone, 24 characters.
    auto sealed = aes_gcm_seal(key_from_hex(kDefaultsVector.key_hex), nonce, plaintext);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(base64_encode(*sealed), expected);
  }
}

TEST(SyncCrypto, DecryptsAnEnvelopeMadeByNode) {
  EncryptedBlob blob{"RjdCcr7OlAS9/RLew0Kf1EzM8KwXSNAhahLspBuL8NUrGF79WAfT//lWEfhrIgduzdvM/6jqHCseiWSsMSZjtg==",
                     "obLD1OX2BxgpOktc"};
  auto result = decrypt(kDefaultsVector.passphrase, blob, kDefaultsVector.params);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->plaintext,
            "{\"schemaVersion\":1,\"notes\":[\"Gr\xC3\xBC\xC3\x9F"
            "e aus Node\"]}");
  EXPECT_EQ(result->plaintext_sha256, "25e42831c2b42ff3ad77530b4b589b32d6d12b9b200ef76bfc02bacbe8d29dae");

  // Authentic, but not text: Node sealed the bytes 61 ff 62 under the same key.
  auto not_text =
      open_sync_payload(key_from_hex(kDefaultsVector.key_hex), {"XOpTON2XY3E0aukUNwJEymb6+A==", blob.nonce});
  ASSERT_FALSE(not_text);
  EXPECT_EQ(not_text.error(), kSyncPayloadNotUtf8);
}

TEST(SyncCrypto, NodeDecryptsAFreshEncryption) {
  auto node = find_program("node");
  if (!node) GTEST_SKIP() << "node is not installed";
  const std::string plaintext =
      "{\"title\":\"\xE2\x9C\x93 Quarterly plan\",\"body\":\"" + std::string(5000, 'x') + "\"}";
  SyncEncryptResult sealed = encrypt_ok(kLanesPassphrase, plaintext, kLanesVector.params);
  // Node gets the key, the nonce and the sealed bytes as base64 arguments. It splits off the last
  // 16 bytes as the tag, and final() throws if that does not verify, which ends the process with a
  // non-zero status. The output is hex so that non-ASCII text can be compared byte for byte.
  const char* script =
      "const c=require('crypto');const [k,n,t]=process.argv.slice(1).map(x=>Buffer.from(x,'base64'));"
      "const d=c.createDecipheriv('aes-256-gcm',k,n);d.setAuthTag(t.subarray(t.length-16));"
      "process.stdout.write(Buffer.concat([d.update(t.subarray(0,t.length-16)),d.final()]).toString('hex'));";
  // The encryption result does not contain the key, so it is derived again from the same
  // passphrase and parameters.
  auto key = derive_sync_key(kLanesPassphrase, kLanesVector.params);
  ASSERT_TRUE(key);
  ChildOptions options;
  options.capture_stderr = true;
  auto out = run_child(
      {*node, "-e", script, base64_encode(key->span()), sealed.encrypted.nonce, sealed.encrypted.ciphertext}, options);
  ASSERT_EQ(out.exit_status, 0) << out.stderr_text;
  EXPECT_EQ(out.stdout_text, hex(std::span(reinterpret_cast<const uint8_t*>(plaintext.data()), plaintext.size())));
}

TEST(SyncCrypto, PassphraseIsTrimmedOfUnicodeWhiteSpace) {
  // Only the ends are trimmed; spaces between words are part of the passphrase. The last case
  // trims to nothing, which the commands then refuse as no passphrase at all.
  const std::pair<std::string, std::string> cases[] = {
      {" x ", "x"},
      {"\t\n x\r\n", "x"},
      {"\xE3\x80\x80x\xC2\xA0", "x"},            // ideographic space, no-break space
      {"\xE2\x80\xA8 a b \xE2\x80\x89", "a b"},  // line separator, thin space; inner space kept
      {"\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},        // zero-width space is not white space
      {"   ", ""},
  };
  for (const auto& [raw, trimmed] : cases) EXPECT_EQ(trim_unicode_space(raw), trimmed) << raw;

  // Surrounding spaces derive the same key, in both directions.
  auto with_spaces = encrypt_ok("  s3cret\t", "payload");
  auto plain = decrypt("s3cret", with_spaces.encrypted);
  ASSERT_TRUE(plain) << plain.error();
  EXPECT_EQ(plain->plaintext, "payload");
  auto without = encrypt_ok("s3cret", "payload");
  EXPECT_TRUE(decrypt(" s3cret ", without.encrypted));
}

// Every passphrase command meets these checks before it derives, in this order.
TEST(SyncCrypto, PassphraseAndParameterFaultsInOrder) {
  const std::string pad = std::string(kInvalidSyncKdfParams);
  const std::string derive = std::string(kCouldNotDeriveSyncKey);
  struct Case {
    std::string passphrase;
    SyncKdfParams params;
    std::string sentence;
  };
  const std::string salt = "c29tZXNhbHRzb21lc2FsdA==";
  // The order is passphrase, base64 of the salt, Argon2's own minimums, the upper limits, and last
  // the length of the salt. Argon2 needs 8 KiB for each lane, so 16 KiB is too small for 3 lanes.
  // With 16,777,216 lanes, 134,217,728 KiB is just enough and the lane count is reported, while
  // 65,536 KiB fails on memory first. On the product, 65,536 times 7 is 458,752 and refused. Cases
  // that give only a salt take the default costs.
  const Case cases[] = {
      {"", {"bad", 7, 0, 0}, std::string(kSyncPassphraseRequired)},
      {" \t\n ", {salt}, std::string(kSyncPassphraseRequired)},
      {"\xE3\x80\x80\xC2\xA0", {salt}, std::string(kSyncPassphraseRequired)},
      {"pw", {"c29tZXNhbHRzb21lc2FsdA"}, "Invalid sync salt: Invalid padding"},
      {"pw", {"!!!!"}, "Invalid sync salt: Invalid symbol 33, offset 0."},
      {"pw", {"AAAAA", 7, 0, 0}, "Invalid sync salt: Invalid input length: 5"},
      {"pw", {"AB=="}, "Invalid sync salt: Invalid last symbol 66, offset 1."},
      {"pw", {salt, 7, 0, 0}, pad + "memory cost is too small"},
      {"pw", {salt, 16, 3, 3}, pad + "memory cost is too small"},
      {"pw", {salt, 65536, 0, 0}, pad + "time cost is too small"},
      {"pw", {salt, 65536, 3, 0}, pad + "not enough threads"},
      {"pw", {salt, 134'217'728, 3, 16'777'216}, pad + "too many threads"},
      {"pw", {salt, 65536, 3, 16'777'216}, pad + "memory cost is too small"},
      {"pw", {salt, 1'048'577, 3, 1}, pad + "memory cost is too large"},
      {"pw", {salt, 4'294'967'295u, 4'294'967'295u, 1}, pad + "memory cost is too large"},
      {"pw", {salt, 65536, 65, 1}, pad + "time cost is too large"},
      {"pw", {"AAAAAAAAAA==", 65536, 65, 1}, pad + "time cost is too large"},
      {"pw", {salt, 65536, 3, 17}, pad + "parallelism is too large"},
      {"pw", {salt, 1'048'576, 1, 131'072}, pad + "parallelism is too large"},
      {"pw", {salt, 1'048'576, 64, 1}, pad + "memory cost times time cost is too large"},
      {"pw", {salt, 1'048'576, 1, 1}, pad + "memory cost times time cost is too large"},
      {"pw", {salt, 65536, 7, 1}, pad + "memory cost times time cost is too large"},
      {"pw", {"AAAAAAAAAA=="}, derive + "salt is too short"},  // 7 bytes
  };
  for (const auto& c : cases) {
    auto encrypted = sync_encrypt({pass(c.passphrase), "x", c.params});
    // The nonce here is only 3 bytes long, a fault of its own, so the expected sentence also shows
    // that decryption looks at the parameters before the nonce's length.
    auto decrypted = decrypt(c.passphrase, {"AAAA", "AAAA"}, c.params);
    auto digest = sync_path_hmac({pass(c.passphrase), c.params, "p"});
    ASSERT_FALSE(encrypted) << c.sentence;
    ASSERT_FALSE(decrypted) << c.sentence;
    ASSERT_FALSE(digest) << c.sentence;
    EXPECT_EQ(encrypted.error(), c.sentence);
    EXPECT_EQ(decrypted.error(), c.sentence);
    EXPECT_EQ(digest.error(), c.sentence);
  }
}

TEST(SyncCrypto, BoundaryParametersDerive) {
  EXPECT_TRUE(derive_sync_key("pw", {"AAAAAAAAAAA=", 64, 1, 1}));  // 8-byte salt
  // The least memory for one lane with the most passes allowed. The product stays small, so only
  // the limit on passes is touched; the table of faults has 65 passes refused.
  EXPECT_TRUE(derive_sync_key("pw", {"c29tZXNhbHQ=", 8, kMaxSyncIterations, 1}));
  // Three lanes at 8 KiB each need exactly 24, the smallest value that passes.
  EXPECT_TRUE(derive_sync_key("pw", {"c29tZXNhbHQ=", 24, 1, 3}));
  EXPECT_TRUE(derive_sync_key("pw", {"c29tZXNhbHQ=", 128, 1, kMaxSyncLanes}));
}

TEST(SyncCrypto, CiphertextLengthFollowsTheBase64Formula) {
  for (size_t n : {0, 1, 2, 3, 100, 1000}) {
    auto result = encrypt_ok("pw", std::string(n, 'a'));
    // Adding 2 before the whole-number division rounds up to full groups of three bytes, and each
    // group becomes four characters. For 100 bytes, 118 / 3 is 39 and the length 156; for none, 18
    // / 3 is 6 and the length 24.
    const uint64_t expected = 4 * ((n + 16 + 2) / 3);
    EXPECT_EQ(result.ciphertext_bytes, expected) << n;
    EXPECT_EQ(result.encrypted.ciphertext.size(), expected) << n;
    // Twelve bytes are four full groups, so the nonce takes 16 characters and needs no padding.
    EXPECT_EQ(result.encrypted.nonce.size(), 16u);
    EXPECT_EQ(base64_decode(result.encrypted.nonce)->size(), kSyncNonceBytes);
    EXPECT_EQ(result.plaintext_sha256, sha256_hex(std::string(n, 'a')));
  }
  EXPECT_EQ(encrypt_ok("pw", "").ciphertext_bytes, 24u);
  EXPECT_EQ(encrypt_ok("pw", std::string(100, 'z')).ciphertext_bytes, 156u);
  EXPECT_EQ(encrypt_ok("pw", "").plaintext_sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(SyncCrypto, MissingParamsGiveFreshDefaultsThatAloneDecrypt) {
  // No parameters are given, so each call makes its own salt and uses the default costs. These two
  // calls and the decryptions below run at full cost, which makes the test slower than its
  // neighbours.
  auto first = sync_encrypt({pass("pw"), "hello", std::nullopt});
  auto second = sync_encrypt({pass("pw"), "hello", std::nullopt});
  ASSERT_TRUE(first) << first.error();
  ASSERT_TRUE(second) << second.error();
  for (const auto* r : {&*first, &*second}) {
    EXPECT_EQ(r->params.mem_kib, 65536u);
    EXPECT_EQ(r->params.iterations, 3u);
    EXPECT_EQ(r->params.parallelism, 1u);
    EXPECT_EQ(r->params.salt.size(), 24u);
    EXPECT_EQ(r->params.salt.substr(22), "==");
  }
  EXPECT_NE(first->params.salt, second->params.salt);
  EXPECT_NE(first->encrypted.nonce, second->encrypted.nonce);
  auto right = decrypt("pw", first->encrypted, first->params);
  ASSERT_TRUE(right) << right.error();
  EXPECT_EQ(right->plaintext, "hello");
  // The passphrase and costs are right and only the salt differs, yet the key is another one.
  // Without the parameters returned by its own encryption, a blob cannot be opened.
  auto wrong = decrypt("pw", first->encrypted, second->params);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error(), kCouldNotDecryptSyncData);
}

TEST(SyncCrypto, DecryptionFaultsInOrder) {
  const SyncEncryptResult good = encrypt_ok("pw", "the payload");
  auto sealed = *base64_decode(good.encrypted.ciphertext);
  // Returns a changed copy, so the good bytes serve every case. The mask must not be zero, or
  // nothing would change.
  auto flipped = [&](size_t at, uint8_t mask) {
    auto copy = sealed;
    copy[at] = static_cast<char>(copy[at] ^ mask);
    return base64_encode(copy);
  };
  SyncKdfParams other_salt = kFast;
  other_salt.salt = "b3RoZXItc2FsdC12YWx1ZQ==";
  SyncKdfParams other_iterations = kFast;
  other_iterations.iterations = 2;
  const std::string could_not = std::string(kCouldNotDecryptSyncData);
  struct Case {
    const char* name;
    std::string passphrase;
    EncryptedBlob blob;
    SyncKdfParams params;
    std::string sentence;
  };
  // The nonce's base64 is checked before the ciphertext's. A ciphertext shorter than the 16-byte
  // tag, an altered byte, and a wrong passphrase, salt or cost all end in one sentence, so a
  // caller cannot tell them apart. Index 0 falls in the data and the last index in the tag; both
  // are covered by authentication.
  const Case cases[] = {
      {"bad nonce before bad ciphertext",
       "pw",
       {"!", "!!!!"},
       kFast,
       "Invalid sync nonce: Invalid symbol 33, offset 0."},
      {"unpadded nonce",
       "pw",
       {good.encrypted.ciphertext, "AAAAAAAAAAAAAAA"},
       kFast,
       "Invalid sync nonce: Invalid padding"},
      {"bad ciphertext",
       "pw",
       {"AAAAA", good.encrypted.nonce},
       kFast,
       "Invalid sync ciphertext: Invalid input length: 5"},
      {"8-byte nonce",
       "pw",
       {good.encrypted.ciphertext, "AAAAAAAAAAA="},
       kFast,
       "Invalid sync nonce: expected 12 bytes, found 8"},
      {"empty nonce", "pw", {good.encrypted.ciphertext, ""}, kFast, "Invalid sync nonce: expected 12 bytes, found 0"},
      {"empty ciphertext", "pw", {"", good.encrypted.nonce}, kFast, could_not},
      {"15-byte ciphertext", "pw", {"AAAAAAAAAAAAAAAAAAAA", good.encrypted.nonce}, kFast, could_not},
      {"flipped tag bit", "pw", {flipped(sealed.size() - 1, 0x01), good.encrypted.nonce}, kFast, could_not},
      {"changed data byte", "pw", {flipped(0, 0xFF), good.encrypted.nonce}, kFast, could_not},
      {"wrong passphrase", "pw2", good.encrypted, kFast, could_not},
      {"other salt", "pw", good.encrypted, other_salt, could_not},
      {"other iterations", "pw", good.encrypted, other_iterations, could_not},
  };
  for (const auto& c : cases) {
    auto result = decrypt(c.passphrase, c.blob, c.params);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error(), c.sentence) << c.name;
  }
  // The unchanged blob still opens, so the refusals above come from what each case altered.
  auto ok = decrypt("pw", good.encrypted);
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->plaintext, "the payload");
  EXPECT_EQ(ok->plaintext_sha256, good.plaintext_sha256);
}

TEST(SyncCrypto, AuthenticBytesThatAreNotUtf8AreRefused) {
  auto key = derive_sync_key("pw", kFast);
  ASSERT_TRUE(key);
  // In turn: a byte that UTF-8 does not use, an overlong form of "/", a surrogate, a code point
  // above U+10FFFF, and a sequence cut short. The first literal is split because a hex escape
  // would otherwise take in the "b" as another digit.
  const char* samples[] = {
      "a\xFF"
      "b",
      "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "caf\xC3"};
  const uint8_t nonce[12] = {};
  for (const char* bytes : samples) {
    // Seals the raw bytes directly under the key that decrypt will derive. The tag therefore
    // verifies, and the UTF-8 check alone can refuse them.
    auto sealed = aes_gcm_seal(*key, nonce, bytes);
    ASSERT_TRUE(sealed);
    auto result = decrypt("pw", {base64_encode(*sealed), base64_encode(std::span<const uint8_t>(nonce))});
    ASSERT_FALSE(result) << bytes;
    EXPECT_EQ(result.error(), kSyncPayloadNotUtf8);
  }
  // Valid sequences of one to four bytes must pass, so the refusals are not simply a ban on
  // non-ASCII text.
  EXPECT_TRUE(is_valid_utf8("\xF0\x9F\x98\x80 \xE2\x9C\x93 \xC3\xA4 plain"));
}

}  // namespace
}  // namespace tavorin::lib
