/*
 * Exercises the sync encryption commands as a caller meets them: JSON arguments go in, and the
 * reply's ok flag and body are compared with exact keys, values or error sentences. Round trips
 * chain commands, so what encrypting or sealing answers is handed on, with the same passphrase and
 * parameters, to decrypting or opening. Each test that uses invoke builds its own TestApp, so no
 * application state passes from one test to another. The cost limits are tried through a separate
 * headless process instead, and the wiping test calls the command function directly because it
 * must look at the arguments afterwards.
 */
#include "lib/sync_crypto/sync_crypto_commands.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>

#include "lib/dispatcher.h"
#include "lib/sync_crypto/sync_crypto.h"
#include "testing/cpp/headless_process.h"
#include "testing/cpp/test_app.h"

namespace tavorin::lib {
namespace {

using testing::invoke;
using testing::TestApp;

// One pass over 64 KiB in one lane, against 65536 KiB and three passes for the defaults, so tests
// can derive many keys cheaply. The salt decodes to 14 bytes; it must stay at 8 or more, or
// derivation refuses it.
const Json kFastParams = {{"salt", "c3luYy10ZXN0LXNhbHQ="}, {"memKib", 64}, {"iterations", 1}, {"parallelism", 1}};

// Keys come out in the object's own iteration order, so comparing the result with a vector checks
// the order of the fields as well as their presence.
std::vector<std::string> keys_of(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, _] : object.items()) keys.push_back(key);
  return keys;
}

// Uses EXPECT, not ASSERT, because a fatal assertion can only return from a void function. On a
// failed reply the body is an error sentence rather than JSON, so it is shown in the message and
// null is returned instead of being parsed.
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
                                            "sync_crypto_open_snapshot", "sync_crypto_path_hmac"};
  // Counts the commands met in the table. Without it, a command that was renamed or dropped would
  // simply not be checked and the test would still pass.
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
  // Five task commands and the inline one make 6. A lower count means a name is no longer
  // registered, a higher one that a name is registered twice.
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
  // A 16-byte salt takes 24 base64 characters: 15 bytes fill 20 of them, and the last byte becomes
  // two more characters and the padding "==".
  EXPECT_EQ(salt.size(), 24u);
  EXPECT_EQ(salt.substr(22), "==");
  // Two calls must not share a salt, since the same passphrase with the same salt and costs would
  // derive the same key.
  EXPECT_NE(first["salt"], second["salt"]);
}

TEST(SyncCryptoCommands, EncryptedPayloadDecryptsThroughTheCommands) {
  TestApp t;
  // The check mark takes three bytes in UTF-8, so the text is 22 bytes long and a fault in
  // handling non-ASCII text would show in the hash or the round trip.
  const std::string plaintext = "{\"notes\":[\"\xE2\x9C\x93 done\"]}";
  Json sealed = parsed_ok(
      invoke(t.app, "sync_crypto_encrypt",
             {{"request", {{"passphrase", " correct horse "}, {"plaintext", plaintext}, {"params", kFastParams}}}}));
  EXPECT_EQ(keys_of(sealed), (std::vector<std::string>{"encrypted", "params", "plaintextSha256", "ciphertextBytes"}));
  EXPECT_EQ(keys_of(sealed["encrypted"]), (std::vector<std::string>{"ciphertext", "nonce"}));
  // The parameters come back with the result because decryption needs exactly these to derive the
  // key again; the caller has to keep them beside the encrypted blob.
  EXPECT_EQ(sealed["params"], kFastParams);
  EXPECT_EQ(sealed["plaintextSha256"], sha256_hex(plaintext));
  // The count is the length of the base64 text, not of the raw bytes. Here 22 bytes of plaintext
  // and a 16-byte tag make 38, which encode to 52 characters.
  EXPECT_EQ(sealed["ciphertextBytes"], sealed["encrypted"]["ciphertext"].get<std::string>().size());

  // The passphrase was given with a space on either side when encrypting and without them here. It
  // opens only because both forms are trimmed to the same text before derivation.
  Json opened = parsed_ok(
      invoke(t.app, "sync_crypto_decrypt",
             {{"request",
               {{"passphrase", "correct horse"}, {"encrypted", sealed["encrypted"]}, {"params", sealed["params"]}}}}));
  EXPECT_EQ(keys_of(opened), (std::vector<std::string>{"plaintext", "plaintextSha256"}));
  EXPECT_EQ(opened["plaintext"], plaintext);
  EXPECT_EQ(opened["plaintextSha256"], sealed["plaintextSha256"]);

  // One extra character derives another key, so the tag does not verify. The reply is a fixed
  // sentence that says nothing about which input was at fault.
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
  // The body is itself a JSON document, so the digest stands in quotes. A caller that parses the
  // body gets a plain string, not an object.
  EXPECT_EQ(reply->body, "\"026a04ce0d6b8d6adbf415588b73497c1a36f06fe684b8b6b3abc429f95a6f87\"");
}

