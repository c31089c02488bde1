/*
 * Checks file writing, reading and folder choice against a real file system, with a temporary
 * folder for each test that writes. Writes must either replace the whole content or leave the old
 * content alone, and the number of folder entries shows whether a temporary file stayed behind.
 * Failures are checked by their message or kind, and the data folder test changes the process
 * environment and puts it back.
 */
#include "platform/files/files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/host.hpp"
#include "tests/support/test_engine.hpp"

namespace dd {
namespace {

namespace fs = std::filesystem;

// Counts direct entries only, folders included and without descending into them, which is enough
// to notice a stray temporary file beside the target.
size_t entries_in(const fs::path& dir) {
  size_t n = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

TEST(Files, AtomicWriteReplacesWholeContentAndLeavesNoTemporaryFile) {
  test::TempDir dir;
  fs::path p = dir.path() / "GameData.txt";
  ASSERT_TRUE(write_file_atomic(p, "first, longer content"));
  // The explicit length keeps the embedded zero byte; built from the literal alone, the string
  // would stop after "sh". The content is also shorter than the first, so any leftover tail would
  // show.
  ASSERT_TRUE(write_file_atomic(p, std::string("sh\0rt", 5)));
  EXPECT_EQ(read_file(p), std::string("sh\0rt", 5));
  ASSERT_TRUE(write_file_atomic(p, ""));
  EXPECT_EQ(read_file(p), "");
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(Files, FailingWriteKeepsTheOldContent) {
  test::TempDir dir;
  fs::path p = dir.path() / "GameData.txt";
  ASSERT_TRUE(write_file_atomic(p, "saved"));
  std::string err;
  set_simulated_disk_full(true);
  EXPECT_FALSE(write_file_atomic(p, "lost", &err));
  // The switch outlives the call, so it is turned off before anything else is written.
  // EXPECT_FALSE does not end the test on failure, so this line is reached either way.
  set_simulated_disk_full(false);
  EXPECT_EQ(err, "cannot write " + p.string() + ": No space left on device");
  EXPECT_EQ(read_file(p), "saved");
  EXPECT_EQ(entries_in(dir.path()), 1u);

  // A target that cannot be replaced (a folder of that name): the write fails, nothing is left behind.
  fs::create_directory(dir.path() / "taken");
  EXPECT_FALSE(write_file_atomic(dir.path() / "taken", "x", &err));
  // rfind with position 0 matches only at the start, so this is a prefix test that leaves the
  // system's own error wording open.
  EXPECT_EQ(err.rfind("cannot replace " + (dir.path() / "taken").string(), 0), 0u) << err;
  EXPECT_TRUE(fs::is_directory(dir.path() / "taken"));
  // The two entries are GameData.txt and the folder "taken".
  EXPECT_EQ(entries_in(dir.path()), 2u);
}

TEST(Files, MissingOrBlockedFolders) {
  test::TempDir dir;
  std::string err;
  fs::path missing = dir.path() / "no" / "such" / "folder" / "f.txt";
  // Writing does not create parent folders; the same write succeeds below once ensure_dir has made
  // them.
  EXPECT_FALSE(write_file_atomic(missing, "x", &err));
  EXPECT_EQ(err.rfind("cannot create " + missing.string(), 0), 0u) << err;
  EXPECT_FALSE(read_file(missing));

  EXPECT_TRUE(ensure_dir(missing.parent_path()));
  EXPECT_TRUE(ensure_dir(missing.parent_path())) << "an existing folder is fine";
  EXPECT_TRUE(write_file_atomic(missing, "x"));

  { std::ofstream(dir.path() / "plain") << "a file"; }
  // "plain" is a regular file, so no folder can be made beneath it.
  EXPECT_FALSE(ensure_dir(dir.path() / "plain" / "sub", &err));
  EXPECT_EQ(err.rfind("cannot create folder " + (dir.path() / "plain" / "sub").string(), 0), 0u) << err;
}

TEST(Files, ReadRefusesWhatIsNotAFileWithinItsLimit) {
  test::TempDir dir;
  const fs::path file = dir.path() / "f", fifo = dir.path() / "pipe";
  ASSERT_TRUE(write_file_atomic(file, std::string(100, 'a')));
  struct Case {
    fs::path path;
    size_t limit;
    ReadFailure kind;
    std::string text;
  };
  // The limit is inclusive: 100 bytes pass a limit of 100 and fail one of 99. The unlimited cases
  // must be refused by kind, since reading /dev/zero would never reach an end.
  std::vector<Case> cases = {
      {file, 100, ReadFailure::None, ""},
      {file, 99, ReadFailure::TooLarge, "is larger than 99 bytes"},
      {dir.path() / "missing", SIZE_MAX, ReadFailure::Missing, "does not exist"},
      {dir.path(), SIZE_MAX, ReadFailure::NotAFile, "is a folder, not a regular file"},
      {"/dev/zero", SIZE_MAX, ReadFailure::NotAFile, "is a device, not a regular file"},
  };
  if (test::kHostHasFifos) {
    ASSERT_TRUE(test::make_fifo(fifo));  // no writer: a blocking open would never return
    cases.push_back({fifo, SIZE_MAX, ReadFailure::NotAFile, "is a FIFO, not a regular file"});
  }
  for (const Case& c : cases) {
    // Starts with a wrong kind and text, so the successful case also proves that read_file resets
    // both.
    ReadError why{ReadFailure::Unreadable, "stale"};
    auto bytes = read_file(c.path, c.limit, &why);
    EXPECT_EQ(bytes.has_value(), c.kind == ReadFailure::None) << c.path;
    EXPECT_EQ(why.kind, c.kind) << c.path;
    EXPECT_EQ(why.text, c.text) << c.path;
  }
}

TEST(Files, DataFolderFollowsXdgDataHomeThenHome) {
  // The variables are restored afterwards; each test runs in its own process.
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    // Copies the value into a string, because the pointer from getenv may not survive the setenv
    // and unsetenv calls below.
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  const auto xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
  struct Case {
    const char* xdg;
    const char* home;
    fs::path want;
  } cases[] = {
      {"/data/x", "/home/p", "/data/x/digdeep"},
      {"", "/home/p", "/home/p/.local/share/digdeep"},
      {nullptr, "/home/p", "/home/p/.local/share/digdeep"},
      {"relative/dir", "/home/p", "/home/p/.local/share/digdeep"},  // invalid, so ignored
      {nullptr, nullptr, fs::current_path() / "digdeep-data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want.string());
    // A null entry removes the variable while "" sets it to empty; the table expects both to fall
    // back to HOME.
    c.xdg ? setenv("XDG_DATA_HOME", c.xdg, 1) : unsetenv("XDG_DATA_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    EXPECT_EQ(default_data_dir(), c.want);
  }
  xdg ? setenv("XDG_DATA_HOME", xdg->c_str(), 1) : unsetenv("XDG_DATA_HOME");
  home ? setenv("HOME", home->c_str(), 1) : unsetenv("HOME");
}

}  // namespace
}  // namespace dd
