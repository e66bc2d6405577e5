/*
 * Checks the serve environment, address parsing, and the start, stop and restart of the server
 * against real processes. The command fixtures point PATH and XDG_DATA_HOME at temporary folders
 * holding a fake program, invoke a command through the test app, then compare the JSON reply with
 * what the fake recorded about its launch. Environment variables and the registry of started
 * servers are shared by the whole process, so scoped variables go back when a test ends and the
 * fixtures' teardown ends whatever was started. Fixture tests are skipped where a system ollama
 * exists, because it would be found before the fake.
 */
#include "ollama/ollama_service.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "ollama/ollama_lifecycle.h"
#include "ollama/serve_address.h"
#include "testing/cpp/fake_ollama.h"
#include "testing/cpp/temp_dir.h"
#include "testing/cpp/test_app.h"

extern char** environ;

namespace tavorin::ollama {
namespace {

using tavorin::testing::TempDir;
using tavorin::testing::TestApp;
using tavorin::testing::fakes::FakeOllamaProgram;
using tavorin::testing::fakes::FakeOllamaServer;
using tavorin::testing::fakes::FakeServe;
using tavorin::testing::fakes::ScopedEnv;
using Vars = std::map<std::string, std::string>;

bool system_ollama_present() {
  return std::filesystem::exists("/usr/local/bin/ollama") || std::filesystem::exists("/usr/bin/ollama");
}

// Signal 0 delivers nothing and only asks whether the pid exists. A zombie still exists, so ESRCH,
// and with it a true result, means the process has ended and has also been reaped. Polls every 10
// ms and gives up with false at the limit.
bool process_gone(pid_t pid, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The NAME=value lines of a serve record.
Vars recorded_environment(const std::string& record) {
  Vars vars;
  std::istringstream lines(record);
  std::string line;
  while (std::getline(lines, line)) {
    auto eq = line.find('=');
    // Splits at the first '=', so a value that itself contains '=' stays whole. The argv line is
    // left out even when an argument holds '='.
    if (eq != std::string::npos && line.rfind("argv:", 0) != 0) vars[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return vars;
}

// One row of a table test: the inputs and the complete set of variables expected. An empty
// `expected` asserts that nothing is added, not that the result is ignored.
struct BackendCase {
  std::optional<uint32_t> parallel;
  std::optional<std::vector<std::string>> backends;
  Vars expected;
};

// The order within a list does not matter: {"vulkan", "cuda"} expects no variables because cuda
// wins and adds none, while {"cpu", "vulkan"} expects only the vulkan one. An unknown name, an
// empty list and no list all add nothing, and a parallel count of 0 counts as unset.
TEST(OllamaServeEnvironment, ChoosesOneBackendByFixedPriority) {
  const BackendCase cases[] = {
      {std::nullopt, std::vector<std::string>{"vulkan", "cuda"}, {}},
      {std::nullopt, std::vector<std::string>{"cpu", "vulkan"}, {{"OLLAMA_VULKAN", "1"}}},
      {std::nullopt,
       std::vector<std::string>{"cpu"},
       {{"OLLAMA_LLM_LIBRARY", "cpu_avx2"}, {"CUDA_VISIBLE_DEVICES", "-1"}}},
      {std::nullopt, std::vector<std::string>{"cpu", "rocm"}, {{"OLLAMA_LLM_LIBRARY", "rocm_v6"}}},
      {std::nullopt, std::vector<std::string>{"vulkan", "metal"}, {}},
      {std::nullopt, std::vector<std::string>{"tpu"}, {}},
      {std::nullopt, std::vector<std::string>{}, {}},
      {std::nullopt, std::nullopt, {}},
      {0u, std::nullopt, {}},
      {4u, std::vector<std::string>{"vulkan"}, {{"OLLAMA_NUM_PARALLEL", "4"}, {"OLLAMA_VULKAN", "1"}}},
  };
  for (const auto& c : cases) {
    // The user's host is already loopback here, so OLLAMA_HOST is not added and the whole map can
    // be compared with the backend and parallel variables alone.
    Vars env = ollama_serve_environment(c.parallel, c.backends, std::string("127.0.0.1:11434"));
    // A failing row is labelled with the size of its list; 99 marks the rows that have no list.
    EXPECT_EQ(env, c.expected) << (c.backends ? c.backends->size() : 99);
  }
}

// rocm is chosen whether metal stands before or after it, and adding cuda empties the result again
// because cuda ranks above both and needs no variable.
TEST(OllamaServeEnvironment, MetalInTheListDoesNotHideAHigherOrLowerBackend) {
  // A list holding "metal" used to set no variable at all.
  const BackendCase cases[] = {
      {std::nullopt, std::vector<std::string>{"metal", "rocm"}, {{"OLLAMA_LLM_LIBRARY", "rocm_v6"}}},
      {std::nullopt, std::vector<std::string>{"rocm", "metal"}, {{"OLLAMA_LLM_LIBRARY", "rocm_v6"}}},
      {std::nullopt, std::vector<std::string>{"metal", "cuda", "rocm"}, {}},
      {std::nullopt, std::vector<std::string>{"metal"}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ollama_serve_environment(c.parallel, c.backends, std::string("127.0.0.1:11434")), c.expected);
}

// The flag says whether the user's value must be replaced. "127.0.0.1.evil.example" is a host name
// that merely begins like a loopback address, so a prefix comparison would wrongly keep it; "[::]"
// means every interface and is replaced as well.
TEST(OllamaServeEnvironment, KeepsTheServerOnLoopback) {
  const std::pair<std::optional<std::string>, bool> cases[] = {
      {std::nullopt, true},
      {"0.0.0.0", true},
      {"0.0.0.0:11434", true},
      {"192.168.1.2:11434", true},
      {"127.0.0.1.evil.example", true},
      {"http://[::]:11434", true},
      {"127.0.0.1:8080", false},
      {"http://localhost:9", false},
      {"[::1]:11434", false},
      {"127.0.0.2", false},
  };
  // The kept rows test with count() because the variable must be absent from the additions,
  // leaving the user's own value to be inherited.
  for (const auto& [user_value, overridden] : cases) {
    Vars env = ollama_serve_environment(std::nullopt, std::nullopt, user_value);
    if (overridden)
      EXPECT_EQ(env["OLLAMA_HOST"], "127.0.0.1:11434") << user_value.value_or("(unset)");
    else
      EXPECT_EQ(env.count("OLLAMA_HOST"), 0u) << *user_value;
  }
}

// Members are built in declaration order, which matters here: the folders must exist before the
// variables that name them, and the app comes last so that it is created with the changed
// environment in place. Destruction runs the other way round.
class OllamaServiceCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    if (system_ollama_present()) GTEST_SKIP() << "a system ollama would be found before PATH";
  }
  // With no program given, only servers from this app's registry are ended. Teardown runs before
  // the members are destroyed, so the server is gone before its temporary folders are.
  void TearDown() override { stop_ollama(std::nullopt, std::chrono::milliseconds(0)); }

  TempDir data;
  FakeOllamaProgram program;
  ScopedEnv xdg{"XDG_DATA_HOME", data.path().string()};
  ScopedEnv path{"PATH", program.bin_dir().string() + ":/usr/bin:/bin"};
  // Not a loopback address, so the start test can see it replaced in the environment of the
  // server.
  ScopedEnv host{"OLLAMA_HOST", "0.0.0.0"};
  TestApp t;
};

TEST_F(OllamaServiceCommands, StartRunsServeWithTheChosenEnvironment) {
  auto reply = tavorin::testing::invoke(t.app, "start_ollama_service", {{"parallel", 3}, {"computeBackends", {"cpu"}}});
  ASSERT_TRUE(reply && reply->ok) << (reply ? reply->body : "");
  EXPECT_EQ(Json::parse(reply->body), Json::parse(R"({"success":true,"message":"Ollama serve started."})"));
  // The reply can arrive before the child has run far enough to write its record, so the test
  // waits for it.
  auto record = program.wait_for_serve_record();
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->substr(0, record->find('\n')), "argv: serve");
  Vars env = recorded_environment(*record);
  EXPECT_EQ(env["OLLAMA_NUM_PARALLEL"], "3");
  EXPECT_EQ(env["OLLAMA_LLM_LIBRARY"], "cpu_avx2");
  EXPECT_EQ(env["CUDA_VISIBLE_DEVICES"], "-1");
  EXPECT_EQ(env["OLLAMA_HOST"], "127.0.0.1:11434");
  EXPECT_EQ(env["XDG_DATA_HOME"], data.path().string());  // the app's own environment is passed on
  EXPECT_EQ(started_ollama_servers().size(), 1u);
}

TEST_F(OllamaServiceCommands, RefusesABackendListWithANonText) {
  auto reply = tavorin::testing::invoke(t.app, "start_ollama_service", {{"computeBackends", {"cpu", 5}}});
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->ok);
  // rfind with position 0 is a "starts with" check; the detail after the colon is left open.
  EXPECT_EQ(reply->body.rfind("invalid args `computeBackends` for command `start_ollama_service`: ", 0), 0u)
      << reply->body;
  // A refusal has to come before any launch, so a short wait must pass without a record.
  EXPECT_FALSE(program.wait_for_serve_record(std::chrono::milliseconds(200)));
}

// A loopback port that nothing listens on at the moment.
int free_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in `sa` is still zero, which asks the kernel to pick a free one; getsockname then
  // reads back the number it chose.
  bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  socklen_t len = sizeof sa;
  getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
  close(fd);
  return ntohs(sa.sin_port);
}

TEST(OllamaServeAddress, ReadsTheAddressOfAnOllamaHostValue) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"127.0.0.1:11434", "127.0.0.1:11434"},
      {"http://localhost:9", "127.0.0.1:9"},
      {"127.0.0.1", "127.0.0.1:11434"},
      {"[::1]:8080", "[::1]:8080"},
      {"[::1]", "[::1]:11434"},
      {" https://127.0.0.5:1/ ", "127.0.0.5:1"},
      {"", std::nullopt},
      {"127.0.0.1:0", std::nullopt},
      {"127.0.0.1:99999", std::nullopt},
      {"[::1", std::nullopt},
      {"127.0.0.1:x", std::nullopt},
  };
  for (const auto& [value, expected] : cases) {
    auto address = parse_serve_address(value);
    EXPECT_EQ(address ? std::optional<std::string>(address->text()) : std::nullopt, expected) << value;
  }
}

