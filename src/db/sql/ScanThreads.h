// The threads of the parallel scan (ParallelScan.h): started the first time a scan needs them
// and kept for the process, so that a scan costs no thread start, no fresh stack and no fresh
// buffer after the first; and how many of them a scan may use now.
//
// A task handed to the pool runs on a thread that is idle, or on a new one when none is: a scan
// never waits for another scan's tasks. Threads that are done wait for the next task; they end
// with the process. Each thread keeps the buffer it reads runs of pages into (scanBuffer), at
// most Limits::scanReadBytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace db::sql {

// Tasks of one scan on the threads of the pool.
class ScanTasks {
 public:
  ScanTasks() = default;
  ~ScanTasks() { wait(); }
  ScanTasks(const ScanTasks&) = delete;
  ScanTasks& operator=(const ScanTasks&) = delete;

  // Runs `task` on a thread of the pool.
  void run(std::function<void()> task);
  // Returns once every task run has returned and its thread is idle again (so the next scan
  // finds it idle and starts no thread of its own).
  void wait();

 private:
  friend class ScanPool;
  size_t running_ = 0;  // guarded by the pool's mutex
};

// How many threads the pool has started since the process began.
size_t scanThreadsStarted();

// The cores this process may run on that are free now: those of its CPU affinity, less the
// threads of the whole machine that are running now besides the caller (the kernel's count),
// at least 1 and at most `most`.
unsigned freeCores(unsigned most);
// Fixes the count freeCores starts from, for tests that must see scans use threads whatever
// the machine's load; 0 (the default) counts them again at each scan.
void fixFreeCores(unsigned cores);

// The calling thread's buffer of `bytes` for runs of pages, kept from one scan to the next.
uint8_t* scanBuffer(size_t bytes);

}  // namespace db::sql
