#include "lib/sync_crypto/sync_crypto_commands.h"

#include <gtest/gtest.h>

#include <set>

#include "lib/dispatcher.h"
#include "lib/sync_crypto/sync_crypto.h"
#include "testing/cpp/headless_process.h"
#include "testing/cpp/test_app.h"

namespace tavorin::lib {
namespace {

using testing::invoke;
using testing::TestApp;

const Json kFastParams = {{"salt", "c3luYy10ZXN0LXNhbHQ="}, {"memKib", 64}, {"iterations", 1}, {"parallelism", 1}};

std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, _] : object.items()) keys.push_back(key);
  return keys;
}

Json parsed_ok(const std::optional<CommandReply>& reply) {
  EXPECT_TRUE(reply.has_value());
  if (!reply) return nullptr;
  EXPECT_TRUE(reply->ok) << reply->body;
  return reply->ok ? Json::parse(reply->body) : Json(nullptr);
}

// A derivation or a large encryption on the main thread would freeze the
// window; only the parameter maker, which derives nothing, stays inline.
TEST(SyncCryptoCommands, PassphraseCommandsRunOnTheTaskPool) {
  const std::set<std::string_view> tasks = {"sync_crypto_encrypt", "sync_crypto_seal_snapshot", "sync_crypto_decrypt",
                                            "sync_crypto_path_hmac"};
  size_t found = 0;
  for (const auto& command : command_table()) {
    if (command.name == std::string_view("sync_crypto_create_kdf_params")) {
      ++found;
      EXPECT_EQ(command.mode, CommandMode::kInline);
    }
    if (!tasks.count(command.name)) continue;
    ++found;
    EXPECT_EQ(command.mode, CommandMode::kTask) << command.name;
  }
  EXPECT_EQ(found, tasks.size() + 1);
}

TEST(SyncCryptoCommands, CreateKdfParamsAnswersDefaultsWithAFreshSalt) {
  TestApp t;
  Json first = parsed_ok(invoke(t.app, "sync_crypto_create_kdf_params"));
  Json second = parsed_ok(invoke(t.app, "sync_crypto_create_kdf_params"));
  EXPECT_EQ(keys_of(first), (std::vector<std::string>{"salt", "memKib", "iterations", "parallelism"}));
  EXPECT_EQ(first["memKib"], 65536);
  EXPECT_EQ(first["iterations"], 3);
  EXPECT_EQ(first["parallelism"], 1);
  const std::string salt = first["salt"];
  EXPECT_EQ(salt.size(), 24u);
  EXPECT_EQ(salt.substr(22), "==");
  EXPECT_NE(first["salt"], second["salt"]);
}

TEST(SyncCryptoCommands, EncryptedPayloadDecryptsThroughTheCommands) {
  TestApp t;
  const std::string plaintext = "{\"notes\":[\"\xE2\x9C\x93 done\"]}";
  Json sealed = parsed_ok(
      invoke(t.app, "sync_crypto_encrypt",
             {{"request", {{"passphrase", " correct horse "}, {"plaintext", plaintext}, {"params", kFastParams}}}}));
  EXPECT_EQ(keys_of(sealed), (std::vector<std::string>{"encrypted", "params", "plaintextSha256", "ciphertextBytes"}));
  EXPECT_EQ(keys_of(sealed["encrypted"]), (std::vector<std::string>{"ciphertext", "nonce"}));
  EXPECT_EQ(sealed["params"], kFastParams);
  EXPECT_EQ(sealed["plaintextSha256"], sha256_hex(plaintext));
  EXPECT_EQ(sealed["ciphertextBytes"], sealed["encrypted"]["ciphertext"].get<std::string>().size());

  Json opened = parsed_ok(
      invoke(t.app, "sync_crypto_decrypt",
             {{"request",
               {{"passphrase", "correct horse"}, {"encrypted", sealed["encrypted"]}, {"params", sealed["params"]}}}}));
  EXPECT_EQ(keys_of(opened), (std::vector<std::string>{"plaintext", "plaintextSha256"}));
  EXPECT_EQ(opened["plaintext"], plaintext);
  EXPECT_EQ(opened["plaintextSha256"], sealed["plaintextSha256"]);

  auto wrong =
      invoke(t.app, "sync_crypto_decrypt",
             {{"request",
               {{"passphrase", "correct horse!"}, {"encrypted", sealed["encrypted"]}, {"params", sealed["params"]}}}});
  ASSERT_TRUE(wrong);
  EXPECT_FALSE(wrong->ok);
  EXPECT_EQ(wrong->body, kCouldNotDecryptSyncData);
}

