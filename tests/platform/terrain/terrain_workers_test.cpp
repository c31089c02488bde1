#include "platform/terrain/terrain_workers.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/base/log.hpp"

namespace dd {
namespace {

TEST(TerrainWorkers, SharesKeepTheSameThreadsAndWaitOnlyForTheirOwnJobs) {
  std::optional<TerrainWorkers> a(std::in_place, 3);
  if (a->thread_count() == 0) GTEST_SKIP() << "no threads in this build: every job runs inside queue()";
  const int threads = TerrainWorkers::pool_threads();
  EXPECT_GE(threads, 3);

  // A job of another share that cannot finish yet does not hold up this share's wait.
  std::atomic<bool> release{false}, b_done{false};
  TerrainWorkers b(3);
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
  TerrainWorkers c(3);
  std::atomic<int> ran{0};
  for (int i = 0; i < 50; ++i) c.queue([&] { ++ran; });
  c.wait_idle();
  EXPECT_EQ(ran.load(), 50);
  EXPECT_EQ(TerrainWorkers::pool_threads(), threads);
}

TEST(TerrainWorkers, WaitingThreadRunsJobsNoThreadHasTaken) {
  TerrainWorkers w(1);
  if (w.thread_count() == 0) GTEST_SKIP() << "no threads in this build";
  // Every pool thread is kept busy, so only the waiting thread can run the job queued behind them.
  std::atomic<bool> release{false};
  std::atomic<int> parked{0};
  TerrainWorkers blockers(TerrainWorkers::pool_threads());
  for (int i = 0; i < TerrainWorkers::pool_threads(); ++i)
    blockers.queue([&] {
      ++parked;
      while (!release.load()) std::this_thread::yield();
    });
  while (parked.load() < TerrainWorkers::pool_threads()) std::this_thread::yield();
  std::thread::id ran_on;
  w.queue([&] { ran_on = std::this_thread::get_id(); });
  w.wait_idle();
  EXPECT_EQ(ran_on, std::this_thread::get_id());
  release = true;
  blockers.wait_idle();
}

TEST(TerrainWorkers, AFinishedJobHasLetGoOfWhatItHeldAndAFailedOneIsLogged) {
  LogCapture log;
  TerrainWorkers w(3);
  auto held = std::make_shared<int>(7);
  for (int i = 0; i < 30; ++i) w.queue([held] { (void)*held; });
  w.queue([] { throw std::runtime_error("bad chunk"); });
  w.wait_idle();
  // The service behind a share may be destroyed as soon as the wait returns: nothing of its jobs
  // may still be alive on a pool thread by then.
  EXPECT_EQ(held.use_count(), 1);
  EXPECT_TRUE(log.has_warning("terrain: a worker job failed: bad chunk"));
  EXPECT_EQ(w.outstanding(), 0u);
}

}  // namespace
}  // namespace dd
