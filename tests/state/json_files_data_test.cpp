/*
 * Exercises the found-items list at two levels: first the conversion between DataClass and JSON
 * text, then the JsonFiles_Data store running in a headless engine over a temporary data folder. A
 * change goes from SetData or RemoveData into the list, is committed with the preferences, and
 * reaches GameData.txt after that commit, so bytes() runs a frame before it reads. Tests of a
 * restart hand one TempDir to several StoreRuns in turn, each ending before the next begins. Where
 * a start may log something, the LogCapture is created before the StoreRun, because the store
 * reads its file while the scene loads.
 */
#include "state/json_files_data.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/base/log.hpp"
#include "platform/files/files.hpp"
#include "platform/prefs/preference_store.hpp"
#include "state/data_class.hpp"
#include "tests/support/test_engine.hpp"

namespace {

namespace fs = std::filesystem;
using dd::test::TempDir;
using dd::test::TestEngine;

// A headless run whose first scene holds the store, as the game's first scenes do.
struct StoreRun {
  // Pass a directory to start over files that an earlier run or the test itself left there;
  // without one the run gets a fresh folder of its own. Shared ownership keeps the folder alive
  // between runs.
  explicit StoreRun(std::shared_ptr<TempDir> dir = std::make_shared<TempDir>()) : t(std::move(dir)) {
    t.load("Store", [](dd::Scene& s) { s.create("JsonFiles")->add_component<JsonFiles_Data>(); });
  }
  // Dereferences the current instance, so call it only while a store is alive.
  JsonFiles_Data& store() { return *JsonFiles_Data::instance; }
  fs::path folder() const { return t.data->path() / "Json Files"; }
  fs::path file() const { return folder() / "GameData.txt"; }
  // What the file holds once the frame's commit, which it follows, is done.
  std::string bytes() {
    // Without this frame a change just made would still be waiting for its commit, and the read
    // would return the previous contents.
    t->run_frame();
    // An absent file gives "<missing>" and an empty one gives "", so a test can tell the two
    // apart.
    return dd::read_file(file()).value_or("<missing>");
  }
  TestEngine t;
};

// Creates the folder too, since some tests call this before any store has run. Binary mode keeps
// the bytes exactly as given, and the temporary stream closes at the end of its statement, so the
// file is complete when this returns.
void write_raw(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

TEST(DataClass, CompactJsonBytes) {
  struct Case {
    DataClass data;
    std::string json;
  } cases[] = {
      {{}, R"({"Items":[]})"},
      {{{{"Gold Bar", 2, 40}}}, R"({"Items":[{"ItemName":"Gold Bar","Quantity":2,"Price":40}]})"},
      {{{{"Gold Bar", 2, 40}, {"gold bar", 1, -7}}},
       R"({"Items":[{"ItemName":"Gold Bar","Quantity":2,"Price":40},{"ItemName":"gold bar","Quantity":1,"Price":-7}]})"},
      {{{{"Say \"hi\" \\ /", 1, 2147483647}}},
       R"({"Items":[{"ItemName":"Say \"hi\" \\ /","Quantity":1,"Price":2147483647}]})"},
      {{{{"tab\tnl\n\x01", 1, 0}}}, R"({"Items":[{"ItemName":"tab\tnl\n\u0001","Quantity":1,"Price":0}]})"},
      {{{{"Münze 金貨", 3, 5}}}, R"({"Items":[{"ItemName":"Münze 金貨","Quantity":3,"Price":5}]})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DataClass_ToJson(c.data), c.json);
    DataClassParse back = DataClass_FromJson(c.json);
    ASSERT_TRUE(back.data) << c.json;
    EXPECT_EQ(*back.data, c.data) << c.json;
    EXPECT_TRUE(back.dropped.empty());
  }
  // Bytes that are not UTF-8 never make a save fail.
  EXPECT_EQ(DataClass_ToJson({{{"bad\xff", 1, 1}}}),
            "{\"Items\":[{\"ItemName\":\"bad\xEF\xBF\xBD\",\"Quantity\":1,\"Price\":1}]}");
}