// The restart commands on a port of their own (OLLAMA_HOST names it), with a
// fake program whose server really listens there.
class OllamaRestart : public ::testing::Test {
 protected:
  void SetUp() override {
    if (system_ollama_present()) GTEST_SKIP() << "a system ollama would be found before PATH";
  }
  void TearDown() override { stop_ollama(std::nullopt, std::chrono::milliseconds(0)); }
  // The expectation does not stop the test, so a failed command yields a null Json, which then
  // also fails the caller's comparison instead of being parsed.
  Json restart(Json args = Json::object()) {
    auto reply = tavorin::testing::invoke(t.app, "restart_ollama_service", args);
    EXPECT_TRUE(reply && reply->ok) << (reply ? reply->body : "no reply");
    return reply && reply->ok ? Json::parse(reply->body) : Json();
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port); }

  // Must stay ahead of `host`, whose initializer reads the port, and `host` ahead of the app.
  int port = free_port();
  TempDir data;
  ScopedEnv xdg{"XDG_DATA_HOME", data.path().string()};
  ScopedEnv host{"OLLAMA_HOST", "127.0.0.1:" + std::to_string(port)};
  TestApp t;
};

// A restart used to answer success as soon as the process was created, before
// (or without) the new server ever answering.
TEST_F(OllamaRestart, AnswersSuccessOnlyOnceTheNewServerAnswers) {
  FakeOllamaProgram program("ollama version 0.0.0-test", 0, FakeServe::kAnswer, std::chrono::milliseconds(1500));
  ScopedEnv path("PATH", program.bin_dir().string() + ":/usr/bin:/bin");
  auto first = tavorin::testing::invoke(t.app, "start_ollama_service", Json::object());
  ASSERT_TRUE(first && first->ok);
  // The first server's record must be there before it is cleared below; written later, it could be
  // mistaken for the record of the new server.
  ASSERT_TRUE(program.wait_for_serve_record());
  auto running = started_ollama_servers();
  ASSERT_EQ(running.size(), 1u);
  program.clear_serve_record();

  // Of cpu and vulkan the latter has priority, and a parallel count of 0 must leave
  // OLLAMA_NUM_PARALLEL out.
  Json answer = restart({{"parallel", 0}, {"computeBackends", {"cpu", "vulkan"}}});
  EXPECT_EQ(answer, Json({{"success", true}, {"message", "Ollama restarted and answers on " + address() + "."}}));
  // The new server answers the moment the reply is given.
  EXPECT_TRUE(probe_running_server({"http://" + address()}).running);
  EXPECT_TRUE(process_gone(running[0]));  // the old one was ended and reaped
  auto record = program.wait_for_serve_record();
  ASSERT_TRUE(record.has_value());
  Vars env = recorded_environment(*record);
  EXPECT_EQ(env["OLLAMA_VULKAN"], "1");
  EXPECT_EQ(env.count("OLLAMA_NUM_PARALLEL"), 0u);
  // The fixture's address is loopback, so the server inherits it with its own port instead of
  // getting the default one.
  EXPECT_EQ(env["OLLAMA_HOST"], address());
  auto now = started_ollama_servers();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_NE(now[0], running[0]);
}