// An explicit null for the parameters counts the same as leaving them out when encrypting.
// Decryption refuses null, as there the parameters have to be the ones used before.
TEST(SyncCryptoCommands, EncryptWithNullParamsUsesFreshDefaults) {
  TestApp t;
  Json sealed = parsed_ok(invoke(t.app, "sync_crypto_encrypt",
                                 {{"request", {{"passphrase", "pw"}, {"plaintext", ""}, {"params", nullptr}}}}));
  EXPECT_EQ(sealed["params"]["memKib"], 65536);
  // Empty plaintext still yields the 16-byte tag, and 16 bytes encode to 24 base64 characters.
  EXPECT_EQ(sealed["ciphertextBytes"], 24);
}

// The envelope of joined pieces opens, with the same command as any other, to
// the texts as they were and the bytes (either form) as their base64.
TEST(SyncCryptoCommands, SealSnapshotJoinsItsPiecesIntoOneEnvelope) {
  TestApp t;
  const std::vector<uint8_t> bytes = {0, 1, 2, 250, 251, 255, 'x'};
  // Bytes are given once as a binary value and once as an array of numbers, and both must encode
  // alike. Each such piece is encoded on its own, with its own padding: 0, 1, 2 give "AAEC", 250,
  // 251, 255 give "+vv/" and 'x' gives "eA==". The empty binary value and the empty text at the
  // end add nothing. The quotes around the base64 belong to the neighbouring text pieces.
  Json pieces = Json::array(
      {R"({"base64":")", Json::binary(bytes), R"(","again":")", Json(bytes), R"(","é":"ü"})", Json::binary({}), ""});
  Json sealed = parsed_ok(invoke(t.app, "sync_crypto_seal_snapshot",
                                 {{"request", {{"passphrase", "pw"}, {"params", kFastParams}, {"pieces", pieces}}}}));
  EXPECT_EQ(keys_of(sealed), (std::vector<std::string>{"contentHash", "sizeBytes", "plaintextSha256", "envelope"}));
  std::string envelope;
  // In the JSON reply the envelope is a list of byte values, so the test puts the text back
  // together one byte at a time before it hashes or parses it.
  for (const auto& byte : sealed["envelope"]) envelope.push_back(static_cast<char>(byte.get<int>()));
  EXPECT_EQ(sealed["sizeBytes"], envelope.size());
  // The content hash covers the finished envelope, as stored or sent, while plaintextSha256 covers
  // the joined text inside it. The first can be checked without the passphrase, the second only
  // after decrypting.
  EXPECT_EQ(sealed["contentHash"], sha256_hex(envelope));
  Json parsed = Json::parse(envelope);
  // Parsing and dumping again must give the same bytes, which rules out stray white space between
  // the tokens.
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

// The path digest and the sealed metadata asked of the same call are what the
// separate commands answer, under one derivation; a call without them answers neither.
TEST(SyncCryptoCommands, SealSnapshotAlsoAnswersThePathDigestAndTheMetadata) {
  TestApp t;
  Json sealed = parsed_ok(invoke(t.app, "sync_crypto_seal_snapshot",
                                 {{"request",
                                   {{"passphrase", " pw "},
                                    {"params", kFastParams},
                                    {"pieces", Json::array({"{}"})},
                                    {"path", "workspace/snapshot-v1"},
                                    {"metadata", R"({"schemaVersion":2})"}}}}));
  // The digest holds no random part, so the same trimmed passphrase, parameters and path must give
  // the same answer from both commands.
  Json digest = parsed_ok(
      invoke(t.app, "sync_crypto_path_hmac",
             {{"request", {{"passphrase", "pw"}, {"params", kFastParams}, {"path", "workspace/snapshot-v1"}}}}));
  EXPECT_EQ(sealed["pathHmac"], digest);
  ASSERT_TRUE(sealed["metadata"].is_object());
  // The metadata blob carries only ciphertext and nonce, so the parameters of the seal call have
  // to be supplied again to open it.
  Json meta = parsed_ok(
      invoke(t.app, "sync_crypto_decrypt",
             {{"request", {{"passphrase", "pw"}, {"encrypted", sealed["metadata"]}, {"params", kFastParams}}}}));
  EXPECT_EQ(meta["plaintext"], R"({"schemaVersion":2})");
  std::string text;
  for (const auto& byte : sealed["envelope"]) text.push_back(static_cast<char>(byte.get<int>()));
  // The envelope and the metadata are encrypted under one derived key. In AES-GCM a nonce used
  // twice with the same key exposes relations between the plaintexts and breaks authentication, so
  // the two must differ.
  EXPECT_NE(Json::parse(text)["encrypted"]["nonce"], sealed["metadata"]["nonce"]) << "a fresh nonce for each seal";

  // An empty list of pieces is accepted and seals an empty text. The optional answers are then
  // absent from the reply, not present as null.
  Json plain =
      parsed_ok(invoke(t.app, "sync_crypto_seal_snapshot",
                       {{"request", {{"passphrase", "pw"}, {"params", kFastParams}, {"pieces", Json::array()}}}}));
  EXPECT_FALSE(plain.contains("pathHmac"));
  EXPECT_FALSE(plain.contains("metadata"));
}

// An envelope sealed from `pieces` with the fast parameters, and its hash.
std::pair<std::vector<uint8_t>, std::string> sealed_envelope(App& app, Json pieces) {
  Json sealed =
      parsed_ok(invoke(app, "sync_crypto_seal_snapshot",
                       {{"request", {{"passphrase", "pw"}, {"params", kFastParams}, {"pieces", std::move(pieces)}}}}));
  std::vector<uint8_t> envelope;
  for (const auto& byte : sealed["envelope"]) envelope.push_back(static_cast<uint8_t>(byte.get<int>()));
  return {envelope, sealed["contentHash"].get<std::string>()};
}

// The envelope travels as an argument of its own beside the request, in binary form. The default
// passphrase is the one sealed_envelope uses, so a case names another only when it wants a
// refusal.
std::optional<CommandReply> open_snapshot(App& app, const std::vector<uint8_t>& envelope, const std::string& hash,
                                          const std::string& passphrase = "pw") {
  return invoke(
      app, "sync_crypto_open_snapshot",
      {{"request", {{"passphrase", passphrase}, {"contentHash", hash}}}, {"envelope", Json::binary(envelope)}});
}

std::vector<uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// A snapshot sealed in pieces opens to its rows, a table's rows split into runs
// the page parses one at a time, and its files as bytes.
TEST(SyncCryptoCommands, OpenSnapshotAnswersRowsInPiecesAndFilesAsBytes) {
  TestApp t;
  const std::vector<uint8_t> file = {0, 1, 2, 250, 255, 'x'};
  std::string notes;
  // Each row takes between 228 and 231 bytes, so 3000 of them with their commas come to about
  // 695,000 bytes. That is well over 256 KiB, and the table has to be split. Fewer or shorter rows
  // could fit into one piece and leave the split untested.
  const int kNotes = 3000;
  for (int i = 0; i < kNotes; ++i)
    notes += (i ? "," : "") + Json{{"id", "note-" + std::to_string(i)}, {"content", std::string(200, 'n')}}.dump();
  // The file's bytes are a piece of their own between two text pieces. The tables include an empty
  // list and an object where a list is expected, to show what opening does with each.
  Json pieces = Json::array(
      {R"({"schemaVersion":2,"exportedAt":"2030-01-01T00:00:00.000Z","tables":{"notes":[)" + notes +
           R"(],"projects":[{"id":"p","name":"é"}],"tags":[],"other":{}},"documentBlobs":[{"documentId":"d","name":"a.pdf","base64":")",
       Json::binary(file), R"("}],"recordingBlobs":[{"sessionId":"s","projectId":"p","base64":""}]})"});
  auto [envelope, hash] = sealed_envelope(t.app, pieces);
  for (char& c : hash) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));  // any case
  Json opened = parsed_ok(open_snapshot(t.app, envelope, hash));
  EXPECT_EQ(keys_of(opened), (std::vector<std::string>{"plaintextSha256", "schemaVersion", "exportedAt", "tables",
                                                       "documentBlobs", "recordingBlobs"}));
  EXPECT_EQ(opened["schemaVersion"], 2);
  EXPECT_EQ(opened["exportedAt"], "2030-01-01T00:00:00.000Z");
  std::map<std::string, std::vector<Json>> rows;
  size_t note_pieces = 0;
  for (const auto& piece : opened["tables"]) {
    // Each piece holds a JSON array as text, complete in itself. The 300 bytes of allowance are
    // more than the longest row, so a piece may pass 256 KiB by one row but not by two.
    EXPECT_LE(piece["rows"].get<std::string>().size(), 256u * 1024 + 300);
    if (piece["table"] == "notes") ++note_pieces;
    for (auto& row : Json::parse(piece["rows"].get<std::string>()))
      rows[piece["table"].get<std::string>()].push_back(row);
  }
  EXPECT_GT(note_pieces, 1u);
  ASSERT_EQ(rows["notes"].size(), static_cast<size_t>(kNotes));
  // Rows must keep their order within a piece and from one piece to the next; collecting them in
  // reply order has to give the ids 0 to 2999.
  for (int i = 0; i < kNotes; ++i) EXPECT_EQ(rows["notes"][i]["id"], "note-" + std::to_string(i));
  EXPECT_EQ(rows["projects"], (std::vector<Json>{{{"id", "p"}, {"name", "é"}}}));
  EXPECT_EQ(rows.count("tags"), 0u) << "an empty table needs no piece";
  EXPECT_EQ(rows.count("other"), 0u) << "only lists of rows";
  // Opening replaces the base64 field by a list of byte values under another name, in the same
  // position; 'x' comes back as 120.
  EXPECT_EQ(opened["documentBlobs"], Json::parse(R"([{"documentId":"d","name":"a.pdf","bytes":[0,1,2,250,255,120]}])"));
  EXPECT_EQ(opened["recordingBlobs"], Json::parse(R"([{"sessionId":"s","projectId":"p","bytes":[]}])"));
}

