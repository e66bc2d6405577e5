// TaskPool: a worker pool that grows when every worker is busy.
//
// Commands wait on files, child processes and the network; a fixed pool would let
// a handful of slow calls starve every other command. A new worker is started
// whenever a job arrives and no worker is idle, up to `max_threads`; past that,
// jobs queue. Workers live until the process ends.
//
// Waking a parked thread costs tens of microseconds, about as much as a small
// database call itself, and many calls come in quick runs (a page loading its
// data, a batch of commands). So a worker
// that finds nothing to do first watches the queue for a short while (a few at
// a time, pausing the core between looks) and only then parks: a job that
// follows closely is taken without any wake-up. Watching only while it pays:
// once a watch ends without a job, workers park at once until a job again
// arrives soon enough after a worker fell idle (calls from the window come
// hundreds of microseconds apart, and a core kept busy there slows the page's
// own processes). An idle pool parks every worker.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace tavorin {

class TaskPool {
 public:
  TaskPool(std::string name, size_t max_threads);
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  void spawn(std::function<void()> job);

  // Runs `fn` on the pool and blocks the caller until it has finished.
  template <typename F>
  auto run_and_wait(F&& fn) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    auto task = std::make_shared<std::packaged_task<R()>>(std::forward<F>(fn));
    auto future = task->get_future();
    spawn([task] { (*task)(); });
    return future.get();
  }

  // How many workers there are, and how many of them are parked.
  struct Counts {
    size_t threads;
    size_t parked;
  };
  Counts counts();

 private:
  void worker_loop();
  // True when a job was queued while watching.
  bool watch_queue() const;

  std::string name_;
  size_t max_threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  // jobs_.size(), read by watching workers without the lock.
  std::atomic<size_t> queued_{0};
  std::vector<std::thread> workers_;
  // Workers not running a job, and of those the ones watching the queue.
  size_t idle_ = 0;
  size_t watching_ = 0;
  // Whether a worker falling idle watches, and when one last fell idle.
  bool watch_pays_ = true;
  std::chrono::steady_clock::time_point idle_since_;
  bool stopping_ = false;
};

}  // namespace tavorin