TEST(SyncCryptoCommands, PathHmacAnswersAJsonString) {
  TestApp t;
  // The argon2 command and openssl agree on this digest (see the crypto tests).
  Json request = {{"passphrase", "p\xC3\xA4ssw\xC3\xB6rd \xE2\x9C\x93"},
                  {"params", {{"salt", "OGJ5dGVzISE="}, {"memKib", 64}, {"iterations", 2}, {"parallelism", 4}}},
                  {"path", "workspace/snapshot-v1"}};
  auto reply = invoke(t.app, "sync_crypto_path_hmac", {{"request", request}});
  ASSERT_TRUE(reply);
  ASSERT_TRUE(reply->ok) << reply->body;
  EXPECT_EQ(reply->body, "\"026a04ce0d6b8d6adbf415588b73497c1a36f06fe684b8b6b3abc429f95a6f87\"");
}

TEST(SyncCryptoCommands, EncryptWithNullParamsUsesFreshDefaults) {
  TestApp t;
  Json sealed = parsed_ok(invoke(t.app, "sync_crypto_encrypt",
                                 {{"request", {{"passphrase", "pw"}, {"plaintext", ""}, {"params", nullptr}}}}));
  EXPECT_EQ(sealed["params"]["memKib"], 65536);
  EXPECT_EQ(sealed["ciphertextBytes"], 24);
}

// The envelope of joined pieces opens, with the same command as any other, to
// the texts as they were and the bytes (either form) as their base64.
TEST(SyncCryptoCommands, SealSnapshotJoinsItsPiecesIntoOneEnvelope) {
  TestApp t;
  const std::vector<uint8_t> bytes = {0, 1, 2, 250, 251, 255, 'x'};
  Json pieces = Json::array(
      {R"({"base64":")", Json::binary(bytes), R"(","again":")", Json(bytes), R"(","é":"ü"})", Json::binary({}), ""});
  Json sealed = parsed_ok(invoke(t.app, "sync_crypto_seal_snapshot",
                                 {{"request", {{"passphrase", "pw"}, {"params", kFastParams}, {"pieces", pieces}}}}));
  EXPECT_EQ(keys_of(sealed), (std::vector<std::string>{"contentHash", "sizeBytes", "plaintextSha256", "envelope"}));
  std::string envelope;
  for (const auto& byte : sealed["envelope"]) envelope.push_back(static_cast<char>(byte.get<int>()));
  EXPECT_EQ(sealed["sizeBytes"], envelope.size());
  EXPECT_EQ(sealed["contentHash"], sha256_hex(envelope));
  Json parsed = Json::parse(envelope);
  EXPECT_EQ(parsed.dump(), envelope) << "compact, keys in order";
  EXPECT_EQ(keys_of(parsed), (std::vector<std::string>{"encrypted", "params", "schemaVersion"}));
  EXPECT_EQ(keys_of(parsed["encrypted"]), (std::vector<std::string>{"ciphertext", "nonce"}));
  EXPECT_EQ(parsed["params"], kFastParams);
  EXPECT_EQ(parsed["schemaVersion"], 2);
  Json opened = parsed_ok(
      invoke(t.app, "sync_crypto_decrypt",
             {{"request", {{"passphrase", "pw"}, {"encrypted", parsed["encrypted"]}, {"params", parsed["params"]}}}}));
  EXPECT_EQ(opened["plaintext"], R"({"base64":"AAEC+vv/eA==","again":"AAEC+vv/eA==","é":"ü"})");
  EXPECT_EQ(opened["plaintextSha256"], sealed["plaintextSha256"]);
}

