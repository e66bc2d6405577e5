/*
 * Exercises the sync requests at three levels: the path builder alone, the registration function
 * against a fake service, and the commands by name through an app. The account fixture supplies
 * the signed-in user, the credential store and a log of received requests. Tests queue an answer
 * for a path, make the call, then compare what was sent, answered and stored. Requests with no
 * queued answer get the fake service's own reply, which is how the refusals for absent objects
 * arise.
 */
#include "lib/sync/sync_commands.h"

#include <gtest/gtest.h>

#include "auth/keyring.h"
#include "auth/session_refresh.h"
#include "testing/cpp/account_fixture.h"
#include "testing/cpp/test_app.h"

namespace tavorin::lib {
namespace {

using testing::AccountFixture;
using testing::fakes::requests_to;

// The rows separate inputs that look alike: blank text yields no "?", while question marks alone
// yield one. The last row shows that inner spaces and percent signs pass through without any
// encoding.
TEST(SyncCommands, ManifestPathTable) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "velomar/sync/manifest"},
      {"   ", "velomar/sync/manifest"},
      {"?workspaceId=w1&since=0", "velomar/sync/manifest?workspaceId=w1&since=0"},
      {"workspaceId=w1", "velomar/sync/manifest?workspaceId=w1"},
      {"??a=1 ", "velomar/sync/manifest?a=1"},
      {"?", "velomar/sync/manifest?"},
      {" ??? ", "velomar/sync/manifest?"},
      {"a=%20b&c=d e", "velomar/sync/manifest?a=%20b&c=d e"},
  };
  for (const auto& [query, path] : cases) EXPECT_EQ(sync_manifest_path(query), path) << "[" << query << "]";
}

// Looks at the newest request only, since earlier ones to the same path stay in the log. The
// logged body is text and is parsed again, so comparisons ignore formatting. With nothing sent it
// answers null, which equals none of the bodies expected here.
Json last_body(AccountFixture& f, const std::string& path) {
  auto sent = requests_to(f.fake.requests(), path);
  if (sent.empty()) return nullptr;
  return Json::parse(sent.back()["body"].get<std::string>());
}

TEST(SyncCommands, RegistrationAddsTheFingerprintOnlyToAnObjectWithoutOne) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  f.sign_in({{"email", "ann@example.com"}});
  auto state = f.make_state();
  // Settles the session first, so a sign-in problem stops the test here and is not mistaken for a
  // registration failure.
  ASSERT_TRUE(auth::valid_session(*state).ok());
  const std::string path = "/v1/velomar/sync/register-device";

  auto named = register_sync_device(*state, {{"deviceName", "Tavorin desktop (Linux)"}});
  ASSERT_TRUE(named.ok()) << named.error().message();
  Json sent = last_body(f, path);
  // The expected fingerprint is read back from the credential store, which also proves that the
  // value sent is the one kept for this device.
  auto fingerprint = f.stored(auth::kDeviceFingerprintKey);
  ASSERT_TRUE(fingerprint.has_value());
  EXPECT_EQ(sent, (Json{{"deviceName", "Tavorin desktop (Linux)"}, {"deviceFingerprint", *fingerprint}}));
  EXPECT_TRUE(named->at("deviceId").is_string());
  EXPECT_EQ(f.stored(auth::kSyncDeviceIdKey), named->at("deviceId").get<std::string>());

  // The service answers 400 to these; what matters is what was sent.
  for (const Json& body :
       {Json{{"deviceName", "x"}, {"deviceFingerprint", nullptr}}, Json::array({1, 2}), Json("text")}) {
    (void)register_sync_device(*state, body);
    EXPECT_EQ(last_body(f, path), body) << dump_json(body);
  }
}

TEST(SyncCommands, OnlyATextDeviceIdIsKept) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  f.sign_in({{"email", "ann@example.com"}});
  auto state = f.make_state();
  ASSERT_TRUE(auth::valid_session(*state).ok());
  // The id is a number here. It must still reach the caller, since only storing it depends on its
  // type.
  const std::string numeric = R"({"deviceId":42,"workspace":{"id":"ws-1"}})";
  f.fake.next({{"path", "/v1/velomar/sync/register-device"}, {"body", numeric}});
  auto answer = register_sync_device(*state, {{"deviceName", "d"}});
  ASSERT_TRUE(answer.ok()) << answer.error().message();
  EXPECT_EQ(dump_json(*answer), numeric);
  // Fails if 42 were turned into text and stored.
  EXPECT_FALSE(f.stored(auth::kSyncDeviceIdKey).has_value());

  f.fake.next({{"path", "/v1/velomar/sync/register-device"}, {"body", R"({"deviceId":"dev-7","extra":[1]})"}});
  // The same call with a text id now fills the entry that the first answer left empty. The unknown
  // field "extra" comes through as well, so the answer is not cut down to known fields.
  answer = register_sync_device(*state, {{"deviceName", "d"}});
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(dump_json(*answer), R"({"deviceId":"dev-7","extra":[1]})");
  EXPECT_EQ(f.stored(auth::kSyncDeviceIdKey), "dev-7");
}

