/*
 * Checks the folder rules by changing the process environment and comparing the resolved paths as
 * text. The folders need not exist, since only names are computed. Each test sets the variables
 * its result depends on, because values inherited from the surrounding environment would otherwise
 * decide it.
 */
#include "common/app_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace tavorin {
namespace {

// One row gives the three variables and the three folders expected from them.
struct FolderCase {
  const char* name;
  const char* config;  // nullptr: unset
  const char* data;
  const char* cache;
  std::string want_config, want_data, want_cache;
};

// setenv needs a real string, so nullptr stands for removal; an empty string is still set, which
// keeps "unset" and "empty" separate cases.
void set_or_unset(const char* variable, const char* value) {
  if (value)
    ::setenv(variable, value, 1);
  else
    ::unsetenv(variable);
}

// Each test runs in a process of its own, so changing the environment is safe.
TEST(XdgFolder, TakesOnlyAbsoluteVariables) {
  ::setenv("HOME", "/home/ada", 1);
  const FolderCase cases[] = {
      {"unset", nullptr, nullptr, nullptr, "/home/ada/.config", "/home/ada/.local/share", "/home/ada/.cache"},
      {"absolute", "/x/config", "/x/data", "/x/cache", "/x/config", "/x/data", "/x/cache"},
      {"empty", "", "", "", "/home/ada/.config", "/home/ada/.local/share", "/home/ada/.cache"},
      {"relative", "config", "data", "./cache", "/home/ada/.config", "/home/ada/.local/share", "/home/ada/.cache"},
  };
  // All three variables are set before any folder is read, so in the "absolute" row a lookup of
  // the wrong variable returns a visibly different path.
  for (const auto& c : cases) {
    set_or_unset("XDG_CONFIG_HOME", c.config);
    set_or_unset("XDG_DATA_HOME", c.data);
    set_or_unset("XDG_CACHE_HOME", c.cache);
    EXPECT_EQ(xdg_folder(XdgFolder::kConfig)->string(), c.want_config) << c.name;
    EXPECT_EQ(xdg_folder(XdgFolder::kData)->string(), c.want_data) << c.name;
    EXPECT_EQ(xdg_folder(XdgFolder::kCache)->string(), c.want_cache) << c.name;
  }
}

// The window took a relative XDG_DATA_HOME as it stood while storage ignored it,
// so the two named different folders for the same user.
TEST(AppFolder, ARelativeDataHomeIsIgnoredLikeStorageDoes) {
  ::setenv("HOME", "/home/ada", 1);
  ::setenv("XDG_DATA_HOME", "relative/share", 1);
  EXPECT_EQ(app_folder(XdgFolder::kData)->string(), "/home/ada/.local/share/app.tavorin.desktop");
}

TEST(HomeFolder, FallsBackToTheAccountWithoutHome) {
  ::unsetenv("HOME");
  // The account's home differs between machines, so it is only required to be non-empty, then
  // reused as the expected value for an empty HOME.
  auto home = home_folder();
  ASSERT_TRUE(home) << home.error();
  EXPECT_FALSE(home->empty());
  ::setenv("HOME", "", 1);
  EXPECT_EQ(home_folder()->string(), home->string());
}

TEST(AppRuntimeFolder, UsesAnAbsoluteRuntimeDirElseAPerUserTemporaryName) {
  ::setenv("XDG_RUNTIME_DIR", "/run/user/7", 1);
  EXPECT_EQ(app_runtime_folder().string(), "/run/user/7/app.tavorin.desktop");
  // Built with the real user id, as the code does; a relative and an unset variable must both lead
  // here.
  const std::string fallback = "/tmp/app.tavorin.desktop-" + std::to_string(::getuid());
  ::setenv("XDG_RUNTIME_DIR", "run", 1);
  EXPECT_EQ(app_runtime_folder().string(), fallback);
  ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(app_runtime_folder().string(), fallback);
}

}  // namespace
}  // namespace tavorin