// The command itself succeeds, as restart() expects; the failure is told by "success" in the JSON
// body.
TEST_F(OllamaRestart, AServerThatEndsBeforeAnsweringIsAFailure) {
  FakeOllamaProgram program("ollama version 0.0.0-test", 0, FakeServe::kExit);
  ScopedEnv path("PATH", program.bin_dir().string() + ":/usr/bin:/bin");
  EXPECT_EQ(
      restart(),
      Json({{"success", false},
            {"message", "Could not restart Ollama: the new server ended before it answered on " + address() + "."}}));
}

// Another program of this user (here the test itself) that this app did not
// start and does not end keeps the port: the new server could never bind.
TEST_F(OllamaRestart, APortHeldByAnotherProgramIsNamedAndNothingStarts) {
  // The listener lives in the test process, so the message must name this very pid and executable.
  FakeOllamaServer holder("127.0.0.1", port);
  ASSERT_TRUE(holder.listening());
  FakeOllamaProgram program("ollama version 0.0.0-test", 0, FakeServe::kAnswer);
  ScopedEnv path("PATH", program.bin_dir().string() + ":/usr/bin:/bin");
  char exe[4096];
  // readlink writes no terminator, so the path is later built from the returned length.
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  EXPECT_EQ(restart(),
            Json({{"success", false},
                  {"message", "Could not restart Ollama: " + address() + " is held by another program (process " +
                                  std::to_string(getpid()) + ", " + std::string(exe, n) +
                                  ") that this app did not start; stop it, then restart again."}}));
  EXPECT_FALSE(program.wait_for_serve_record(std::chrono::milliseconds(300)));
  EXPECT_TRUE(started_ollama_servers().empty());
}

