#include "shell/media_permissions.h"

#include <gtest/gtest.h>

namespace tavorin::shell {
namespace {

// The microphone alone, from the app's page; never a camera or the screen,
// never another permission, never once the view has left the app origin.
TEST(MediaPermissions, OnlyTheMicrophoneAndTheDeviceListOfTheAppPage) {
  using K = PermissionKind;
  struct Case {
    const char* name;
    PermissionAsk ask;
    bool granted;
  };
  const Case cases[] = {
      {"audio", {K::kUserMedia, true, false, false, true}, true},
      {"video", {K::kUserMedia, false, true, false, true}, false},
      {"audio with video", {K::kUserMedia, true, true, false, true}, false},
      {"screen capture", {K::kUserMedia, false, false, true, true}, false},
      {"screen capture with audio", {K::kUserMedia, true, false, true, true}, false},
      {"nothing named", {K::kUserMedia, false, false, false, true}, false},
      {"audio off the app origin", {K::kUserMedia, true, false, false, false}, false},
      {"device labels", {K::kDeviceInfo, false, false, false, true}, true},
      {"device labels off the app origin", {K::kDeviceInfo, false, false, false, false}, false},
      {"another permission", {K::kOther, false, false, false, true}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(grants(c.ask), c.granted) << c.name;
}

}  // namespace
}  // namespace tavorin::shell