// A text that fails as a whole keeps nothing, while inside a readable list each record is judged
// by itself. A quantity must be a whole number above zero: 2.0 counts as 2, but 1.5, "2", 0 and a
// missing one drop the record. A bad price costs only the price, which becomes 0.
TEST(DataClass, ReadingKeepsEveryFindItCanAndNeverCrashes) {
  using Items = std::vector<Item_Data>;
  struct Case {
    std::string text;
    // Covers the text as a whole, including valid JSON of the wrong shape such as [1,2]. An empty
    // text is not unparseable: it reads as an empty list.
    bool unparseable;
    Items kept;
    size_t dropped;
    // Counts repairs, not records: where A has both quantity and price out of range and B its
    // quantity, two records give 3. A merge that also overflows is one repair: 2147483000 + 2000
    // is held at 2147483647.
    size_t repaired;
  } cases[] = {
      {"", false, {}, 0, 0},
      {R"({"Items":[{"ItemName":"A","Quantity":1,"Price":4}])", true, {}, 0, 0},                 // truncated
      {"{\"Items\":[{\"ItemName\":\"\xc3\x28\",\"Quantity\":1,\"Price\":4}]}", true, {}, 0, 0},  // not UTF-8
      {"not json", true, {}, 0, 0},
      {"[1,2]", true, {}, 0, 0},
      {R"({"Items":5})", true, {}, 0, 0},
      // A second record of a name joins the first: its place and price, the quantities added.
      {R"({"Items":[{"ItemName":"A","Quantity":1,"Price":4},{"ItemName":"B","Quantity":2,"Price":3},)"
       R"({"ItemName":"A","Quantity":9,"Price":1}]})",
       false, Items{{"A", 10, 4}, {"B", 2, 3}}, 0, 1},
      {R"({"Items":[{"ItemName":"A","Quantity":2147483000,"Price":4},{"ItemName":"A","Quantity":2000,"Price":4}]})",
       false, Items{{"A", 2147483647, 4}}, 0, 1},
      // No valid quantity: dropped.
      {R"({"Items":[{"ItemName":"A","Quantity":-2,"Price":4},{"ItemName":"B","Quantity":0,"Price":1}]})",
       false,
       {},
       2,
       0},
      {R"({"Items":[7,{"ItemName":3,"Quantity":1,"Price":1},{"ItemName":"C","Quantity":1.5,"Price":1},)"
       R"({"ItemName":"D","Price":1},{"ItemName":"E","Quantity":"2","Price":1}]})",
       false,
       {},
       5,
       0},
      // A missing or unreadable price reads as 0; counts and prices beyond the range are held at it.
      {R"({"Items":[{"ItemName":"A","Quantity":3},{"ItemName":"B","Quantity":1,"Price":"x"}]})", false,
       Items{{"A", 3, 0}, {"B", 1, 0}}, 0, 2},
      {R"({"Items":[{"ItemName":"A","Quantity":4294967296,"Price":-9999999999},)"
       R"({"ItemName":"B","Quantity":100000000000000000000,"Price":1}]})",
       false, Items{{"A", 2147483647, -2147483647 - 1}, {"B", 2147483647, 1}}, 0, 3},
      {R"({"Items":[{"ItemName":"A","Quantity":2.0,"Price":5}]})", false, Items{{"A", 2, 5}}, 0, 0},
  };
  for (const Case& c : cases) {
    DataClassParse r = DataClass_FromJson(c.text);
    EXPECT_EQ(r.unparseable, c.unparseable) << c.text;
    // A result without data is compared as an empty list; the unparseable flag checked above tells
    // that apart from a text that really lists nothing.
    EXPECT_EQ(r.data ? r.data->Items : Items{}, c.kept) << c.text;
    EXPECT_EQ(r.dropped.size(), c.dropped) << c.text;
    EXPECT_EQ(r.repaired.size(), c.repaired) << c.text;
  }
}