// As a system service runs it: a server of another user holds the port.
TEST_F(OllamaRestart, AServerOfAnotherUserHoldingThePortIsAFailureWithItsUser) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can run a listener as another user";
  const passwd* nobody = getpwnam("nobody");
  // Without a "nobody" account the message falls back to the numeric id, so the expected name is
  // worded the same way.
  uid_t uid = nobody ? nobody->pw_uid : 65534;
  std::string name = nobody ? nobody->pw_name : "with id 65534";
  // The pipe tells the parent when the child is listening; a restart before that would find the
  // port free.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group is changed first, because after setuid the process no longer has the right to
    // change it. The child leaves through _exit so that it does not run the test program's exit
    // handlers.
    if (setgid(uid) != 0 && setgid(65534) != 0) _exit(3);
    if (setuid(uid) != 0) _exit(3);
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, 4) != 0) _exit(4);
    (void)!write(ready[1], "r", 1);
    // Keeps the socket open until the parent kills the child.
    pause();
    _exit(0);
  }
  // Once the parent's copy of the write end is closed, a child that exits early makes the read
  // return 0 instead of blocking forever.
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the other user's listener did not start";
  close(ready[0]);
  FakeOllamaProgram program("ollama version 0.0.0-test", 0, FakeServe::kAnswer);
  ScopedEnv path("PATH", program.bin_dir().string() + ":/usr/bin:/bin");
  Json answer = restart();
  // The child is ended and reaped before the answer is compared, so a mismatch does not leave it
  // holding the port.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(answer,
            Json({{"success", false},
                  {"message", "Could not restart Ollama: " + address() + " is held by a server of the user \"" + name +
                                  "\" (such as a system service), which this app cannot end; stop it, "
                                  "then restart again."}}));
  EXPECT_FALSE(program.wait_for_serve_record(std::chrono::milliseconds(300)));
}