// The fetched bytes are checked against the manifest's hash, then the envelope's
// format, before any key is derived: hostile parameters and a wrong passphrase
// are never reached.
TEST(SyncCryptoCommands, OpenSnapshotRefusesWhatItCannotTrust) {
  TestApp t;
  // Left open at the end so that each case can add its own schema version. The costs are beyond
  // the limit on total work, so if a case is answered with any other sentence, that check came
  // before the one on the parameters.
  const std::string hostile =
      R"({"encrypted":{"ciphertext":"AAAA","nonce":"AAAA"},"params":{"salt":"c3luYy10ZXN0LXNhbHQ=","memKib":1048576,"iterations":64,"parallelism":1},)";
  const std::string wrong_hash(64, '0');
  // These four are correctly encrypted and hashed, so the outer checks pass. Only the first has
  // good contents; the faults of the others lie in the plaintext and show after decryption: an
  // older schema version, JSON cut short, and a file that is not base64.
  auto [good, good_hash] = sealed_envelope(t.app, Json::array({R"({"schemaVersion":2,"tables":{}})"}));
  auto [old, old_hash] = sealed_envelope(t.app, Json::array({R"({"schemaVersion":1,"tables":{}})"}));
  auto [broken, broken_hash] = sealed_envelope(t.app, Json::array({R"({"schemaVersion":2,"tables":)"}));
  auto [damaged, damaged_hash] = sealed_envelope(
      t.app, Json::array({R"({"schemaVersion":2,"documentBlobs":[{"documentId":"d","base64":"%%"}]})"}));
  // Pairs a text with its true hash, so that the checksum passes and the case reaches the check
  // after it.
  auto hashed = [](const std::string& text) { return std::pair{bytes_of(text), sha256_hex(text)}; };
  struct Case {
    std::vector<uint8_t> envelope;
    std::string hash;
    std::string passphrase;
    std::string sentence;
  };
  const std::string missing(kSnapshotMissingEncryption);
  const std::string unsupported(kSnapshotUnsupportedSchema);
  // Several cases hold two faults, and the expected sentence shows which check comes first. A
  // wrong hash wins over a wrong passphrase, and an unsupported version over both excessive costs
  // and a wrong passphrase. The version must be the number 2, not the text "2".
  std::vector<Case> cases = {
      {bytes_of(hostile + R"("schemaVersion":2})"), wrong_hash, "pw", std::string(kSnapshotChecksumMismatch)},
      {good, wrong_hash, "wrong", std::string(kSnapshotChecksumMismatch)},
      {hashed("not json").first, hashed("not json").second, "pw", missing},
      {hashed(R"({"encrypted":{},"params":{"salt":"x"},"schemaVersion":2})").first,
       hashed(R"({"encrypted":{},"params":{"salt":"x"},"schemaVersion":2})").second, "pw", missing},
      {hashed(hostile + R"("schemaVersion":3})").first, hashed(hostile + R"("schemaVersion":3})").second, "wrong",
       unsupported},
      {hashed(hostile + R"("schemaVersion":"2"})").first, hashed(hostile + R"("schemaVersion":"2"})").second, "pw",
       unsupported},
      {hashed(hostile + R"("schemaVersion":2})").first, hashed(hostile + R"("schemaVersion":2})").second, "pw",
       std::string(kInvalidSyncKdfParams) + std::string(kTotalWorkTooLarge)},
      {good, good_hash, "wrong", std::string(kCouldNotDecryptSyncData)},
      {good, good_hash, " ", std::string(kSyncPassphraseRequired)},
      {old, old_hash, "pw", unsupported},
      {damaged, damaged_hash, "pw", std::string(kSnapshotFileDamaged)},
  };
  for (const auto& c : cases) {
    auto reply = open_snapshot(t.app, c.envelope, c.hash, c.passphrase);
    ASSERT_TRUE(reply) << c.sentence;
    EXPECT_FALSE(reply->ok) << c.sentence;
    EXPECT_EQ(reply->body, c.sentence);
  }
  auto unreadable = open_snapshot(t.app, broken, broken_hash);
  ASSERT_TRUE(unreadable);
  // Only the start of the sentence is compared, because what follows it depends on the parse
  // error.
  EXPECT_EQ(unreadable->body.rfind(kSnapshotUnreadable, 0), 0u) << unreadable->body;
  // The same envelope that was refused with a wrong hash or passphrase opens with the right ones.
  // No export time was sealed, so the field is answered as null.
  auto opened = parsed_ok(open_snapshot(t.app, good, good_hash));
  EXPECT_EQ(opened["tables"], Json::array());
  EXPECT_EQ(opened["exportedAt"], nullptr);
}

