// The parallel scan's threads: started once and used again by the scans after, never waited
// for by a scan while another scan's tasks hold them, and no more than the free cores allow.
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

#include "db/sql/ScanThreads.h"

namespace {

using db::sql::ScanTasks;

// Runs `count` tasks that each wait until all of them have started (so each has a thread of
// its own), and gives the threads they ran on.
std::set<std::thread::id> runTogether(unsigned count) {
  std::mutex mutex;
  std::condition_variable allStarted;
  unsigned started = 0;
  std::set<std::thread::id> threads;
  ScanTasks tasks;
  for (unsigned i = 0; i < count; ++i)
    tasks.run([&] {
      std::unique_lock lock(mutex);
      threads.insert(std::this_thread::get_id());
      ++started;
      allStarted.notify_all();
      allStarted.wait(lock, [&] { return started == count; });
    });
  tasks.wait();
  return threads;
}

TEST(ScanThreads, AScanUsesTheThreadsOfTheScansBefore) {
  const std::set<std::thread::id> first = runTogether(4);
  EXPECT_EQ(first.size(), 4u);
  EXPECT_EQ(first.count(std::this_thread::get_id()), 0u);
  const size_t started = db::sql::scanThreadsStarted();
  EXPECT_GE(started, 4u);
  for (int scan = 0; scan < 3; ++scan) {
    EXPECT_EQ(runTogether(4).size(), 4u);
    EXPECT_EQ(db::sql::scanThreadsStarted(), started) << "a new thread for scan " << scan;
  }
}

// Two scans at once (two databases on two threads): the second's tasks get threads of their
// own instead of waiting for the first's, which wait for the second to have started.
TEST(ScanThreads, ScansAtTheSameTimeDoNotWaitForEachOther) {
  std::mutex mutex;
  std::condition_variable changed;
  bool secondRan = false;
  ScanTasks first;
  for (int i = 0; i < 3; ++i)
    first.run([&] {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return secondRan; });
    });
  ScanTasks second;
  second.run([&] {
    std::lock_guard lock(mutex);
    secondRan = true;
    changed.notify_all();
  });
  second.wait();
  first.wait();
  EXPECT_TRUE(secondRan);
}

TEST(ScanThreads, FreeCoresStayWithinTheMostAndAtLeastOne) {
  struct Case {
    unsigned fixed, most, expected;
  };
  for (const Case& c : {Case{4, 8, 4}, Case{12, 8, 8}, Case{1, 8, 1}, Case{4, 0, 1}}) {
    db::sql::fixFreeCores(c.fixed);
    EXPECT_EQ(db::sql::freeCores(c.most), c.expected) << c.fixed << " free, at most " << c.most;
  }
  db::sql::fixFreeCores(0);
  const unsigned measured = db::sql::freeCores(64);
  EXPECT_GE(measured, 1u);
  EXPECT_LE(measured, std::thread::hardware_concurrency());
}

}  // namespace
