// The parallel scan's threads; see ScanThreads.h.
#include "db/sql/ScanThreads.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

namespace db::sql {

class ScanPool {
 public:
  static ScanPool& get() {
    // Made once and never destroyed: its threads outlive every scan, and the process's exit.
    static ScanPool* const pool = new ScanPool;
    return *pool;
  }

  void run(ScanTasks& tasks, std::function<void()> task) {
    std::lock_guard lock(mutex_);
    ++tasks.running_;
    jobs_.push_back({&tasks, std::move(task)});
    if (idle_ >= jobs_.size()) {
      ready_.notify_one();
      return;
    }
    std::thread([this] { serve(); }).detach();  // ends with the process
    ++started_;
  }

  size_t started() {
    std::lock_guard lock(mutex_);
    return started_;
  }

  void wait(ScanTasks& tasks) {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [&tasks] { return tasks.running_ == 0; });
  }

 private:
  struct Job {
    ScanTasks* tasks;
    std::function<void()> task;
  };

  void serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;  // before the scan waiting for its last task is told (below, under the same lock)
      ready_.wait(lock, [this] { return !jobs_.empty(); });
      --idle_;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job.task();
      job.task = nullptr;  // what it holds goes before its scan is told
      lock.lock();
      if (--job.tasks->running_ == 0) ended_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_, ended_;
  std::deque<Job> jobs_;  // guarded by mutex_
  size_t idle_ = 0;       // guarded by mutex_: threads waiting for a job
  size_t started_ = 0;    // guarded by mutex_
};

namespace {

// The threads running now on the whole machine, as the kernel counts them (the fourth field of
// /proc/loadavg, "running/total"); 0 when it cannot tell.
unsigned runningThreads() {
  std::FILE* file = std::fopen("/proc/loadavg", "re");
  if (!file) return 0;
  unsigned running = 0, total = 0;
  double averages[3];
  const bool read = std::fscanf(file, "%lf %lf %lf %u/%u", &averages[0], &averages[1], &averages[2], &running, &total) == 5;
  std::fclose(file);
  return read ? running : 0;
}

}  // namespace

void ScanTasks::run(std::function<void()> task) { ScanPool::get().run(*this, std::move(task)); }

void ScanTasks::wait() { ScanPool::get().wait(*this); }

size_t scanThreadsStarted() { return ScanPool::get().started(); }

namespace {

std::atomic<unsigned> fixedFreeCores{0};

}  // namespace

void fixFreeCores(unsigned cores) { fixedFreeCores = cores; }

unsigned freeCores(unsigned most) {
  if (const unsigned fixed = fixedFreeCores.load(); fixed > 0) return std::clamp(fixed, 1u, std::max(most, 1u));
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  unsigned cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? unsigned(CPU_COUNT(&allowed))
                                                                       : std::thread::hardware_concurrency();
  const unsigned others = std::max(runningThreads(), 1u) - 1;  // the caller is running too
  return std::clamp(cores > others ? cores - others : 1u, 1u, std::max(most, 1u));
}

uint8_t* scanBuffer(size_t bytes) {
  thread_local std::vector<uint8_t> buffer;
  if (buffer.size() < bytes) buffer.resize(bytes);
  return buffer.data();
}

}  // namespace db::sql
