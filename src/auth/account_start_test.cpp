// The account's part of the start, in the real program.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "testing/cpp/headless_process.h"

namespace tavorin::auth {
namespace {

// Building the account state checks its addresses without the URL parser, so
// libcurl stays unloaded until something is sent.
TEST(AccountStart, LeavesLibcurlUnloaded) {
  testing::PrivateHome home = testing::make_private_home("account-start");
  // No request may leave this machine, whatever the keyring holds.
  testing::HeadlessProcess headless(home, {{"TAVORIN_ACCOUNT_API_BASE_URL", "http://127.0.0.1:9/v1/"},
                                           {"TAVORIN_ACCOUNT_WEB_BASE_URL", "http://127.0.0.1:9/"}});
  auto reply = headless.call("workspace_db_select", {{"query", "SELECT 1 AS one"}});
  ASSERT_EQ(reply["ok"], true) << reply;
  std::ifstream maps("/proc/" + std::to_string(headless.pid()) + "/maps");
  std::stringstream text;
  text << maps.rdbuf();
  ASSERT_FALSE(text.str().empty());
  EXPECT_EQ(text.str().find("libcurl"), std::string::npos);
  EXPECT_EQ(headless.finish(), 0);
}

// A link the program is launched with reaches an empty slot: callback or not,
// it is read, dropped, and the start goes on.
TEST(AccountStart, StartsWhateverLinkItIsLaunchedWith) {
  for (const char* link : {"tavorin://callback?code=c&state=s", "tavorin://settings", "tavorin:%%"}) {
    SCOPED_TRACE(link);
    testing::PrivateHome home = testing::make_private_home("account-start-link");
    testing::HeadlessProcess headless(home,
                                      {{"TAVORIN_ACCOUNT_API_BASE_URL", "http://127.0.0.1:9/v1/"},
                                       {"TAVORIN_ACCOUNT_WEB_BASE_URL", "http://127.0.0.1:9/"}},
                                      {link});
    auto cancelled = headless.call("auth_cancel_login", Json::object());
    EXPECT_EQ(cancelled, (Json{{"ok", true}, {"value", nullptr}}));
    auto reset = headless.call("auth_open_forgot_password", Json::object());
    EXPECT_EQ(reset, (Json{{"ok", true}, {"value", "http://127.0.0.1:9/forgot-password"}}));
    EXPECT_EQ(headless.finish(), 0);
  }
}

}  // namespace
}  // namespace tavorin::auth
