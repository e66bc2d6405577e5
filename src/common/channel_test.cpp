#include <gtest/gtest.h>

#include <type_traits>
#include <utility>
#include <vector>

#include "common/app.h"

namespace tavorin {
namespace {

// Records the index of every message, which is what the page orders by.
class IndexRecordingHost : public AppHost {
 public:
  void deliver_event(const std::string&, const Json&) override {}
  bool deliver_channel_message(uint64_t, uint64_t index, const Json&) override {
    indexes.push_back(index);
    return true;
  }
  FolderPick pick_folder(const std::string&) override { return std::optional<std::filesystem::path>(); }
  void request_exit(int) override {}
  Status relaunch() override { return fail("no relaunch in a test"); }

  std::vector<uint64_t> indexes;
};

static_assert(!std::is_copy_constructible_v<Channel> && !std::is_copy_assignable_v<Channel>,
              "a copied channel would restart its message index at 0");

// A copy used to start again at index 0, and the page waited for ever for the
// index it expected next.
TEST(Channel, AMovedChannelGoesOnWithTheNextIndexAndTheOldOneSendsNothing) {
  IndexRecordingHost host;
  App app(host);
  Channel first(app, 7);
  ASSERT_TRUE(first.send(Json("a")));
  ASSERT_TRUE(first.send(Json("b")));

  Channel moved(std::move(first));
  EXPECT_TRUE(moved.send(Json("c")));
  EXPECT_FALSE(first.send(Json("lost")));  // NOLINT(bugprone-use-after-move): the moved-from state is the point

  Channel assigned(app, 8);
  assigned = std::move(moved);
  EXPECT_TRUE(assigned.send(Json("d")));
  EXPECT_EQ(assigned.id(), 7u);
  EXPECT_EQ(host.indexes, (std::vector<uint64_t>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace tavorin