TEST(SyncCryptoCommands, MalformedRequestsGetTheArgumentSentence) {
  TestApp t;
  const std::string enc = "invalid args `request` for command `sync_crypto_encrypt`: ";
  const std::string dec = "invalid args `request` for command `sync_crypto_decrypt`: ";
  const std::string mac = "invalid args `request` for command `sync_crypto_path_hmac`: ";
  const std::string seal = "invalid args `request` for command `sync_crypto_seal_snapshot`: ";
  auto with = [](Json params, const char* key, Json value) {
    params[key] = std::move(value);
    return params;
  };
  struct Case {
    const char* command;
    Json args;
    std::string sentence;
  };
  const Case cases[] = {
      {"sync_crypto_encrypt", Json::object(),
       "invalid args `request` for command `sync_crypto_encrypt`: command sync_crypto_encrypt missing required key "
       "request"},
      {"sync_crypto_encrypt",
       {{"request", "text"}},
       enc + "invalid type: string \"text\", expected struct SyncEncryptRequest"},
      {"sync_crypto_encrypt", {{"request", {{"plaintext", "x"}}}}, enc + "missing field `passphrase`"},
      {"sync_crypto_encrypt",
       {{"request", {{"passphrase", 5}, {"plaintext", "x"}}}},
       enc + "invalid type: integer `5`, expected a string"},
      {"sync_crypto_encrypt", {{"request", {{"passphrase", "pw"}}}}, enc + "missing field `plaintext`"},
      {"sync_crypto_encrypt",
       {{"request", {{"passphrase", "pw"}, {"plaintext", "x"}, {"params", "p"}}}},
       enc + "invalid type: string \"p\", expected struct SyncKdfParams"},
      {"sync_crypto_encrypt",
       {{"request", {{"passphrase", "pw"}, {"plaintext", "x"}, {"params", with(kFastParams, "memKib", -1)}}}},
       enc + "invalid type: integer `-1`, expected u32"},
      {"sync_crypto_encrypt",
       {{"request",
         {{"passphrase", "pw"}, {"plaintext", "x"}, {"params", with(kFastParams, "iterations", 4294967296)}}}},
       enc + "invalid type: integer `4294967296`, expected u32"},
      {"sync_crypto_encrypt",
       {{"request", {{"passphrase", "pw"}, {"plaintext", "x"}, {"params", with(kFastParams, "parallelism", 1.5)}}}},
       enc + "invalid type: floating point `1.5`, expected u32"},
      {"sync_crypto_encrypt",
       {{"request", {{"passphrase", "pw"}, {"plaintext", "x"}, {"params", {{"salt", "AAAAAAAAAAA="}}}}}},
       enc + "missing field `memKib`"},
      {"sync_crypto_decrypt",
       {{"request", {{"passphrase", "pw"}, {"params", kFastParams}}}},
       dec + "missing field `encrypted`"},
      {"sync_crypto_decrypt",
       {{"request", {{"passphrase", "pw"}, {"encrypted", {{"ciphertext", "AAAA"}}}, {"params", kFastParams}}}},
       dec + "missing field `nonce`"},
      {"sync_crypto_decrypt",
       {{"request", {{"passphrase", "pw"}, {"encrypted", {{"ciphertext", "AAAA"}, {"nonce", "AAAA"}}}}}},
       dec + "missing field `params`"},
      {"sync_crypto_decrypt",
       {{"request",
         {{"passphrase", "pw"}, {"encrypted", {{"ciphertext", "AAAA"}, {"nonce", "AAAA"}}}, {"params", nullptr}}}},
       dec + "invalid type: null, expected struct SyncKdfParams"},
      {"sync_crypto_path_hmac",
       {{"request", {{"passphrase", "pw"}, {"params", kFastParams}}}},
       mac + "missing field `path`"},
      {"sync_crypto_seal_snapshot",
       {{"request", {{"passphrase", "pw"}, {"params", kFastParams}}}},
       seal + "missing field `pieces`"},
      {"sync_crypto_seal_snapshot",
       {{"request", {{"passphrase", "pw"}, {"pieces", Json::array()}}}},
       seal + "missing field `params`"},
      {"sync_crypto_seal_snapshot",
       {{"request", {{"passphrase", "pw"}, {"params", kFastParams}, {"pieces", "text"}}}},
       seal + "invalid type: string \"text\", expected a sequence"},
      {"sync_crypto_seal_snapshot",
       {{"request", {{"passphrase", "pw"}, {"params", kFastParams}, {"pieces", {"a", 5}}}}},
       seal + "invalid type: integer `5`, expected a string or bytes"},
      {"sync_crypto_seal_snapshot",
       {{"request", {{"passphrase", "pw"}, {"params", kFastParams}, {"pieces", {"a", {1, 256}}}}}},
       seal + "invalid type: integer `256`, expected u8"},
      {"sync_crypto_path_hmac",
       {{"request", {{"passphrase", "pw"}, {"params", kFastParams}, {"path", Json::array()}}}},
       mac + "invalid type: sequence, expected a string"},
  };
  for (const auto& c : cases) {
    auto reply = invoke(t.app, c.command, c.args);
    ASSERT_TRUE(reply) << c.sentence;
    EXPECT_FALSE(reply->ok) << c.sentence;
    EXPECT_EQ(reply->body, c.sentence);
  }
}

