/*
 * Checks that analytics events travel from memory to a file of JSON lines. log_event only queues;
 * the end of a frame or the engine's shutdown writes the queue out, while tail() keeps recent
 * events readable even when the file cannot be opened. The dependency check is a separate path
 * that hands a status to a callback, possibly on another thread, so the tests call wait_for_checks
 * before reading what the callback stored.
 */
#include "platform/analytics/local_analytics.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/log.hpp"
#include "platform/core/threads.hpp"
#include "platform/files/files.hpp"
#include "tests/support/test_engine.hpp"

namespace dd {
namespace {

// A file that does not exist gives an empty list, just as an empty one does, so this may be called
// before the first flush. A line that is not valid JSON makes parse throw, which fails the test.
std::vector<nlohmann::json> read_lines(const std::filesystem::path& p) {
  std::vector<nlohmann::json> out;
  auto text = read_file(p);
  if (!text) return out;
  std::istringstream in(*text);
  std::string line;
  while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
  return out;
}

TEST(LocalAnalytics, EventsBecomeJsonLinesAtTheFrameFlush) {
  test::TestEngine t;
  LocalAnalytics& a = LocalAnalytics::of(*t);
  a.log_event("KestroInitializing");
  // The newline has to be escaped in the file: written raw, it would split the event over two
  // lines and neither would parse.
  a.log_event("odd \"name\"\n");
  EXPECT_TRUE(read_lines(a.file_path()).empty());  // buffered until the frame's flush
  t->run_frame();
  auto lines = read_lines(a.file_path());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["event"], "KestroInitializing");
  EXPECT_EQ(lines[1]["event"], "odd \"name\"\n");
  std::string time = lines[0]["time"];
  ASSERT_EQ(time.size(), 24u);  // 2026-12-29T23:28:20.123Z
  EXPECT_EQ(time[10], 'T');
  EXPECT_EQ(time.back(), 'Z');
  EXPECT_EQ(a.tail().back(), "odd \"name\"\n");
  EXPECT_EQ(a.events_logged(), 2u);
}

TEST(LocalAnalytics, QuitFlushesWhatTheLastFrameLeft) {
  auto dir = std::make_shared<test::TempDir>();
  {
    // No frame runs in this block, so only the engine's destruction can write the event. The
    // shared TempDir outlives the engine and keeps the folder there to read.
    test::TestEngine t(dir);
    LocalAnalytics::of(*t).log_event("last");
  }
  auto lines = read_lines(dir->path() / LocalAnalytics::kFileName);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["event"], "last");
}

TEST(LocalAnalytics, UnwritableLogWarnsOnceKeepsEventsAndRecovers) {
  test::TestEngine t;
  LocalAnalytics& a = LocalAnalytics::of(*t);
  std::filesystem::create_directory(a.file_path());  // a folder where the file should be
  LogCapture log;
  a.log_event("one");
  t->run_frame();
  a.log_event("two");
  t->run_frame();
  EXPECT_EQ(log.warnings().size(), 1u);
  EXPECT_TRUE(log.any_contains("analytics: cannot open"));
  EXPECT_EQ(a.tail().size(), 2u);
  // No event is logged after this, so the next frame must retry the two still waiting and write
  // them in their order.
  std::filesystem::remove(a.file_path());
  t->run_frame();
  auto lines = read_lines(a.file_path());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["event"], "one");
  EXPECT_EQ(lines[1]["event"], "two");
  EXPECT_TRUE(log.has_line("analytics: writing " + a.file_path().string() + " again"));
}

TEST(LocalAnalytics, DependencyCheckCompletesOnAWorkerWithItsStatus) {
  test::TestEngine t;
  LocalAnalytics& a = LocalAnalytics::of(*t);
  // Starts at -1 so that a callback that never ran is told apart from a reported status; atomic
  // because the callback may store it from a worker.
  std::atomic<int> status{-1};
  std::thread::id worker;
  a.check_and_fix_dependencies([&](DependencyStatus s) {
    worker = std::this_thread::get_id();
    status = static_cast<int>(s);
  });
  a.wait_for_checks();
  EXPECT_EQ(status, static_cast<int>(DependencyStatus::Available));
  // Without threads the check runs inline, where it is started.
  if (kThreadsAvailable) {
    EXPECT_NE(worker, std::this_thread::get_id());
  }

  a.set_dependency_status(DependencyStatus::UnavailableUpdaterequired);
  a.check_and_fix_dependencies([&](DependencyStatus s) { status = static_cast<int>(s); });
  a.wait_for_checks();
  EXPECT_EQ(status, static_cast<int>(DependencyStatus::UnavailableUpdaterequired));
  EXPECT_STREQ(to_string(DependencyStatus::UnavailableUpdaterequired), "UnavailableUpdaterequired");
}

TEST(LocalAnalytics, NoDataFolderMeansDisabledAndMemoryOnly) {
  LocalAnalytics a{std::filesystem::path()};
  std::atomic<int> status{-1};
  a.check_and_fix_dependencies([&](DependencyStatus s) { status = static_cast<int>(s); });
  a.wait_for_checks();
  EXPECT_EQ(status, static_cast<int>(DependencyStatus::UnavailableDisabled));
  a.log_event("kept");
  EXPECT_TRUE(a.flush());
  EXPECT_EQ(a.tail().back(), "kept");
}

}  // namespace
}  // namespace dd