TEST(SyncCryptoCommands, MalformedRequestsGetTheArgumentSentence) {
  TestApp t;
  const std::string enc = "invalid args `request` for command `sync_crypto_encrypt`: ";
  const std::string dec = "invalid args `request` for command `sync_crypto_decrypt`: ";
  const std::string mac = "invalid args `request` for command `sync_crypto_path_hmac`: ";
  const std::string seal = "invalid args `request` for command `sync_crypto_seal_snapshot`: ";
  // Takes the parameters by value, so each case changes one key of a copy and the shared constant
  // stays as it is.
  auto with = [](Json params, const char* key, Json value) {
    params[key] = std::move(value);
    return params;
  };
  struct Case {
    const char* command;
    Json args;
    std::string sentence;
  };
  // Each case departs from a valid request in one place, and the sentence names the field or the
  // type found there. The numbers sit just outside their types: 4294967296 is one more than a u32
  // holds, and 256 one more than a u8. Parameters are optional for encrypting alone; decrypting
  // and sealing report them when absent.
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
  // The first case has 8 KiB for each of its 131,072 lanes, enough for Argon2 itself, so it is the
  // limit on lanes that refuses it. The third shows the limit on the product: 262,144 KiB times 3
  // passes is 786,432, too much although neither number is too large alone.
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
    // The nonce decodes to 3 bytes, which is also invalid, yet the answer must be the sentence
    // about the parameters.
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
  // Both outcomes are tried, since an early return on a faulty request could otherwise leave the
  // passphrase in memory.
  for (bool succeeds : {true, false}) {
    Json request = {{"passphrase", passphrase}, {"params", kFastParams}};
    if (succeeds) request["path"] = "workspace/snapshot-v1";  // else refused for the missing path
    CommandCall call{t.app, "sync_crypto_path_hmac", {{"request", request}}};
    auto result = sync_crypto_path_hmac(call);
    EXPECT_EQ(result.ok(), succeeds);
    // The text is overwritten with zero bytes in the arguments themselves and keeps its length, so
    // the comparison needs a string of that many NULs, not an empty one.
    EXPECT_EQ(call.args["request"]["passphrase"], std::string(passphrase.size(), '\0'));
  }
}

}  // namespace
}  // namespace tavorin::lib
