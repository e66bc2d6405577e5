/*
 * Checks the three secret commands, and the keyring calls beneath them, by writing along one path
 * and reading back along another. The commands run through the in-process dispatcher or a headless
 * process, while secret-tool plays the part of another program of the same user. Tests that touch
 * a real store skip themselves unless a private session is present; the key table needs no store,
 * and the unreachable-store test points its process at a dead bus. Steps inside a test build on
 * the entries left by earlier steps, so their order matters, and the entries are removed again at
 * the end.
 */
#include "auth/keyring_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "auth/keyring.h"
#include "common/child_process.h"
#include "testing/cpp/headless_process.h"
#include "testing/cpp/test_app.h"

namespace tavorin::auth {
namespace {

// Only the private keyring of scripts/with-keyring.sh: these tests write and
// delete entries and must never reach a developer's own keyring.
bool private_keyring_available() {
  // An unset variable gives null and a variable set to nothing gives an empty text; both count as
  // missing. An ordinary desktop session has a bus address too, so the second variable is what
  // tells the private session apart.
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const char* home = std::getenv("TAVORIN_KEYRING_HOME");
  return bus && *bus && home && *home;
}

// A macro because GTEST_SKIP returns from the function it stands in: inside a helper it would
// leave just the helper and the test would go on. It has to come before the first statement that
// writes an entry.
#define REQUIRE_PRIVATE_KEYRING()   \
  if (!private_keyring_available()) \
  GTEST_SKIP() << "no private Secret Service session; run under scripts/with-keyring.sh"

// An unknown command yields no reply at all; it is turned into a failed one, so that a table row
// reports a readable mismatch instead of dereferencing nothing.
lib::CommandReply call(testing::TestApp& app, const std::string& command, Json args) {
  auto reply = testing::invoke(app.app, command, std::move(args));
  return reply ? *reply : lib::CommandReply{false, "Command " + command + " not found"};
}

// What another process of the same user reads under the key.
std::optional<std::string> secret_tool_lookup(const std::string& key) {
  // An entry with an empty value gives "", while a missing entry makes secret-tool exit non-zero
  // and gives nullopt. A tool that did not start gives nullopt as well, so an expected nullopt
  // means most after an earlier lookup has succeeded.
  auto out = run_child({"secret-tool", "lookup", "service", kKeyringService, "username", key});
  if (!out.started || out.exit_status != 0) return std::nullopt;
  return out.stdout_text;
}

TEST(AssistantSecretKey, Table) {
  // One "_" stands for a whole character, not a byte: the two bytes of U+00E9 and the four of the
  // emoji each become a single "_". Trimming knows Unicode blanks, so an id of spaces around
  // U+2003 is blank and gives "" without the prefix.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"provider-key:openai", "tavorin.assistant.provider-key_openai"},
      {"  search-key:tavily \n", "tavorin.assistant.search-key_tavily"},
      {"a.b/c d", "tavorin.assistant.a_b_c_d"},
      {"\xC3\xA9", "tavorin.assistant._"},
      {"x\xF0\x9F\x98\x80y", "tavorin.assistant.x_y"},
      {" \xE2\x80\x83 ", ""},
      // An overlong space is no space: the id keeps it and names another key.
      {"\xC0\xA0key", "tavorin.assistant._key"},
      {"", ""},
  };
  for (const auto& [id, key] : cases) EXPECT_EQ(assistant_secret_key(id), key) << id;
}

TEST(KeyringCommands, StoreReadDeleteThroughTheDispatcher) {
  REQUIRE_PRIVATE_KEYRING();
  testing::TestApp app;
  struct Step {
    const char* command;
    Json args;
    bool ok;
    std::string body;
  };
  // The rows share one store and run in order: the first expects null, so no entry may be left
  // from before. A successful body is JSON text, hence the quotes in "\" k \"", while a failed one
  // is the bare sentence. The stored id " provider-key:openai " is trimmed but the value " k "
  // keeps its blanks. The last two rows show that U+00E9 and "_" name the same key, and that an
  // empty secret reads as "" and not as null.
  const std::vector<Step> steps = {
      {"secure_read_secret", {{"secretId", "provider-key:openai"}}, true, "null"},
      {"secure_delete_secret", {{"secretId", "provider-key:openai"}}, true, "null"},
      {"secure_store_secret", {{"secretId", " provider-key:openai "}, {"value", " k "}}, true, "null"},
      {"secure_read_secret", {{"secretId", "provider-key:openai"}}, true, R"(" k ")"},
      {"secure_store_secret", {{"secretId", "provider-key:openai"}, {"value", "second ü"}}, true, "null"},
      {"secure_read_secret", {{"secretId", "\tprovider-key:openai"}}, true, R"("second ü")"},
      {"secure_store_secret", {{"secretId", "   "}, {"value", "x"}}, false, kSecretIdRequired},
      {"secure_read_secret", {{"secretId", "   "}}, true, "null"},
      {"secure_delete_secret", {{"secretId", ""}}, true, "null"},
      {"secure_store_secret", {{"secretId", "\xC3\xA9"}, {"value", ""}}, true, "null"},
      {"secure_read_secret", {{"secretId", "_"}}, true, R"("")"},
  };
  for (const auto& s : steps) {
    auto reply = call(app, s.command, s.args);
    EXPECT_EQ(reply.ok, s.ok) << s.command << " " << s.args;
    EXPECT_EQ(reply.body, s.body) << s.command << " " << s.args;
  }
  // Seen from outside, the second store has replaced " k " under the derived key, and the empty
  // secret exists as an entry of its own.
  EXPECT_EQ(secret_tool_lookup("tavorin.assistant.provider-key_openai"), "second ü");
  EXPECT_EQ(secret_tool_lookup("tavorin.assistant._"), "");

  EXPECT_TRUE(call(app, "secure_delete_secret", {{"secretId", "provider-key:openai"}}).ok);
  EXPECT_EQ(call(app, "secure_read_secret", {{"secretId", "provider-key:openai"}}).body, "null");
  EXPECT_EQ(secret_tool_lookup("tavorin.assistant.provider-key_openai"), std::nullopt);
  // Removes the entry under "tavorin.assistant._", which the table stored with the same character
  // spelled as bytes. Left behind, it would outlive this test.
  EXPECT_TRUE(call(app, "secure_delete_secret", {{"secretId", "é"}}).ok);
}

TEST(KeyringCommands, EntryWrittenByAnotherProcessIsReadBack) {
  REQUIRE_PRIVATE_KEYRING();
  ChildOptions options;
  // secret-tool takes the secret from its standard input, so a shell supplies the pipe; printf
  // adds no newline that would become part of the value. The service name is spelled out here and
  // has to agree with kKeyringService, which secret_tool_lookup uses.
  auto stored = run_child({"sh", "-c",
                           "printf 'from outside' | secret-tool store --label=outside service "
                           "app.tavorin.desktop.auth username tavorin.assistant.outside"},
                          options);
  ASSERT_EQ(stored.exit_status, 0) << stored.stderr_text;
  testing::TestApp app;
  EXPECT_EQ(call(app, "secure_read_secret", {{"secretId", "outside"}}).body, R"("from outside")");
  EXPECT_TRUE(call(app, "secure_store_secret", {{"secretId", "outside"}, {"value", "replaced"}}).ok);
  EXPECT_EQ(secret_tool_lookup("tavorin.assistant.outside"), "replaced");
  // Takes the full key, not a secret id: the prefix is added by the commands, not by the keyring
  // calls.
  EXPECT_TRUE(keyring_delete("tavorin.assistant.outside"));
}

TEST(Keyring, NativeKeysAndAmbiguousEntries) {
  REQUIRE_PRIVATE_KEYRING();
  ASSERT_TRUE(keyring_set(kRefreshTokenKey, "refresh-token"));
  auto token = keyring_get(kRefreshTokenKey);
  ASSERT_TRUE(token) << token.error();
  EXPECT_EQ(*token, "refresh-token");
  // The front end cannot name the account's own keys: "." maps to "_".
  testing::TestApp app;
  // The id becomes "tavorin.assistant.___refresh_token", one "_" each for the two dots and the
  // slash. The read has to come while the refresh token is still stored, otherwise null would
  // prove nothing.
  EXPECT_EQ(call(app, "secure_read_secret", {{"secretId", "../refresh_token"}}).body, "null");
  ASSERT_TRUE(keyring_delete(kRefreshTokenKey));
  // Two layers: the call itself succeeds, and the value it holds is nullopt because the entry is
  // gone.
  EXPECT_EQ(*keyring_get(kRefreshTokenKey), std::nullopt);

  // A second item that matches the same service and key cannot be told apart.
  ASSERT_TRUE(keyring_set("tavorin.ambiguous", "one"));
  // The additional attribute "extra 1" makes this a separate item. With the same attributes as the
  // first, the store would replace "one" and leave nothing ambiguous.
  auto extra = run_child({"sh", "-c",
                          "printf two | secret-tool store --label=other service app.tavorin.desktop.auth "
                          "username tavorin.ambiguous extra 1"});
  ASSERT_EQ(extra.exit_status, 0) << extra.stderr_text;
  auto read = keyring_get("tavorin.ambiguous");
  ASSERT_FALSE(read);
  // rfind with position 0 tests for a prefix. What follows the bracket is left open, except that
  // the next line forbids the stored value in it.
  EXPECT_EQ(read.error().rfind(keyring_error("Entry is matched by 2 credentials: ["), 0), 0u) << read.error();
  EXPECT_EQ(read.error().find("one"), std::string::npos) << "a value leaked into the error";
  // clear removes the items that match the given attributes, so it takes both entries at once.
  run_child({"secret-tool", "clear", "service", kKeyringService, "username", "tavorin.ambiguous"});
}

// A value holding U+0000 used to be stored and acknowledged, and every later read
// failed with "Data is not UTF-8 encoded".
TEST(KeyringCommands, ASecretHoldingNulIsRefusedAtStoreTime) {
  REQUIRE_PRIVATE_KEYRING();
  auto home = testing::make_private_home("keyring-nul");
  testing::HeadlessProcess headless(home);
  // The explicit length 4 keeps the NUL and the "x"; built from the literal alone the value would
  // end at "sk" and be an ordinary secret. The read that follows shows that the refusal left no
  // entry behind.
  auto stored =
      headless.call("secure_store_secret", {{"secretId", "provider-key:nul"}, {"value", std::string("sk\0x", 4)}});
  EXPECT_EQ(stored, (Json{{"ok", false}, {"error", keyring_error(kContainsNul)}}));
  EXPECT_EQ(headless.call("secure_read_secret", {{"secretId", "provider-key:nul"}}),
            (Json{{"ok", true}, {"value", nullptr}}));
  // A lone lead byte is an unfinished UTF-8 sequence. It is handed to keyring_set directly, so
  // this refusal comes from the keyring call and not from a command.
  auto invalid = keyring_set("tavorin.invalid-text", "\xC3");
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error(), keyring_error(kNotUtf8));
  EXPECT_EQ(headless.finish(), 0);
  std::filesystem::remove_all(home.root);
}