// The whole round through the command table: register, presign, PUT the bytes
// to the store, commit, and read the manifest; a commit refused 401 once is
// sent again after one renewal.
TEST(SyncCommands, CommandsCarryARoundTripAndRetryACommitOnce) {
  AccountFixture f;
  REQUIRE_ACCOUNT_PEERS(f);
  f.sign_in({{"email", "ann@example.com"}});
  testing::TestApp app;
  // The commands find the account through the app, so the state has to be handed over before the
  // first call.
  app.app.manage(f.make_state());
  // For calls that must succeed: a failure is recorded with the command's name and its reply, and
  // null is returned. Calls expected to fail use testing::invoke directly.
  auto call = [&](const char* name, Json args) {
    auto reply = testing::invoke(app.app, name, std::move(args));
    EXPECT_TRUE(reply && reply->ok) << name << ": " << (reply ? reply->body : "unknown");
    return reply && reply->ok ? Json::parse(reply->body) : Json(nullptr);
  };
  Json registered =
      call("sync_register_device", {{"body", {{"deviceName", "Tavorin desktop (Linux)"}, {"deviceOs", "Linux"}}}});
  const std::string workspace = registered["workspace"]["id"];
  const std::string device = registered["deviceId"];

  // An object uploaded by hand, as the page would: the store checks the hash.
  const std::string hash(64, 'a');
  Json presigned =
      call("sync_presign_upload", {{"body", {{"workspaceId", workspace}, {"contentHash", hash}, {"sizeBytes", 3}}}});
  EXPECT_EQ(presigned["method"], "PUT");
  EXPECT_TRUE(presigned["url"].get<std::string>().starts_with("http://127.0.0.1:"));

  Json commit = {{"workspaceId", workspace},
                 {"deviceId", device},
                 {"pathHmac", std::string(64, 'b')},
                 {"expectedHeadVersionId", nullptr},
                 {"op", "upsert"},
                 {"contentHash", hash},
                 {"encryptedMeta", "m"},
                 {"metaNonce", "n"}};
  // Presigning alone stores nothing, and no bytes were sent to the address, so the service refuses
  // to commit this hash. The HTTP status must show in the sentence.
  auto missing = testing::invoke(app.app, "sync_commit", {{"body", commit}});
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->ok);
  EXPECT_NE(missing->body.find("HTTP 422"), std::string::npos) << missing->body;

  // Clears the log so that the exact counts below cover this call alone.
  f.fake.clear_requests();
  f.fake.next({{"path", "/v1/velomar/sync/manifest"}, {"status", 401}});
  Json manifest = call("sync_manifest", {{"query", "?workspaceId=" + workspace + "&since=0&limit=200"}});
  EXPECT_EQ(manifest["entries"], Json::array());
  auto log = f.fake.requests();
  // The expected order is manifest with 401, refresh, manifest again. The last entry is therefore
  // the repeated request, and it must carry the full query, with the leading "?" present once.
  ASSERT_EQ(requests_to(log, "/v1/velomar/sync/manifest").size(), 2u);
  EXPECT_EQ(log.back()["target"], "/v1/velomar/sync/manifest?workspaceId=" + workspace + "&since=0&limit=200");
  EXPECT_EQ(requests_to(log, "/v1/auth/refresh").size(), 1u);

  f.fake.clear_requests();
  f.fake.next({{"path", "/v1/velomar/sync/commit"}, {"status", 401}});
  // Success has to be queued too, because the fake service would refuse this commit on its own, as
  // it did above. The first request takes the 401 and the second takes this answer.
  f.fake.next({{"path", "/v1/velomar/sync/commit"}, {"body", R"({"versionId":"ver-1","seq":1})"}});
  Json committed = call("sync_commit", {{"body", commit}});
  EXPECT_EQ(committed["versionId"], "ver-1");
  log = f.fake.requests();
  auto commits = requests_to(log, "/v1/velomar/sync/commit");
  ASSERT_EQ(commits.size(), 2u);
  // The repeat must carry the same body as the refused attempt; a body used up or altered by the
  // first send would show here.
  EXPECT_EQ(commits[0]["body"], commits[1]["body"]);
  EXPECT_EQ(requests_to(log, "/v1/auth/refresh").size(), 1u);

  // Both the first attempt and its repeat are refused this time. The command must then give up and
  // answer with the refusal, not renew again.
  f.fake.next({{"path", "/v1/velomar/sync/commit"}, {"status", 401}, {"times", 2}});
  auto twice = testing::invoke(app.app, "sync_commit", {{"body", commit}});
  EXPECT_FALSE(twice->ok);
  EXPECT_EQ(twice->body, "Access token expired.");

  // Nothing was stored under the hash, and the service's refusal is the answer.
  auto download =
      testing::invoke(app.app, "sync_presign_download",
                      {{"body", {{"workspaceId", workspace}, {"deviceId", device}, {"contentHash", hash}}}});
  EXPECT_FALSE(download->ok);
  EXPECT_NE(download->body.find("No such object."), std::string::npos) << download->body;
}

TEST(SyncCommands, ArgumentsAreRequired) {
  // No account state is given to this app, so an "invalid args" reply also proves that arguments
  // are checked before the account is looked up.
  testing::TestApp app;
  for (const auto& [name, args] : std::vector<std::pair<const char*, Json>>{{"sync_manifest", Json::object()},
                                                                            {"sync_manifest", {{"query", 3}}},
                                                                            {"sync_commit", Json::object()},
                                                                            {"sync_register_device", Json::object()},
                                                                            {"sync_presign_upload", Json::object()}}) {
    auto reply = testing::invoke(app.app, name, args);
    ASSERT_TRUE(reply) << name;
    EXPECT_FALSE(reply->ok) << name;
    EXPECT_TRUE(reply->body.starts_with("invalid args")) << reply->body;
  }
}

}  // namespace
}  // namespace tavorin::lib