// Follows one store from an empty folder through adding, raising and removing records, comparing
// the whole file after each stage.
TEST(JsonFiles_Data, FirstStartCreatesFolderAndEmptyFileThenSavesEveryChange) {
  StoreRun run;
  EXPECT_TRUE(run.store().Set_Files);
  EXPECT_TRUE(run.store()._Data.Items.empty());
  // The file exists but has no bytes yet; even {"Items":[]} is not written before a first save.
  EXPECT_EQ(run.bytes(), "");

  auto& s = run.store();
  // Index -1 appends a new record.
  s.SetData({"Gold Bar", 1, 40}, -1);
  EXPECT_EQ(run.bytes(), R"({"Items":[{"ItemName":"Gold Bar","Quantity":1,"Price":40}]})");
  // A second one of the same name: the caller raises the shared record and saves it at its index.
  int i = s.CheckItem("Gold Bar");
  ASSERT_EQ(i, 0);
  Item_Data& rec = s.ItemValues(i);
  rec.Quantity += 1;
  // An index from CheckItem saves over that record instead of appending, so there is still one
  // Gold Bar, now with 1 + 1 = 2.
  s.SetData(rec, i);
  s.SetData({"gold bar", 1, 3}, -1);
  EXPECT_EQ(s.CheckItem("gold bar"), 1) << "names differing in case are different records";
  // Not found is -1, the same value that makes SetData append.
  EXPECT_EQ(s.CheckItem("Silver"), -1);
  EXPECT_EQ(
      run.bytes(),
      R"({"Items":[{"ItemName":"Gold Bar","Quantity":2,"Price":40},{"ItemName":"gold bar","Quantity":1,"Price":3}]})");

  // Spoils the file behind the store's back, so the next check can pass only if RemoveData writes
  // the file even when no name matches.
  write_raw(run.file(), "scribbled");
  s.RemoveData("Silver");  // nothing removed, but the file is rewritten
  EXPECT_EQ(
      run.bytes(),
      R"({"Items":[{"ItemName":"Gold Bar","Quantity":2,"Price":40},{"ItemName":"gold bar","Quantity":1,"Price":3}]})");
  s.RemoveData("Gold Bar");
  s.RemoveData("gold bar");
  // A list emptied by removals is written out as an empty array, unlike the zero-byte file of a
  // first start.
  EXPECT_EQ(run.bytes(), R"({"Items":[]})");
}

// The name mixes quotes, a backslash, a control character and non-ASCII letters, so it must
// survive both escaping and reading back.
TEST(JsonFiles_Data, RecordsSurviveARestartAndQuitRewritesTheFile) {
  auto dir = std::make_shared<TempDir>();
  const std::string name = "Ring \"of\" \\ \x7f Ærø";
  {
    StoreRun run(dir);
    // No frame is run after these two calls, so the records have to last through the end of the
    // run without one.
    run.store().SetData({name, 3, 12}, -1);
    run.store().SetData({"Coin", 1, 1}, -1);
  }
  {
    StoreRun run(dir);
    ASSERT_EQ(run.store()._Data.Items.size(), 2u);
    EXPECT_EQ(run.store()._Data.Items[0], (Item_Data{name, 3, 12}));
    // Nothing has changed since this run loaded the list, so text found in the emptied file later
    // must come from the rewrite at shutdown.
    write_raw(run.file(), "");
    run.t->shutdown();
    // The first 22 characters reach just past the first "ItemName": key, enough to show that a
    // non-empty list was written without spelling out the escaped name.
    EXPECT_EQ(run.bytes().substr(0, 22), R"({"Items":[{"ItemName":)")
        << "quitting writes the list, changed or not";
  }
}

// A zero-byte file is what a first start leaves behind, so meeting one again is normal: no
// warning, no copy kept aside and no rewrite.
TEST(JsonFiles_Data, EmptyFileIsLeftUntouchedUntilTheFirstSave) {
  auto dir = std::make_shared<TempDir>();
  write_raw(dir->path() / "Json Files" / "GameData.txt", "");
  dd::LogCapture log;
  StoreRun run(dir);
  EXPECT_TRUE(run.store()._Data.Items.empty());
  EXPECT_EQ(run.bytes(), "");
  EXPECT_FALSE(fs::exists(run.folder() / "GameData.txt.corrupt"));
  EXPECT_TRUE(log.warnings().empty());
}

