#include "platform/base/log.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "platform/files/files.hpp"
#include "tests/support/host.hpp"
#include "tests/support/test_engine.hpp"

namespace dd {
namespace {

// What the process writes to one of its standard streams while it lives (the fd is pointed at a file).
class StreamCatch {
 public:
  StreamCatch(FILE* stream, const std::filesystem::path& file) : stream_(stream), file_(file) {
    std::fflush(stream_);
    saved_ = ::dup(::fileno(stream_));
    std::FILE* f = std::fopen(file.c_str(), "w");
    ::dup2(::fileno(f), ::fileno(stream_));
    std::fclose(f);
  }
  ~StreamCatch() { release(); }
  std::string release() {
    if (saved_ >= 0) {
      std::fflush(stream_);
      ::dup2(saved_, ::fileno(stream_));
      ::close(saved_);
      saved_ = -1;
    }
    return read_file(file_).value_or("");
  }

 private:
  FILE* stream_;
  std::filesystem::path file_;
  int saved_ = -1;
};

TEST(Log, TheFileKeepsEveryLineTheConsoleWarningsAndNoticesAndAllWhenVerbose) {
  test::TempDir dir;
  const auto file = dir.path() / "digdeep.log";
  ASSERT_TRUE(Log::set_file(file));
  for (bool verbose : {false, true}) {
    Log::set_stderr(true);
    Log::set_verbose(verbose);
    std::optional<StreamCatch> err, out;
    if (test::kHostRedirectsStdStreams) {
      err.emplace(stderr, dir.path() / "err");
      out.emplace(stdout, dir.path() / "out");
    }
    Log::line("Coins   true");
    Log::warning("prefs: something is off");
    Log::notice("[bot] summary");
    Log::set_stderr(false);
    Log::set_verbose(false);
    if (!err) continue;  // only the file is checked where the streams cannot be caught
    const std::string e = err->release(), o = out->release();
    EXPECT_EQ(e, verbose ? "Coins   true\nwarning: prefs: something is off\n"
                         : "warning: prefs: something is off\n");
    EXPECT_EQ(o, "[bot] summary\n");
  }
  Log::set_file({});
  const std::string each = "Coins   true\nwarning: prefs: something is off\n[bot] summary\n";
  EXPECT_EQ(read_file(file), each + each);
}

TEST(Log, TheFileRotatesAtItsCapAndAFifoIsRefused) {
  test::TempDir dir;
  const auto file = dir.path() / "digdeep.log";
  Log::set_stderr(false);
  ASSERT_TRUE(Log::set_file(file, 100));
  const std::string line(19, 'x');  // 20 bytes with its newline
  for (int i = 0; i < 12; ++i) Log::line(line);
  Log::set_file({});
  // Five lines fill the cap; the sixth starts a new file and the full one goes aside, replacing the last.
  EXPECT_EQ(std::filesystem::file_size(file), 2u * 20);
  EXPECT_EQ(std::filesystem::file_size(file.string() + ".1"), 5u * 20);

  if (!test::kHostHasFifos) return;
  const auto fifo = dir.path() / "pipe.log";
  ASSERT_TRUE(test::make_fifo(fifo));
  EXPECT_FALSE(Log::set_file(fifo)) << "a FIFO with no reader would stop the game at its first line";
  Log::line("goes nowhere, and nothing waits");
}

}  // namespace
}  // namespace dd
