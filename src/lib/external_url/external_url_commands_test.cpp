// open_external_url through the real headless runner, with a fake default
// browser registered in private XDG folders: the address must reach it whole, as
// one argument, and refused addresses must start nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "testing/cpp/headless_process.h"

namespace tavorin::lib {
namespace {

namespace fs = std::filesystem;

class FakeBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = testing::make_private_home("open-url");
    auto apps = home_.data / "applications";
    fs::create_directories(apps);
    record_ = home_.root / "opened.txt";
    auto script = home_.root / "fake-browser";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" >> '" << record_.string() << "'\n";
    chmod(script.c_str(), 0755);
    std::ofstream(apps / "fake-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Fake\nExec=" << script.string()
        << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n";
    std::ofstream(home_.config / "mimeapps.list")
        << "[Default "
           "Applications]\nx-scheme-handler/https=fake-browser.desktop\nx-scheme-handler/http=fake-browser.desktop\n";
  }
  std::string opened(std::chrono::milliseconds wait) {
    auto deadline = std::chrono::steady_clock::now() + wait;
    while (!fs::exists(record_) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream in(record_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  testing::PrivateHome home_;
  fs::path record_;
};

TEST_F(FakeBrowser, OpensTheWholeAddressAsOneArgument) {
  testing::HeadlessProcess app(home_);
  auto reply = app.call("open_external_url", Json{{"url", "https://a.test/p?x=1&y=a%20b;rm%20-rf"}});
  EXPECT_TRUE(reply["ok"].get<bool>()) << reply.dump();
  EXPECT_EQ(opened(std::chrono::seconds(10)), "1\nhttps://a.test/p?x=1&y=a%20b;rm%20-rf\n");
}

// The opener used to hand over the parser's rewritten form (a trailing slash
// added, the host lower-cased) instead of the text the user's link holds.
TEST_F(FakeBrowser, OpensTheCheckedTextUnchanged) {
  testing::HeadlessProcess app(home_);
  auto reply = app.call("open_external_url", Json{{"url", "HTTPS://Docs.Example.test?q=%7e"}});
  EXPECT_TRUE(reply["ok"].get<bool>()) << reply.dump();
  EXPECT_EQ(opened(std::chrono::seconds(10)), "1\nHTTPS://Docs.Example.test?q=%7e\n");
}

TEST_F(FakeBrowser, RefusedAddressesStartNothing) {
  testing::HeadlessProcess app(home_);
  for (const char* url : {"mailto:a@b.test", "file:///etc/passwd", "example.com"}) {
    auto reply = app.call("open_external_url", Json{{"url", url}});
    EXPECT_FALSE(reply["ok"].get<bool>()) << url;
    EXPECT_EQ(reply["error"].get<std::string>().rfind("Could not parse URL: ", 0), 0u) << url;
  }
  EXPECT_EQ(opened(std::chrono::milliseconds(500)), "");
}

}  // namespace
}  // namespace tavorin::lib
