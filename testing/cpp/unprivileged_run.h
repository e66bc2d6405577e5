// Runs part of a test as an unprivileged user, so cases about permission
// refusals are exercised even when the suite runs as root (as CI does, where
// root may read, write and delete anywhere and such a case could never fail).
// Header-only: the benchmarks share testing/cpp but not GoogleTest.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

namespace tavorin::testing {

namespace unprivileged_detail {

namespace fs = std::filesystem;

struct Identity {
  uid_t uid;
  gid_t gid;
};

// The conventional unprivileged account; 65534 where the name is missing.
inline Identity nobody() {
  if (const passwd* pw = ::getpwnam("nobody")) return {pw->pw_uid, pw->pw_gid};
  return {65534, 65534};
}

inline void hand_over(const fs::path& path, Identity who) {
  std::error_code ec;
  if (::lchown(path.c_str(), who.uid, who.gid) != 0) ADD_FAILURE() << "could not hand over " << path;
  if (!fs::is_directory(fs::symlink_status(path, ec))) return;
  for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (::lchown(it->path().c_str(), who.uid, who.gid) != 0) ADD_FAILURE() << "could not hand over " << it->path();
}

}  // namespace unprivileged_detail

using unprivileged_detail::hand_over;
using unprivileged_detail::Identity;
using unprivileged_detail::nobody;

// Whether this process may bypass file permissions (runs as root).
inline bool running_as_root() { return ::geteuid() == 0; }

// As root: hands `paths` (recursively) to the user "nobody", runs `body` in a
// forked child that has dropped to that user and its group with no
// supplementary groups, and records a failure unless the child ran `body`
// without one (the child prints its own failure messages). As any other user:
// runs `body` in place.
inline void run_unprivileged(const std::vector<std::filesystem::path>& paths, const std::function<void()>& body) {
  if (!running_as_root()) {
    body();
    return;
  }
  Identity who = nobody();
  for (const auto& p : paths) hand_over(p, who);
  std::fflush(nullptr);
  pid_t child = ::fork();
  ASSERT_GE(child, 0) << "fork failed";
  if (child == 0) {
    // The order matters: groups and gid must go while the process may still change them.
    if (::setgroups(0, nullptr) != 0 || ::setgid(who.gid) != 0 || ::setuid(who.uid) != 0 || ::setuid(0) == 0) {
      std::fprintf(stderr, "could not drop to uid %u\n", static_cast<unsigned>(who.uid));
      std::fflush(nullptr);
      ::_exit(3);
    }
    ::setenv("TMPDIR", "/tmp", 1);
    body();
    std::fflush(nullptr);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the part run as uid " << who.uid << " failed (its messages are above), status " << status;
}

}  // namespace tavorin::testing