// The checks used to accept 1 GiB over 131,072 lanes (26 s per pass) and 64
// passes, all run inline on the window's main thread.
TEST(SyncCryptoCommands, HostileKdfParamsAreRefusedBeforeAnyDerivation) {
  auto home = testing::make_private_home("sync-kdf");
  testing::HeadlessProcess headless(home);
  const std::string invalid(kInvalidSyncKdfParams);
  const std::pair<Json, std::string> cases[] = {
      {{{"salt", "c3luYy10ZXN0LXNhbHQ="}, {"memKib", 1'048'576}, {"iterations", 64}, {"parallelism", 131'072}},
       invalid + std::string(kParallelismTooLarge)},
      {{{"salt", "c3luYy10ZXN0LXNhbHQ="}, {"memKib", 1'048'576}, {"iterations", 64}, {"parallelism", 1}},
       invalid + std::string(kTotalWorkTooLarge)},
      {{{"salt", "c3luYy10ZXN0LXNhbHQ="}, {"memKib", 262'144}, {"iterations", 3}, {"parallelism", 1}},
       invalid + std::string(kTotalWorkTooLarge)},
  };
  for (const auto& [params, sentence] : cases) {
    SCOPED_TRACE(params.dump());
    Json refused = {{"ok", false}, {"error", sentence}};
    EXPECT_EQ(headless.call("sync_crypto_encrypt",
                            {{"request", {{"passphrase", "pw"}, {"plaintext", "x"}, {"params", params}}}}),
              refused);
    EXPECT_EQ(
        headless.call(
            "sync_crypto_decrypt",
            {{"request",
              {{"passphrase", "pw"}, {"encrypted", {{"ciphertext", "AAAA"}, {"nonce", "AAAA"}}}, {"params", params}}}}),
        refused);
    EXPECT_EQ(headless.call("sync_crypto_path_hmac",
                            {{"request", {{"passphrase", "pw"}, {"params", params}, {"path", "p"}}}}),
              refused);
  }
  EXPECT_EQ(headless.finish(), 0);
  std::filesystem::remove_all(home.root);
}

TEST(SyncCryptoCommands, PassphraseInTheArgumentsIsWipedOnceRead) {
  TestApp t;
  const std::string passphrase = "hunter2 is my passphrase";
  for (bool succeeds : {true, false}) {
    Json request = {{"passphrase", passphrase}, {"params", kFastParams}};
    if (succeeds) request["path"] = "workspace/snapshot-v1";  // else refused for the missing path
    CommandCall call{t.app, "sync_crypto_path_hmac", {{"request", request}}};
    auto result = sync_crypto_path_hmac(call);
    EXPECT_EQ(result.ok(), succeeds);
    EXPECT_EQ(call.args["request"]["passphrase"], std::string(passphrase.size(), '\0'));
  }
}

}  // namespace
}  // namespace tavorin::lib
