// TaskPool: a worker pool that grows when every worker is busy.
//
// Commands wait on files, child processes and the network; a fixed pool would let
// a handful of slow calls starve every other command. A new worker is started
// whenever a job arrives and no worker is idle, up to `max_threads`; past that,
// jobs queue. Workers live until the process ends.
#pragma once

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

 private:
  void worker_loop();

  std::string name_;
  size_t max_threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> workers_;
  size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace tavorin
