#include "common/task_pool.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include <chrono>

namespace tavorin {
namespace {

// How long an idle worker watches the queue before it parks, and how many watch
// at once (the others park at once).
constexpr std::chrono::microseconds kWatchTime{50};
constexpr size_t kMaxWatching = 2;

// Lets the other hardware thread of the core run while this one waits.
inline void pause_core() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace

TaskPool::TaskPool(std::string name, size_t max_threads)
    : name_(std::move(name)), max_threads_(max_threads == 0 ? 1 : max_threads) {}

TaskPool::~TaskPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void TaskPool::spawn(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    queued_.store(jobs_.size(), std::memory_order_relaxed);
    if (idle_ < jobs_.size() && workers_.size() < max_threads_) {
      workers_.emplace_back([this] { worker_loop(); });
      return;
    }
    // Each watching worker takes one queued job; only jobs past them need a wake-up.
    if (jobs_.size() <= watching_) return;
    watch_pays_ = std::chrono::steady_clock::now() - idle_since_ < kWatchTime;
  }
  wake_.notify_one();
}

TaskPool::Counts TaskPool::counts() {
  std::lock_guard lock(mutex_);
  return {workers_.size(), idle_ - watching_};
}

bool TaskPool::watch_queue() const {
  auto until = std::chrono::steady_clock::now() + kWatchTime;
  for (;;) {
    for (int look = 0; look < 16; ++look) {
      if (queued_.load(std::memory_order_relaxed) != 0) return true;
      pause_core();
    }
    if (std::chrono::steady_clock::now() >= until) return false;
  }
}

void TaskPool::worker_loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!jobs_.empty()) {
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      queued_.store(jobs_.size(), std::memory_order_relaxed);
      lock.unlock();
      job();
      job = nullptr;  // what the job holds goes before the lock is taken again
      lock.lock();
      continue;
    }
    if (stopping_) return;  // stopping and drained
    ++idle_;
    idle_since_ = std::chrono::steady_clock::now();
    bool queued = false;
    if (watch_pays_ && watching_ < kMaxWatching) {
      ++watching_;
      lock.unlock();
      queued = watch_queue();
      lock.lock();
      --watching_;
      if (!queued) watch_pays_ = false;
    }
    // Looked at under the lock: a job queued while this worker still counted as
    // watching sent no wake-up, and is found here.
    if (!queued) wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    --idle_;
  }
}

}  // namespace tavorin
