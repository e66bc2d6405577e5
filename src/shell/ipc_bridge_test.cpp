#include "shell/ipc_bridge.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>
#include <string>

#include "shell/bridge_wire.h"

namespace tavorin::shell {
namespace {

std::string read_source(const std::string& path) {
  std::ifstream in(std::string(TAVORIN_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The build carries bridge_page.js into the program inside a C++ string
// literal; the script the window installs is that file byte for byte, with only
// the settings put in.
TEST(BridgeScript, IsThePageScriptByteForByteWithTheSettingsPutIn) {
  const std::string file = read_source("src/shell/bridge_page.js");
  const std::string placeholder = "__TAVORIN_BRIDGE_SETTINGS__";
  const size_t at = file.rfind(placeholder);
  ASSERT_NE(at, std::string::npos);
  const std::string key(64, 'a');

  const std::string script = bridge_script(key);
  const std::string after = file.substr(at + placeholder.size());
  ASSERT_GT(script.size(), at + after.size());
  EXPECT_EQ(script.substr(0, at), file.substr(0, at));
  EXPECT_EQ(script.substr(script.size() - after.size()), after);
  auto settings = nlohmann::json::parse(script.substr(at, script.size() - at - after.size()));
  EXPECT_EQ(settings,
            nlohmann::json({{"send", wire::kSendFunction}, {"key", key}, {"longText", wire::kTextPartThreshold}}));
}

}  // namespace
}  // namespace tavorin::shell