// The first store outlives the load of another scene, so a scene that brings its own store would
// otherwise leave two of them holding separate lists.
TEST(JsonFiles_Data, SecondStoreRemovesItselfAndFirstStaysInCharge) {
  StoreRun run;
  JsonFiles_Data* first = JsonFiles_Data::instance.get();
  first->SetData({"Gem", 1, 9}, -1);
  run.t.load("Again", [](dd::Scene& s) { s.create("JsonFiles")->add_component<JsonFiles_Data>(); });
  // Gives the surplus store a frame to be gone before the components are counted.
  run.t->run_frame();
  EXPECT_EQ(JsonFiles_Data::instance.get(), first);
  EXPECT_EQ(run.t->find_components<JsonFiles_Data>().size(), 1u);
  EXPECT_EQ(first->_Data.Items.size(), 1u);
  // Destroying the store in charge also clears the instance once a frame has run; first must not
  // be used after this.
  first->object().destroy();
  run.t->run_frame();
  EXPECT_FALSE(JsonFiles_Data::instance);
}

// Covers a truncated text, bytes that are not UTF-8 and a file one byte over the size limit, which
// gets a warning of its own. In each case the store starts with an empty list.
TEST(JsonFiles_Data, UnreadableFileIsKeptAsideBeforeAnythingReplacesIt) {
  struct Case {
    std::string bytes;
    std::string warning;
  } cases[] = {
      {R"({"Items":[{"ItemName":"Gold)",
       "JsonFiles_Data: GameData.txt does not parse; kept aside as GameData.txt.corrupt"},
      {"\xff\xfe{", "JsonFiles_Data: GameData.txt does not parse; kept aside as GameData.txt.corrupt"},
      {std::string(JsonFiles_Data::kMaxFileBytes + 1, ' '),
       "JsonFiles_Data: GameData.txt is larger than 8 MiB; kept aside as GameData.txt.corrupt"},
  };
  for (const Case& c : cases) {
    auto dir = std::make_shared<TempDir>();
    fs::path folder = dir->path() / "Json Files";
    // An older copy is already in the way, and the newer unreadable file must replace it.
    write_raw(folder / "GameData.txt.corrupt", "an older one");
    write_raw(folder / "GameData.txt", c.bytes);
    dd::LogCapture log;
    StoreRun run(dir);
    EXPECT_EQ(log.warnings(), std::vector<std::string>{c.warning});
    EXPECT_TRUE(run.store()._Data.Items.empty());
    EXPECT_EQ(dd::read_file(folder / "GameData.txt.corrupt"), c.bytes);
    run.store().SetData({"Gem", 1, 9}, -1);
    EXPECT_EQ(run.bytes(), R"({"Items":[{"ItemName":"Gem","Quantity":1,"Price":9}]})");
    // Checked again after a save: replacing GameData.txt must leave the copy kept aside as it was.
    EXPECT_EQ(dd::read_file(folder / "GameData.txt.corrupt"), c.bytes);
  }
}

