/*
 * Checks the version parsing, the program lookup, the status probe and two commands against fake
 * programs and servers. The lookup is steered through XDG_DATA_HOME and PATH, but its fixed system
 * paths cannot be redirected, so tests that depend on it skip when a program is there. The probe
 * tests pass bases with the fakes' own ports. The check_ollama_status tests need port 11434 and
 * take a cross-process lock before they open a server on it.
 */
#include "ollama/ollama_lifecycle.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "testing/cpp/fake_ollama.h"
#include "testing/cpp/temp_dir.h"
#include "testing/cpp/test_app.h"

namespace tavorin::ollama {
namespace {

using tavorin::testing::TempDir;
using tavorin::testing::TestApp;
using tavorin::testing::fakes::FakeOllamaProgram;
using tavorin::testing::fakes::FakeOllamaServer;
using tavorin::testing::fakes::FixedOllamaPortLock;
using tavorin::testing::fakes::ScopedEnv;
using tavorin::testing::fakes::ScriptedReply;

// These are the two fixed paths that locate_ollama_program tries before PATH. Mere existence is
// tested, so even a file without the execute bit makes the tests skip.
bool system_ollama_present() {
  return std::filesystem::exists("/usr/local/bin/ollama") || std::filesystem::exists("/usr/bin/ollama");
}

TEST(OllamaVersion, DropsTheVendorPrefixOnly) {
  // Only the fifteen characters of "ollama version " are removed, so "ollama version is 0.5.7"
  // keeps its "is". The match is case-sensitive, which leaves "Ollama Version 1" whole, and a lone
  // newline trims to nothing.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"ollama version 0.5.7\n", "0.5.7"},
      {"ollama version is 0.5.7", "is 0.5.7"},
      {"  0.6.0-rc1 \n", "0.6.0-rc1"},
      {"Ollama Version 1", "Ollama Version 1"},
      {"\n", std::nullopt},
  };
  for (const auto& [printed, expected] : cases) EXPECT_EQ(parse_ollama_version(printed), expected) << printed;
}

TEST(OllamaInstallLookup, FindsTheAppFolderFirstThenPath) {
  if (system_ollama_present()) GTEST_SKIP() << "a system ollama would be found before PATH";
  TempDir data;
  FakeOllamaProgram on_path("ollama version 1.0.0");
  ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
  ScopedEnv path("PATH", on_path.bin_dir().string() + ":/usr/bin:/bin");
  // The data folder is still empty here, so the lookup has to fall through to PATH.
  EXPECT_EQ(locate_ollama_program(), on_path.program().string());
  OllamaInstallation found = detect_ollama_install();
  EXPECT_TRUE(found.installed);
  EXPECT_EQ(found.version, "1.0.0");

  // The app's own installation wins over PATH.
  std::filesystem::create_directories(data.path() / "app.tavorin.desktop/ollama/bin");
  // The same program now sits in both places, so only the search order can decide which path comes
  // back.
  std::filesystem::copy_file(on_path.program(), data.path() / "app.tavorin.desktop/ollama/bin/ollama");
  EXPECT_EQ(locate_ollama_program(), (data.path() / "app.tavorin.desktop/ollama/bin/ollama").string());
}

TEST(OllamaInstallLookup, AFailingVersionQueryGivesNoVersion) {
  if (system_ollama_present()) GTEST_SKIP() << "a system ollama would be found before PATH";
  TempDir data;
  FakeOllamaProgram broken("ollama version 9", 3);
  ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
  ScopedEnv path("PATH", broken.bin_dir().string());
  OllamaInstallation found = detect_ollama_install();
  EXPECT_TRUE(found.installed);
  // The printed text would have parsed to "9"; the failed run keeps it from being used.
  EXPECT_EQ(found.version, std::nullopt);
}

TEST(OllamaStatusProbe, NotInstalledMeansNoProbe) {
  FakeOllamaServer fake;
  OllamaStatus status =
      get_ollama_status(OllamaInstallation{}, GpuDetection{std::nullopt, "CPU only"}, {fake.base_url()});
  EXPECT_FALSE(status.running);
  EXPECT_EQ(status.model_count, std::nullopt);
  // The fake is up and could have answered, so an empty request log shows that the probe was
  // skipped rather than that it failed.
  EXPECT_TRUE(fake.requests().empty());
  // Comparing the whole text pins the key order and the nulls as well as the values.
  EXPECT_EQ(
      to_json(status).dump(),
      R"({"installed":false,"running":false,"version":null,"gpuType":null,"gpuName":"CPU only","os":"linux","modelCount":null})");
}

// Binds 127.0.0.1:<port> without listening, so a connection there is refused
// and no other test process under `ctest -j` can open a server on that port.
class RefusingIpv4Port {
 public:
  // Creating or binding the socket can fail, for instance when another process already has the
  // port. The constructor does not report that, so a caller must ask held() before relying on the
  // port.
  explicit RefusingIpv4Port(int port) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    held_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RefusingIpv4Port() {
    if (fd_ >= 0) close(fd_);
  }
  // A copy would close the same descriptor a second time, perhaps after its number had been given
  // to something else.
  RefusingIpv4Port(const RefusingIpv4Port&) = delete;
  RefusingIpv4Port& operator=(const RefusingIpv4Port&) = delete;
  bool held() const { return held_; }