// No Secret Service reachable: the sentence, and no file anywhere in the home.
TEST(KeyringCommands, UnreachableStoreAnswersTheKeyringSentence) {
  auto home = testing::make_private_home("keyring-no-bus");
  // The override gives the process a bus address where nothing listens, so this test needs no
  // private keyring and cannot reach a real one.
  testing::HeadlessProcess headless(home, {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}});
  const std::string access = keyring_error("Couldn't access platform secure storage: ");
  for (const auto& [command, args] : std::vector<std::pair<std::string, Json>>{
           {"secure_store_secret", {{"secretId", "provider-key:openai"}, {"value", "sk-secret"}}},
           {"secure_read_secret", {{"secretId", "provider-key:openai"}}},
           {"secure_delete_secret", {{"secretId", "provider-key:openai"}}}}) {
    auto reply = headless.call(command, args);
    // The default is true, so a reply without an "ok" field fails here instead of passing as an
    // error.
    ASSERT_EQ(reply.value("ok", true), false) << reply;
    std::string error = reply.value("error", "");
    EXPECT_EQ(error.rfind(access, 0), 0u) << error;
    EXPECT_EQ(error.find("sk-secret"), std::string::npos);
  }
  EXPECT_EQ(headless.finish(), 0);
  EXPECT_EQ(headless.stderr_text().find("sk-secret"), std::string::npos);
  // grep -l prints the names of matching files, so empty output means that no file in the home
  // holds the secret. It has to run before the home is removed.
  auto grep = run_child({"grep", "-r", "-l", "sk-secret", home.root.string()});
  EXPECT_EQ(grep.stdout_text, "") << "the secret was written in clear";
  std::filesystem::remove_all(home.root);
}

}  // namespace
}  // namespace tavorin::auth