// Used to answer success ("Ollama launch requested.") when nothing started.
TEST(OllamaServiceStart, AFailedStartIsReportedAsFailure) {
  if (system_ollama_present()) GTEST_SKIP() << "a system ollama would be found";
  TempDir data;
  ScopedEnv xdg("XDG_DATA_HOME", data.path().string());
  // PATH names only an empty folder, so the search finds no program.
  ScopedEnv path("PATH", data.path().string());
  TestApp t;
  auto reply = tavorin::testing::invoke(t.app, "start_ollama_service", Json::object());
  ASSERT_TRUE(reply && reply->ok);
  EXPECT_EQ(Json::parse(reply->body),
            Json({{"success", false}, {"message", "Could not start Ollama: no ollama program was found."}}));

  // A program that exists but cannot be executed.
  auto broken = data.path() / "ollama";
  // The kernel reports a missing script interpreter as ENOENT, which is why the message below says
  // "No such file or directory" although the script exists. The temporary stream is closed at the
  // end of this statement, before the file is run.
  std::ofstream(broken) << "#!/nonexistent/interpreter\n";
  // Without the execute permission the launch would fail with a different error.
  std::filesystem::permissions(broken, std::filesystem::perms::owner_all);
  ServeLaunch launch = start_ollama_serve(broken.string(), {});
  EXPECT_FALSE(launch.started);
  EXPECT_EQ(launch.message, "Could not start Ollama: No such file or directory");
}

// The arguments are copied because argv needs writable strings. The caller owns the child and has
// to wait for it.
pid_t spawn(const std::string& program, const std::string& arg) {
  pid_t pid = -1;
  std::string p = program, a = arg;
  char* argv[] = {p.data(), a.data(), nullptr};
  EXPECT_EQ(posix_spawn(&pid, p.c_str(), nullptr, nullptr, argv, environ), 0);
  return pid;
}

// Both processes run the same code from different paths, which shows that the executable's path
// decides which one is ended.
TEST(OllamaServiceStop, EndsOnlyProcessesOfTheLocatedProgram) {
  TempDir dir;
  auto copy = dir.path() / "ollama";
  std::filesystem::copy_file("/bin/sleep", copy);
  pid_t same = spawn(copy.string(), "300");
  pid_t other = spawn("/bin/sleep", "300");
  // Wait until the first has become the copied program.
  for (int i = 0; i < 200; ++i) {
    char buf[4096];
    ssize_t n = readlink(("/proc/" + std::to_string(same) + "/exe").c_str(), buf, sizeof buf);
    if (n > 0 && std::string(buf, n) == copy.string()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(stop_ollama(copy.string(), std::chrono::milliseconds(0)), 1u);
  int status = 0;
  // The test is the parent, so the ended process keeps its status until this wait. SIGTERM in that
  // status shows that the forced kill was not needed.
  ASSERT_EQ(waitpid(same, &status, 0), same);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_EQ(waitpid(other, &status, WNOHANG), 0);  // still running
  kill(other, SIGKILL);
  waitpid(other, &status, 0);
}

}  // namespace
}  // namespace tavorin::ollama
