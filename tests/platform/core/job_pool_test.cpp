#include "platform/core/job_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/base/log.hpp"

namespace dd {
namespace {

TEST(JobShare, SharesKeepTheSameThreadsAndWaitOnlyForTheirOwnJobs) {
  std::optional<JobShare> a(std::in_place, 3, "a");
  if (a->thread_count() == 0) GTEST_SKIP() << "no threads in this build: every job runs inside queue()";
  const int threads = JobShare::pool_threads();
  EXPECT_GE(threads, 3);

  // A job of another share that cannot finish yet does not hold up this share's wait.
  std::atomic<bool> release{false}, b_done{false};
  JobShare b(3, "b");
  b.queue([&] {
    while (!release.load()) std::this_thread::yield();
    b_done = true;
  });
  std::atomic<int> a_ran{0};
  for (int i = 0; i < 20; ++i) a->queue([&] { ++a_ran; });
  a->wait_idle();
  EXPECT_EQ(a->outstanding(), 0u);
  EXPECT_EQ(b.outstanding(), 1u);
  EXPECT_FALSE(b_done.load());
  EXPECT_EQ(a_ran.load(), 20);
  release = true;
  b.wait_idle();
  EXPECT_TRUE(b_done.load());

  // A scene change: the old share goes, a new one comes, and no thread is started or joined for it.
  a.reset();
  JobShare c(3, "c");
  std::atomic<int> ran{0};
  for (int i = 0; i < 50; ++i) c.queue([&] { ++ran; });
  c.wait_idle();
  EXPECT_EQ(ran.load(), 50);
  EXPECT_EQ(JobShare::pool_threads(), threads);
}

TEST(JobShare, WaitingThreadRunsJobsNoThreadHasTaken) {
  JobShare w(1, "w");
  if (w.thread_count() == 0) GTEST_SKIP() << "no threads in this build";
  // Every pool thread is kept busy, so only the waiting thread can run the job queued behind them.
  std::atomic<bool> release{false};
  std::atomic<int> parked{0};
  JobShare blockers(JobShare::pool_threads(), "blockers");
  for (int i = 0; i < JobShare::pool_threads(); ++i)
    blockers.queue([&] {
      ++parked;
      while (!release.load()) std::this_thread::yield();
    });
  while (parked.load() < JobShare::pool_threads()) std::this_thread::yield();
  std::thread::id ran_on;
  w.queue([&] { ran_on = std::this_thread::get_id(); });
  w.wait_idle();
  EXPECT_EQ(ran_on, std::this_thread::get_id());
  release = true;
  blockers.wait_idle();
}

TEST(JobShare, AFinishedJobHasLetGoOfWhatItHeldAndAFailedOneIsLogged) {
  LogCapture log;
  JobShare w(3, "digging");
  auto held = std::make_shared<int>(7);
  for (int i = 0; i < 30; ++i) w.queue([held] { (void)*held; });
  w.queue([] { throw std::runtime_error("bad chunk"); });
  w.wait_idle();
  // A share's owner may be destroyed as soon as the wait returns: nothing of its jobs
  // may still be alive on a pool thread by then.
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_TRUE(log.has_warning("digging: a worker job failed: bad chunk"));
  EXPECT_EQ(w.outstanding(), 0u);
}

}  // namespace
}  // namespace dd
