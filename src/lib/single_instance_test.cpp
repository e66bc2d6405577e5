/*
 * Exercises the lock and the hand-over with real files and sockets in a temporary runtime folder.
 * The hand-over test forks a second process, since a later launch blocks until the first one
 * answers.
 */
#include "lib/single_instance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "testing/cpp/headless_process.h"

namespace tavorin::lib {
namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = testing::make_private_home("instance");
    // Copied into a string before setenv replaces the value. Unset and empty both become "", and
    // TearDown unsets the variable for either.
    old_ = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    setenv("XDG_RUNTIME_DIR", home_.runtime.c_str(), 1);
  }
  void TearDown() override {
    if (old_.empty())
      unsetenv("XDG_RUNTIME_DIR");
    else
      setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    std::filesystem::remove_all(home_.root);
  }
  testing::PrivateHome home_;
  std::string old_;
};

TEST_F(SingleInstanceTest, ALaterLaunchHandsOverItsArguments) {
  SingleInstance primary;
  auto role = SingleInstance::acquire(primary, {"tavorin"});
  ASSERT_TRUE(role) << role.error();
  EXPECT_EQ(*role, SingleInstance::Role::kPrimary);

  pid_t child = fork();
  if (child == 0) {
    SingleInstance second;
    auto r = SingleInstance::acquire(second, {"tavorin", "tavorin://auth/callback?code=1"});
    // _exit skips destructors and the test framework's own shutdown. The child holds a copy of
    // `primary`, whose destructor would remove the socket file the parent still listens on.
    _exit(r && *r == SingleInstance::Role::kHandedOver ? 0 : 3);
  }
  std::optional<HandOver> received;
  // The listener does not block, so it is polled: 200 tries 20 ms apart, about four seconds.
  // waitpid has to follow, because the child exits after its acknowledgement.
  for (int i = 0; i < 200 && !received; ++i) {
    received = primary.accept_hand_over();
    if (!received) usleep(20000);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(received);
  EXPECT_EQ(received->argv, (std::vector<std::string>{"tavorin", "tavorin://auth/callback?code=1"}));
}

TEST_F(SingleInstanceTest, ReleasingLetsTheNextProcessBecomePrimary) {
  SingleInstance first;
  ASSERT_TRUE(SingleInstance::acquire(first, {"tavorin"}));
  first.release();
  // Works within one process because flock treats two separate opens of a file as rivals; had
  // `first` kept its lock, this would not become primary.
  SingleInstance next;
  auto role = SingleInstance::acquire(next, {"tavorin"});
  ASSERT_TRUE(role);
  EXPECT_EQ(*role, SingleInstance::Role::kPrimary);
}

TEST_F(SingleInstanceTest, RefusesARuntimeFolderOthersCanReach) {
  auto dir = home_.runtime / "app.tavorin.desktop";
  std::filesystem::create_directories(dir);
  // Set explicitly because the umask may narrow the mode at creation. The folder already exists,
  // so acquire() must refuse it by its mode.
  chmod(dir.c_str(), 0777);
  SingleInstance instance;
  auto role = SingleInstance::acquire(instance, {"tavorin"});
  ASSERT_FALSE(role);
  EXPECT_NE(role.error().find("is not a private folder of this user"), std::string::npos);
}

}  // namespace
}  // namespace tavorin::lib