// Some records can be used here, so the list loads with what remains, but the original bytes are
// still kept aside because the next save will replace them. In the first case A ends with 2 + 9 =
// 11 at its first price 4, B is dropped for quantity -1, and C stays with price 0.
TEST(JsonFiles_Data, BadRecordsAreDroppedOrMendedWithWarningsAndTheOriginalKept) {
  struct Case {
    std::string original;
    std::vector<Item_Data> items;
    // Compared in order: drops come before repairs, so record 3 is reported ahead of record 2.
    // Record numbers start at 1.
    std::vector<std::string> warnings;
    // Merging keeps the full quantity and a missing price keeps the item, so neither sets this.
    bool records_lost;
  } cases[] = {
      {R"({"Items":[{"ItemName":"A","Quantity":2,"Price":4},{"ItemName":"A","Quantity":9,"Price":1},)"
       R"({"ItemName":"B","Quantity":-1,"Price":5},{"ItemName":"C","Quantity":1}]})",
       {{"A", 11, 4}, {"C", 1, 0}},
       {
           "JsonFiles_Data: GameData.txt: dropping record 3 (\"B\") has quantity -1",
           "JsonFiles_Data: GameData.txt: record 2 repeats \"A\": its quantity 9 is added to record 1",
           "JsonFiles_Data: GameData.txt: record 4 (\"C\") has no whole price: it sells for 0",
           "JsonFiles_Data: GameData.txt kept aside as GameData.txt.corrupt before its bad records are "
           "dropped",
       },
       true},
      {R"({"Items":[{"ItemName":"A","Quantity":2,"Price":4},{"ItemName":"A","Quantity":1,"Price":4}]})",
       {{"A", 3, 4}},
       {
           "JsonFiles_Data: GameData.txt: record 2 repeats \"A\": its quantity 1 is added to record 1",
           "JsonFiles_Data: GameData.txt kept aside as GameData.txt.corrupt before its records are mended",
       },
       false},
  };
  for (const Case& c : cases) {
    auto dir = std::make_shared<TempDir>();
    write_raw(dir->path() / "Json Files" / "GameData.txt", c.original);
    dd::LogCapture log;
    StoreRun run(dir);
    EXPECT_EQ(log.warnings(), c.warnings);
    EXPECT_EQ(run.store()._Data.Items, c.items);
    EXPECT_EQ(run.store().records_lost(), c.records_lost) << "only a dropped record loses finds";
    EXPECT_EQ(dd::read_file(run.folder() / "GameData.txt.corrupt"), c.original);
    // No SetData is called in this test, so the mended list has to reach the file without one.
    EXPECT_EQ(run.bytes(), DataClass_ToJson({c.items})) << "the kept list replaces the file once it is saved";
  }
}

// While commits fail, the list goes on growing in memory and the file stays at its last committed
// state, so the two differ until a commit succeeds.
TEST(JsonFiles_Data, FullDiskKeepsTheOldFileAndTheNextSaveTriesAgain) {
  StoreRun run;
  auto& s = run.store();
  s.SetData({"A", 1, 1}, -1);
  // bytes() commits A before the disk fills up, which gives a known good state to compare with.
  const std::string before = run.bytes();
  dd::LogCapture log;
  dd::set_simulated_disk_full(true);
  s.SetData({"B", 1, 2}, -1);
  s.SetData({"C", 1, 3}, -1);
  run.t->run_frames(3);
  // Switched off before the checks, so an assertion that ends the test early cannot leave the
  // simulated full disk on for later tests.
  dd::set_simulated_disk_full(false);
  EXPECT_EQ(dd::read_file(run.file()), before) << "the file follows only what was committed";
  EXPECT_EQ(s._Data.Items.size(), 3u);
  // Several frames pass with unsaved changes, yet the run of failures is reported once.
  ASSERT_EQ(log.warnings().size(), 1u);
  EXPECT_EQ(log.warnings()[0].rfind("prefs: cannot save preferences to ", 0), 0u) << log.warnings()[0];
  // Nothing is changed after the disk has room again; the frame inside bytes() is enough to commit
  // B and C along with A.
  EXPECT_EQ(DataClass_FromJson(run.bytes()).data->Items.size(), 3u);
  EXPECT_TRUE(log.has_line("prefs: preferences saved again"));
}

