#include "common/task_pool.h"

#include <gtest/gtest.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace tavorin {
namespace {

using namespace std::chrono_literals;

// Holds every job that waits on it until opened.
class Gate {
 public:
  void wait() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // True once `n` jobs wait here (false after a long while without).
  bool reaches(size_t n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 20s, [&] { return waiting_ >= n; });
  }
  size_t waiting() {
    std::lock_guard lock(mutex_);
    return waiting_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t waiting_ = 0;
  bool open_ = false;
};

// The whole process's CPU time: the pool's workers are its only other threads.
std::chrono::nanoseconds process_cpu_time() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

bool all_parked(TaskPool& pool) {
  for (int i = 0; i < 2000; ++i) {
    auto counts = pool.counts();
    if (counts.parked == counts.threads) return true;
    std::this_thread::sleep_for(1ms);
  }
  return false;
}

TEST(TaskPool, StartsAWorkerForEveryBlockedJobUpToItsBoundAndQueuesTheRest) {
  TaskPool pool("test", 4);
  Gate gate;
  std::atomic<int> finished{0};
  for (int i = 0; i < 6; ++i)
    pool.spawn([&] {
      gate.wait();
      ++finished;
    });
  ASSERT_TRUE(gate.reaches(4));
  EXPECT_EQ(pool.counts().threads, 4u);
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(gate.waiting(), 4u);  // two jobs queue behind the bound
  gate.open();
  ASSERT_TRUE(gate.reaches(6));
  while (finished < 6) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(pool.counts().threads, 4u);
}

// Workers left idle by earlier jobs (some still watching the queue) count as
// idle; blocked jobs beyond them still get workers of their own.
TEST(TaskPool, SixtyFourSlowJobsRunAtOnceAfterIdleWorkersWereLeftBehind) {
  TaskPool pool("test", 64);
  for (int i = 0; i < 3; ++i) pool.run_and_wait([] {});
  Gate gate;
  for (int i = 0; i < 64; ++i) pool.spawn([&] { gate.wait(); });
  EXPECT_TRUE(gate.reaches(64));
  EXPECT_EQ(pool.counts().threads, 64u);
  gate.open();
}

// A job queued just as a watching worker gives up and parks must still run: the
// gaps here straddle the watch time.
TEST(TaskPool, JobsArrivingAroundTheEndOfTheWatchAllRun) {
  TaskPool pool("test", 8);
  for (auto gap : {0us, 20us, 45us, 50us, 55us, 80us, 200us}) {
    SCOPED_TRACE(gap.count());
    for (int round = 0; round < 100; ++round) {
      std::promise<void> ran;
      auto done = ran.get_future();
      pool.spawn([&] { ran.set_value(); });
      ASSERT_EQ(done.wait_for(20s), std::future_status::ready);
      auto until = std::chrono::steady_clock::now() + gap;
      while (std::chrono::steady_clock::now() < until) {}
    }
  }
}

TEST(TaskPool, IdleWorkersParkAndUseNoProcessorTime) {
  TaskPool pool("test", 16);
  Gate gate;
  for (int i = 0; i < 16; ++i) pool.spawn([&] { gate.wait(); });
  ASSERT_TRUE(gate.reaches(16));
  gate.open();
  ASSERT_TRUE(all_parked(pool));
  auto before = process_cpu_time();
  std::this_thread::sleep_for(200ms);
  EXPECT_LT(process_cpu_time() - before, 20ms);
}

TEST(TaskPool, RunsEveryQueuedJobBeforeItIsDestroyed) {
  std::atomic<int> ran{0};
  Gate gate;  // outlives the pool's workers
  {
    TaskPool pool("test", 1);
    pool.spawn([&] {
      gate.wait();
      ++ran;
    });
    for (int i = 0; i < 10; ++i) pool.spawn([&] { ++ran; });
    ASSERT_TRUE(gate.reaches(1));
    gate.open();
  }
  EXPECT_EQ(ran, 11);
}

}  // namespace
}  // namespace tavorin