 private:
  int fd_;
  bool held_ = false;
};

TEST(OllamaStatusProbe, AServerOnlyOnIpv6LoopbackIsFoundByTheThirdBase) {
  // The IPv6 port number may be free on IPv4 only for a moment: another test's
  // fake could take it there and answer the first base instead.
  std::unique_ptr<FakeOllamaServer> listening;
  std::unique_ptr<RefusingIpv4Port> refusing;
  for (int attempt = 0; attempt < 20 && !(refusing && refusing->held()); ++attempt) {
    // The new server is built while the previous one still holds its port, so a retry works with
    // another port number.
    listening = std::make_unique<FakeOllamaServer>("::1");
    ASSERT_TRUE(listening->listening());
    refusing = std::make_unique<RefusingIpv4Port>(listening->port());
  }
  ASSERT_TRUE(refusing->held());
  FakeOllamaServer& fake = *listening;
  std::string port = std::to_string(fake.port());
  // The path need not exist: get_ollama_status reads only the installed flag and the version and
  // does not run the program.
  OllamaInstallation installed{true, "/x/ollama", "1.0"};
  OllamaStatus status =
      get_ollama_status(installed, GpuDetection{"cuda", "NVIDIA X (CUDA)"},
                        {"http://127.0.0.1:" + port, "http://localhost:" + port, "http://[::1]:" + port});
  EXPECT_TRUE(status.running);
  EXPECT_EQ(status.model_count, 1u);
  // A single request shows that the search stopped at the first base that answered.
  EXPECT_EQ(fake.requests().size(), 1u);
  EXPECT_EQ(to_json(status)["gpuType"], "cuda");
}

TEST(OllamaStatusProbe, AReplyWithoutModelsIsNotARunningServer) {
  FakeOllamaServer first, second;
  ScriptedReply no_models;
  // A valid JSON object with status and body in order, but no "models" key, so only the check for
  // that array can turn it down.
  no_models.pieces = {R"({"version":"x"})"};
  first.script("/api/tags", no_models);
  // The first base answers without a model list and the middle one gives no usable reply, so the
  // count of 1 has to come from the last. The loop must get past two different kinds of failure.
  ProbeAnswer answer = probe_running_server({first.base_url(), "https://127.0.0.1:1", second.base_url()});
  EXPECT_TRUE(answer.running);
  EXPECT_EQ(answer.model_count, 1u);
  EXPECT_EQ(first.requests().size(), 1u);
  EXPECT_EQ(second.requests().size(), 1u);
}

TEST(OllamaInstallEnvironment, AnswersTheRecordInItsKeyOrder) {
  if (system_ollama_present()) GTEST_SKIP() << "a system ollama would be probed";
  TempDir data;
  ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
  // The data folder and PATH are the same empty folder, so neither step of the lookup finds a
  // program.
  ScopedEnv path("PATH", data.path().string());
  TestApp t;
  auto reply = tavorin::testing::invoke(t.app, "get_install_environment");
  ASSERT_TRUE(reply && reply->ok);
  Json env = Json::parse(reply->body);
  std::vector<std::string> keys;
  // Reading the keys by iteration tests their order only because Json keeps them as they arrived;
  // a sorting object type would put "arch" before "os".
  for (auto it = env.begin(); it != env.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys,
            (std::vector<std::string>{"os", "arch", "cpuName", "gpuType", "gpuName", "computeBackends", "ollama"}));
  EXPECT_EQ(env["os"], "linux");
  EXPECT_EQ(env["arch"], "x86_64");
  ASSERT_EQ(env["computeBackends"].size(), 5u);
  EXPECT_EQ(env["computeBackends"][0]["id"], "cpu");
  EXPECT_EQ(env["ollama"]["installed"], false);
  EXPECT_EQ(env["ollama"]["os"], "linux");
}

// Ollama's own port: every test here takes the cross-process lock first.
TEST(OllamaFixedPort, StatusReportsAnInstalledRunningServer) {
  if (system_ollama_present()) GTEST_SKIP() << "a system ollama would be found before PATH";
  FixedOllamaPortLock lock;
  // The port is fixed because check_ollama_status probes the default bases and offers no way to
  // pass others.
  FakeOllamaServer fake("127.0.0.1", 11434);
  // The lock only holds back processes that take it too; a real server may still own the port.
  if (!fake.listening()) GTEST_SKIP() << "port 11434 is taken on this machine";
  TempDir data;
  FakeOllamaProgram program;
  ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
  ScopedEnv path("PATH", program.bin_dir().string() + ":/usr/bin:/bin");
  TestApp t;
  auto reply = tavorin::testing::invoke(t.app, "check_ollama_status");
  ASSERT_TRUE(reply && reply->ok);
  Json status = Json::parse(reply->body);
  EXPECT_EQ(status["installed"], true);
  EXPECT_EQ(status["running"], true);
  EXPECT_EQ(status["version"], "0.0.0-test");
  EXPECT_EQ(status["os"], "linux");
  EXPECT_EQ(status["modelCount"], 1);
  // The second default base, localhost, can reach this fake as well, so one request shows that
  // probing ended with the first.
  EXPECT_EQ(fake.requests().size(), 1u);
}

TEST(OllamaFixedPort, StatusDoesNotProbeWhenNotInstalled) {
  if (system_ollama_present()) GTEST_SKIP() << "a system ollama would be found";
  FixedOllamaPortLock lock;
  FakeOllamaServer fake("127.0.0.1", 11434);
  if (!fake.listening()) GTEST_SKIP() << "port 11434 is taken on this machine";
  TempDir data;
  ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
  ScopedEnv path("PATH", data.path().string());
  TestApp t;
  auto reply = tavorin::testing::invoke(t.app, "check_ollama_status");
  ASSERT_TRUE(reply && reply->ok);
  Json status = Json::parse(reply->body);
  EXPECT_EQ(status["installed"], false);
  EXPECT_EQ(status["running"], false);
  EXPECT_EQ(status["modelCount"], nullptr);
  // The fake listens on the very port the command would ask, so it is the missing program alone
  // that prevents the request.
  EXPECT_TRUE(fake.requests().empty());
}

}  // namespace
}  // namespace tavorin::ollama