// The found-items list is committed with the preferences; the file follows that copy.
TEST(JsonFiles_Data, TheSavedCopyWinsOverAFileThatDisagrees) {
  auto dir = std::make_shared<TempDir>();
  {
    StoreRun run(dir);
    run.store().SetData({"Gem", 2, 9}, -1);
    EXPECT_EQ(run.bytes(), R"({"Items":[{"ItemName":"Gem","Quantity":2,"Price":9}]})");
  }
  // As a kill between a commit and the file's replacement leaves it: the file one change behind.
  write_raw(dir->path() / "Json Files" / "GameData.txt", R"({"Items":[]})");
  {
    dd::LogCapture log;
    StoreRun run(dir);
    EXPECT_EQ(run.store()._Data.Items, (std::vector<Item_Data>{{"Gem", 2, 9}}));
    // Compares all captured lines, not just warnings, so the restore must be reported once and
    // nothing else logged.
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"JsonFiles_Data: GameData.txt does not match the last saved "
                                       "game; restored from the saved copy"});
    // Reads the file directly, without running a frame, because the restore is already finished
    // when the scene has loaded.
    EXPECT_EQ(dd::read_file(run.file()), R"({"Items":[{"ItemName":"Gem","Quantity":2,"Price":9}]})");
  }
  // Without a saved copy (a store of an earlier version, or a damaged one) the file wins and the bag
  // holds what it lists.
  fs::remove(dir->path() / dd::PreferenceStore::kFileName);
  write_raw(
      dir->path() / "Json Files" / "GameData.txt",
      R"({"Items":[{"ItemName":"Gem","Quantity":2,"Price":9},{"ItemName":"Bone","Quantity":3,"Price":1}]})");
  {
    StoreRun run(dir);
    EXPECT_EQ(run.store()._Data.Items.size(), 2u);
    // The bag count is rebuilt from the quantities in the file, 2 + 3 = 5, not from the number of
    // records.
    EXPECT_EQ(dd::PreferenceStore::of(*run.t).get_int("BagFill"), 5);
  }
  // A damaged store that kept the saved copy but lost the count: the bag counts what the copy lists,
  // or it would hold finds it never fills up with.
  for (const char* suffix : {"", "-wal", "-shm"})
    fs::remove(dir->path() / (std::string(dd::PreferenceStore::kFileName) + suffix));
  {
    // Builds a store by hand with the saved list but no BagFill. The block closes it before the
    // engine opens the same file.
    dd::PreferenceStore kept(dir->path() / dd::PreferenceStore::kFileName);
    kept.put_blob(dd::BlobTable::Documents, "GameData.txt",
                  R"({"Items":[{"ItemName":"Gem","Quantity":4,"Price":9}]})");
    ASSERT_TRUE(kept.commit());
  }
  StoreRun run(dir);
  EXPECT_EQ(run.store()._Data.Items, (std::vector<Item_Data>{{"Gem", 4, 9}}));
  // The file on disk still adds up to 5, so a count of 4 shows that list and bag both come from
  // the saved copy.
  EXPECT_EQ(dd::PreferenceStore::of(*run.t).get_int("BagFill"), 4);
}

TEST(JsonFiles_Data, UnusableDataFolderKeepsTheListInMemory) {
  auto dir = std::make_shared<TempDir>();
  // A plain file takes the folder's name, so the folder cannot be created and GameData.txt has
  // nowhere to go.
  write_raw(dir->path() / "Json Files", "a file where the folder should be");
  dd::LogCapture log;
  StoreRun run(dir);
  auto& s = run.store();
  s.SetData({"A", 1, 1}, -1);
  s.SetData({"B", 1, 1}, -1);
  EXPECT_EQ(s._Data.Items.size(), 2u);
  EXPECT_EQ(s.CheckItem("B"), 1);
  EXPECT_FALSE(log.warnings().empty());
  // An upper limit, so that failed saves cannot log one line each.
  EXPECT_LE(log.warnings().size(), 2u) << "one line for the folder, one for the run of failed saves";
}

// The counter starts at 0, and each Set_File_No() adds one to the File_Number preference, which
// ReturnPlayerPref() reads back.
TEST(JsonFiles_Data, FileNumberCounts) {
  StoreRun run;
  EXPECT_EQ(run.store().ReturnPlayerPref(), 0);
  run.store().Set_File_No();
  run.store().Set_File_No();
  EXPECT_EQ(run.store().ReturnPlayerPref(), 2);
  EXPECT_EQ(dd::PreferenceStore::of(*run.t).get_int("File_Number"), 2);
}

}  // namespace
