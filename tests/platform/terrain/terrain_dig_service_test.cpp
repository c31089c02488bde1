/*
 * Exercises a terrain service that keeps a distance field (negative in solid ground, positive in
 * air) and meshes it chunk by chunk. A test loads a small scene into its own engine, edits the
 * ground, then checks two views of the result: the field through distance_at and the visible
 * surface through mesh vertices. Immediate edits can be checked at once, while queued ones need
 * their workers to finish and a frame to swap them in. Edited chunks reach the preference store
 * with a frame's commit, so the persistence tests run a frame before reading rows, and close one
 * engine before opening another on the same folder.
 */
#include "platform/terrain/terrain_dig_service.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <map>
#include <thread>

#include "platform/base/log.hpp"
#include "platform/files/files.hpp"
#include "platform/prefs/preference_store.hpp"
#include "platform/terrain/chunk_file.hpp"
#include "tests/platform/terrain/terrain_test_support.hpp"
#include "tests/support/host.hpp"

namespace dd {
namespace {

// Flat ground at y = 8 over a 16 m cube of 2x2x2 chunks; (8, 8, 8) is the corner all chunks share.
constexpr glm::vec3 kCorner(8.0f, 8.0f, 8.0f);

// Maps row names such as chunk_0_0_0.vox to their raw bytes. Tests that dig first run a frame
// before calling this, since the frame's commit is what carries digs into the store.
std::map<std::string, std::string> stored_chunks(test::TestEngine& t) {
  return PreferenceStore::of(*t).blobs(BlobTable::Chunks);
}

// Scans the vertices of the current chunk meshes, so it tells what is drawn, where distance_at
// tells what the volume holds. A test needs both to notice a mesh that lags behind its field. The
// comparison is strict, and with no chunk objects the answer is false.
bool vertex_inside(const TerrainDigService& s, glm::vec3 c, float r) {
  for (auto* ch : s.chunk_objects())
    for (auto& p : ch->mesh()->vertices())
      if (glm::length(p - c) < r) return true;
  return false;
}

TEST(TerrainDigService, ImmediateDigRemovesTheBallBeforeReturning) {
  test::TestEngine t;
  auto* s = test::TerrainScene{}.load(t);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->chunk_objects().size(), 4u);  // the flat surface crosses the four lower chunks' tops
  EXPECT_LT(s->distance_at({4, 7, 4}), 0.0f);
  test::dig(*s, {4, 8, 4}, 1.5f);
  EXPECT_GT(s->distance_at({4, 7, 4}), 0.0f);
  // These two heights bracket the bottom of the ball: 8 - 1.5 = 6.5, so 6.7 must be air and 6.3
  // must still be ground.
  EXPECT_GT(s->distance_at({4, 6.7f, 4}), 0.0f);
  EXPECT_LT(s->distance_at({4, 6.3f, 4}), 0.0f);
  // The mesh already shows the hole: its bottom lies at the ball's depth.
  float lowest = 100;
  // The hole spans 2.5 to 5.5 in x and z, well within the 8 m of chunk 0_0_0, so this one mesh
  // holds its whole bottom. The start value of 100 lies above the 16 m volume, so the first vertex
  // replaces it.
  for (auto& p : s->chunk_object({0, 0, 0})->mesh()->vertices()) lowest = std::min(lowest, p.y);
  EXPECT_NEAR(lowest, 6.5f, 0.05f);
  // The terrain physics tests filter their rays and overlaps by this layer; a chunk on another one
  // would not be found by them.
  for (auto* ch : s->chunk_objects()) EXPECT_EQ(ch->object().layer, layer::Terrain);
}

TEST(TerrainDigService, QueuedDigAppearsInALaterFrameAndRunsItsCompletion) {
  test::TestEngine t;
  auto* s = test::TerrainScene{}.load(t);
  int done = 0;
  // The completion captures done by reference, so done has to outlive the queued job.
  s->modify_queued(Modification{.point = kCorner, .opacity = 0.5f}, [&] { ++done; });
  // The probe covers heights 6.9 to 7.3. Flat ground has its vertices at y = 8, outside that ball,
  // so a hit can only come from a hole.
  EXPECT_FALSE(vertex_inside(*s, kCorner + glm::vec3(0, -0.9f, 0), 0.2f));
  // Workers run on their own; a frame only swaps in what they have finished.
  s->wait_for_workers();
  // Finished work must stay invisible until the frame, otherwise the mesh could change in the
  // middle of a frame's logic.
  EXPECT_FALSE(vertex_inside(*s, kCorner + glm::vec3(0, -0.9f, 0), 0.2f));
  t->run_frame();
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(vertex_inside(*s, kCorner + glm::vec3(0, -1.0f, 0), 0.2f));
  EXPECT_GT(s->distance_at(kCorner - glm::vec3(0, 0.8f, 0)), 0.0f);
}

// Neighbouring chunks are meshed separately, so their border vertices must coincide or cracks
// appear. In a closed surface, two triangles sharing an edge run along it in opposite directions,
// so the edge a to b needs a partner b to a, whichever chunk supplies it.
TEST(TerrainDigService, HoleAtAChunkCornerIsSeamless) {
  test::TestEngine t;
  auto* s = test::TerrainScene{}.load(t);
  test::dig(*s, kCorner, 2.0f);
  std::vector<const TriangleGrid*> grids;
  for (auto* ch : s->chunk_objects()) grids.push_back(ch->grid().get());
  auto edges = test::directed_edges(grids);
  // Inside the volume (away from its outer faces) every edge has its twin.
  int open = 0;
  for (auto& [k, n] : edges) {
    auto [ax, ay, az, bx, by, bz] = k;
    // The sheet of ground really does end at the volume's sides, so an edge with either end within
    // 0.3 m of x or z = 0 or 16 is left out. Height needs no such test: the surface stays between
    // about y = 6 and y = 8, far from the top and bottom faces.
    bool boundary = std::min({ax, az, bx, bz}) < 0.3f || std::max({ax, az, bx, bz}) > 15.7f;
    if (!boundary && !edges.count({bx, by, bz, ax, ay, az})) ++open;
  }
  EXPECT_EQ(open, 0);
  // Guards against an empty success: undug flat ground would pass the edge check too. The bottom
  // of the hole is at 8 - 2 = 6.
  EXPECT_TRUE(vertex_inside(*s, kCorner - glm::vec3(0, 2.0f, 0), 0.1f));
}

TEST(TerrainDigService, LaterEditsWinOverEarlierOnes) {
  test::TestEngine t;
  auto* s = test::TerrainScene{}.load(t);
  // The balls sit at x = 3, 3.5 and so on up to 5.5, at z = 3. They may still be in progress when
  // the immediate cube below is added, which is the overlap this test is about.
  for (int i = 0; i < 6; ++i) s->modify_queued(Modification{.point = {3 + i * 0.5f, 8, 3}, .size = 0.6f});
  s->modify(Modification{
      .point = {4, 8, 4}, .brush = BrushType::Cube, .action = ActionType::Add, .texture_index = 2});
  s->finish_pending();
  EXPECT_EQ(s->pending_work(), 0u);
  EXPECT_LT(s->distance_at({4, 8.9f, 4}), 0.0f);  // the added cube stands
  // This point is 0.1 m under the centre of the last ball (3 + 5 * 0.5 = 5.5) and beyond the cube,
  // so it shows that the immediate edit did not discard queued ones.
  EXPECT_GT(s->distance_at({5.5f, 7.9f, 3}), 0.0f);
}

TEST(TerrainDigService, BrushesAndActions) {
  test::TestEngine t;
  auto* s = test::TerrainScene{}.load(t);
  s->modify(Modification{.point = {4, 8, 4}, .brush = BrushType::Cube});
  // The offset is 0.9 on each axis, about 1.56 m from the centre, so a ball of radius 1 would
  // leave this point solid.
  EXPECT_GT(s->distance_at({4.9f, 7.1f, 4.9f}), 0.0f);  // a cube reaches its corners
  s->modify(Modification{.point = {12, 8, 12},
                         .brush = BrushType::Stalagmite,
                         .action = ActionType::Add,
                         .texture_index = 3,
                         .stalagmite_height = 3.0f});
  // The cone stands on the ground at y = 8 and is 3 m high, so its tip is near 11: solid at 10.5,
  // air at 11.5.
  EXPECT_LT(s->distance_at({12, 10.5f, 12}), 0.0f);
  EXPECT_GT(s->distance_at({12, 11.5f, 12}), 0.0f);
  s->modify(Modification{.point = {12, 8, 4},
                         .brush = BrushType::Stalagmite,
                         .stalagmite_height = 3.0f,
                         .stalagmite_upside_down = true});
  // No action is given here, and the default one digs. The pit narrows downwards from y = 8 to
  // about 5, so 5.5 on its axis is already air.
  EXPECT_GT(s->distance_at({12, 5.5f, 4}), 0.0f);  // upside down: a pit
  // Paint changes the texture weights, not the shape.
  float before = s->distance_at({4, 8, 12});
  s->modify(Modification{.point = {4, 8, 12}, .action = ActionType::Paint, .texture_index = 5, .size = 1.5f});
  EXPECT_FLOAT_EQ(s->distance_at({4, 8, 12}), before);
  // Chunk 0_0_1 spans 0 to 8 in x and y and 8 to 16 in z, so the painted spot is in the middle of
  // its top.
  auto* ch = s->chunk_object({0, 0, 1});
  int painted = 0;
  // Looks 1 m around the centre of a 1.5 m brush, which keeps the brush's edge out of the count. A
  // vertex counts when texture 5 holds practically its full weight.
  for (uint32_t i = 0; i < ch->mesh()->vertices().size(); ++i)
    if (glm::length(ch->mesh()->vertices()[i] - glm::vec3(4, 8, 12)) < 1.0f)
      painted += read_vertex_weights(*ch->mesh(), 0, i)[5] > 0.99f;
  EXPECT_GT(painted, 10);
}

// Both entry points must reject the same values with the same text. Each case has just one bad
// field, so the expected warning is unambiguous.
TEST(TerrainDigService, BadValuesAreIgnoredWithOneWarning) {
  test::TestEngine t;
  auto* s = test::TerrainScene{}.load(t);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const std::string pos = "terrain: ignored a modification with a position that is not a finite number";
  const std::string size =
      "terrain: ignored a modification with a size that is negative or not a finite number";
  const std::string opacity =
      "terrain: ignored a modification with an opacity that is negative or not a finite number";
  struct Case {
    glm::vec3 p;
    float opacity, size;
    std::string warning;
  } cases[] = {{{nan, 8, 4}, 1, 1, pos},    {{4, inf, 4}, 1, 1, pos},  {{4, 8, 4}, 1, -1, size},
               {{4, 8, 4}, 1, nan, size},   {{4, 8, 4}, 1, inf, size}, {{4, 8, 4}, -0.5f, 1, opacity},
               {{4, 8, 4}, nan, 1, opacity}};
  for (auto& c : cases) {
    for (bool queued : {false, true}) {
      // A fresh capture for each call makes the comparison below mean exactly one warning, not one
      // per case or one per run.
      LogCapture log;
      if (queued) {
        s->modify_queued(Modification{.point = c.p, .opacity = c.opacity, .size = c.size});
        // Waits for anything the queued path might still do, so that a late second warning would
        // be captured as well.
        s->finish_pending();
      } else {
        s->modify(Modification{.point = c.p, .opacity = c.opacity, .size = c.size});
      }
      EXPECT_EQ(log.warnings(), std::vector<std::string>{c.warning});
    }
  }
  // The last four-digit combinations aside, several cases aim at (4, 8, 4) with size 1, so had one
  // been applied, this point 0.5 m below it would be air.
  EXPECT_LT(s->distance_at({4, 7.5f, 4}), 0.0f);
}

TEST(TerrainDigService, EditsAreClippedToTheVolume) {
  test::TestEngine t;
  auto* s = test::TerrainScene{}.load(t);
  // The ball reaches down to 37 in x and z while the volume ends at 16. No chunk is touched, so
  // the frame has nothing to commit.
  s->modify(Modification{.point = {40, 8, 40}, .size = 3});  // wholly outside
  t->run_frame();
  EXPECT_TRUE(stored_chunks(t).empty());
  // Half outside: the inside part is dug, and a huge brush stays a bounded edit.
  s->modify(Modification{.point = {0, 8, 0}, .size = 2});
  // About 1.04 m from the centre and so inside the 2 m ball, although the centre itself lies on
  // the volume's edge.
  EXPECT_GT(s->distance_at({0.2f, 7, 0.2f}), 0.0f);
  // 1e30 is finite, so it is not refused like the infinite size in the test above. The work must
  // be bounded by the volume instead of by the brush.
  s->modify(Modification{.point = {8, 8, 8}, .size = 1e30f});
  EXPECT_GT(s->distance_at({8, 1, 8}), 0.0f);
  // Chunk objects exist just for chunks with a surface in them. With the whole volume turned to
  // air there is none, and the old objects have to go.
  EXPECT_TRUE(s->chunk_objects().empty());  // nothing left to mesh
}

TEST(TerrainDigService, DigsGoIntoTheFramesCommitAndComeBackWhenTheSceneLoadsAgain) {
  auto dir = std::make_shared<test::TempDir>();
  {
    // The folder is shared by three engines in turn. The braces destroy one before the next opens
    // the same store.
    test::TestEngine t(dir);
    auto* s = test::TerrainScene{}.load(t);
    t->run_frame();
    EXPECT_TRUE(stored_chunks(t).empty()) << "a fresh terrain stores nothing";
    test::dig(*s, kCorner, 1.5f);
    s->modify_queued(Modification{.point = {3, 8, 3}});
    t->run_frame();  // the frame's commit: the immediate dig now, the queued one once it is done
    // The first frame may come before the queued dig is done. Finishing it and running a second
    // frame makes sure its result is committed before the engine goes away.
    s->finish_pending();
    t->run_frame();
    auto stored = stored_chunks(t);
    EXPECT_EQ(stored.size(), 8u);  // the corner dig touches all eight chunks
    for (auto& [name, bytes] : stored) EXPECT_LE(bytes.size(), 8u * 1024u) << name;  // at most 8 KiB each
  }  // no quit: the commits alone keep it
  {
    test::TestEngine t(dir);
    auto* s = test::TerrainScene{}.load(t);
    EXPECT_GT(s->distance_at(kCorner - glm::vec3(0, 1.2f, 0)), 0.0f);
    // Belongs to the queued dig at (3, 8, 3), 0.7 m under its centre, and is out of reach of the
    // corner dig, so it proves that queued edits are stored too.
    EXPECT_GT(s->distance_at({3, 7.3f, 3}), 0.0f);
    EXPECT_TRUE(vertex_inside(*s, kCorner - glm::vec3(0, 1.5f, 0), 0.1f));
    // Loaded chunks are not dirty: only a chunk dug again is written again.
    auto& store = PreferenceStore::of(*t);
    t->run_frame();
    // Applying stored rows at load must not mark chunks as changed, or each start would write the
    // whole dug terrain again.
    EXPECT_EQ(store.last_commit_writes(), 0u);
    // The ball spans y from 6.5 to 7.5 and stays clear of the chunk's borders, so no neighbour is
    // changed and one write is expected.
    test::dig(*s, {4, 7, 12}, 0.5f);  // inside chunk 0_0_1 only
    t->run_frame();
    EXPECT_EQ(store.last_commit_writes(), 1u);
    // Empties the stored rows at once, without waiting for a frame, and leaves the volume in
    // memory alone. The next run, which starts undug, shows that shutting down does not write the
    // chunks back.
    s->delete_all_persisted_data();
    EXPECT_TRUE(stored_chunks(t).empty());
    EXPECT_GT(s->distance_at(kCorner - glm::vec3(0, 1.2f, 0)), 0.0f);  // the terrain in play stays dug
  }
  {
    test::TestEngine t(dir);
    auto* s = test::TerrainScene{}.load(t);
    EXPECT_LT(s->distance_at(kCorner - glm::vec3(0, 1.2f, 0)), 0.0f);
  }
}

// Two dug chunks stored by one run: 0_0_0 (the victim of each case) and 1_0_0.
struct TwoDugChunks {
  // Outlives the engine in the constructor, so tests can edit the stored rows and then start new
  // engines on the same folder.
  std::shared_ptr<test::TempDir> dir = std::make_shared<test::TempDir>();
  // The raw bytes of the rows for chunks 0_0_0 and 1_0_0, kept so that tests can put them back,
  // intact or damaged, under names of their choice.
  std::string victim, good;
  TwoDugChunks() {
    // Local to the constructor, so the store is closed again before a test opens it directly.
    test::TestEngine t(dir);
    auto* s = test::TerrainScene{}.load(t);
    test::dig(*s, {4, 8, 4}, 1.0f);   // chunk 0_0_0 only
    test::dig(*s, {12, 8, 4}, 1.0f);  // chunk 1_0_0 only
    t->run_frame();
    auto stored = stored_chunks(t);
    // at() throws if the row is absent, which fails the test here instead of letting it go on with
    // empty bytes.
    victim = stored.at("chunk_0_0_0.vox");
    good = stored.at("chunk_1_0_0.vox");
  }
};

struct ChunkDamage {
  const char* what;
  // Changes the victim's bytes in place; good is the intact row of the other chunk, for damage
  // that needs valid bytes with foreign coordinates.
  std::function<void(std::string& bytes, const std::string& good)> damage;
  // The reason expected in brackets in the warning.
  const char* why;
  // The row the damaged bytes are stored under. A case overrides it when the name itself is what
  // is wrong.
  const char* name = "chunk_0_0_0.vox";
};
// Valid bytes under another chunk's name count as wrong coordinates, since the coordinates inside
// must agree with the name. Appending kChunkFileMaxBytes to an already non-empty row is sure to
// pass the limit.
const ChunkDamage kChunkDamage[] = {
    {"truncated", [](std::string& b, auto&) { b.resize(b.size() - 7); }, "truncated"},
    {"short header", [](std::string& b, auto&) { b.resize(20); }, "truncated"},
    {"checksum", [](std::string& b, auto&) { b[b.size() - 3] ^= 0x40; }, "wrong checksum"},
    {"version", [](std::string& b, auto&) { b[4] = 9; }, "unsupported format version 9"},
    {"coordinates", [](std::string& b, const std::string& good) { b = good; }, "wrong chunk coordinates"},
    {"outside the volume", [](std::string&, auto&) {}, "wrong chunk coordinates", "chunk_5_0_0.vox"},
    {"absurd payload size", [](std::string& b, auto&) { b[35] = 0x7f; }, "absurd size"},
    {"absurd size", [](std::string& b, auto&) { b += std::string(kChunkFileMaxBytes, 'x'); }, "absurd size"},
};

TEST(TerrainDigService, BadStoredChunksAreSkippedWithAWarning) {
  TwoDugChunks two;
  for (auto& c : kChunkDamage) {
    SCOPED_TRACE(c.what);
    {
      // Opened without an engine to plant the rows. The scope closes it before the engine below
      // opens the same file.
      PreferenceStore store(two.dir->path() / PreferenceStore::kFileName);
      store.clear_blobs(BlobTable::Chunks);
      // A copy, so damage from one case does not carry over into the next.
      std::string bytes = two.victim;
      c.damage(bytes, two.good);
      // When the bad row has another name, the victim is stored intact beside it, to show that a
      // stray row does not spoil a valid one.
      if (std::string(c.name) != "chunk_0_0_0.vox")
        store.put_blob(BlobTable::Chunks, "chunk_0_0_0.vox", two.victim);
      store.put_blob(BlobTable::Chunks, c.name, bytes);
      store.put_blob(BlobTable::Chunks, "chunk_1_0_0.vox", two.good);
      ASSERT_TRUE(store.commit());
    }
    test::TestEngine t(two.dir);
    LogCapture log;
    auto* s = test::TerrainScene{}.load(t);
    EXPECT_EQ(log.warnings(),
              std::vector<std::string>{"terrain: skipped stored chunk " + std::string(c.name) + " (" + c.why +
                                       "); that chunk stays undug"});
    bool victim_bad = std::string(c.what) != "outside the volume";
    // Compares two truth values: with bad bytes the point must be solid, and in the case outside
    // the volume it must be dug, because there the victim's own row is intact.
    EXPECT_EQ(s->distance_at({4, 7.5f, 4}) < 0.0f, victim_bad);  // undug only when its bytes were bad
    EXPECT_GT(s->distance_at({12, 7.5f, 4}), 0.0f);              // the good chunk came back dug
  }
}

TEST(TerrainDigService, ChunkFilesOfEarlierVersionsMoveIntoTheStoreOnce) {
  TwoDugChunks two;
  // An earlier version's data folder: a file a chunk, in the same format, and no stored rows.
  auto folder = two.dir->path() / "terrain";
  ASSERT_TRUE(ensure_dir(folder));
  ASSERT_TRUE(write_file_atomic(folder / "chunk_0_0_0.vox", two.victim));
  ASSERT_TRUE(write_file_atomic(folder / "chunk_1_0_0.vox", two.good));
  // The bytes say 0_0_0 while the name says 0_0_1, hence the coordinates warning expected below.
  ASSERT_TRUE(write_file_atomic(folder / "chunk_0_0_1.vox", two.victim));
  // Compared as an ordered list, so the warning for 0_0_1 has to come before the one for 1_0_1.
  std::vector<std::string> warnings = {
      "terrain: skipped chunk file chunk_0_0_1.vox (wrong chunk coordinates); that chunk stays undug"};
  if (test::kHostHasFifos) {
    ASSERT_TRUE(test::make_fifo(folder / "chunk_1_0_1.vox"));  // a plain open would wait for ever
    warnings.push_back(
        "terrain: skipped chunk file chunk_1_0_1.vox (is a FIFO, not a regular file); that chunk stays "
        "undug");
  }
  {
    PreferenceStore store(two.dir->path() / PreferenceStore::kFileName);
    // The helper's run left rows for both chunks. They would win over the files, so the import
    // could not be seen.
    store.clear_blobs(BlobTable::Chunks);
    ASSERT_TRUE(store.commit());
  }
  {
    test::TestEngine t(two.dir);
    LogCapture log;
    auto* s = test::TerrainScene{}.load(t);
    EXPECT_EQ(log.warnings(), warnings);
    EXPECT_GT(s->distance_at({4, 7.5f, 4}), 0.0f);
    // The import becomes lasting with this frame's commit. The checks after it expect two rows,
    // for the valid files, and those files gone.
    t->run_frame();
    EXPECT_EQ(stored_chunks(t).size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(folder / "chunk_0_0_0.vox"));
    EXPECT_FALSE(std::filesystem::exists(folder / "chunk_1_0_0.vox"));
    EXPECT_TRUE(std::filesystem::exists(folder / "chunk_0_0_1.vox")) << "a bad file is left as it was";
  }
  // A stored chunk wins over a file that a kill left behind after its commit.
  ASSERT_TRUE(write_file_atomic(folder / "chunk_1_0_0.vox", two.victim));  // wrong coordinates if read
  test::TestEngine t(two.dir);
  LogCapture log;
  auto* s = test::TerrainScene{}.load(t);
  // Chunk 1_0_0 is dug, so its row was used: the file's bytes belong to 0_0_0 and could not have
  // supplied this hole.
  EXPECT_GT(s->distance_at({12, 7.5f, 4}), 0.0f);
  t->run_frame();
  // The leftover is removed even though its content was not needed, so it cannot come back as
  // terrain once the row is gone.
  EXPECT_FALSE(std::filesystem::exists(folder / "chunk_1_0_0.vox"));
}

TEST(TerrainDigService, AFailedCommitKeepsTheDigsStagedForTheNextOne) {
  auto dir = std::make_shared<test::TempDir>();
  {
    test::TestEngine t(dir);
    auto* s = test::TerrainScene{}.load(t);
    test::dig(*s, {4, 8, 4}, 1.0f);
    // Stays in force until switched off, so it is reset before the frame that is meant to succeed.
    set_simulated_disk_full(true);
    LogCapture log;
    s->persist_all();
    t->run_frame();
    set_simulated_disk_full(false);
    ASSERT_EQ(log.warnings().size(), 1u);
    // rfind with position 0 tests for a prefix; the rest of the message varies with the temporary
    // folder.
    EXPECT_EQ(log.warnings()[0].rfind("prefs: cannot save preferences to ", 0), 0u);
    // The row must remain staged after the failure. The chunk is not dug again, so the next frame
    // has nothing else to write it from.
    EXPECT_TRUE(PreferenceStore::of(*t).blob_pending(BlobTable::Chunks, "chunk_0_0_0.vox"));
    t->run_frame();
  }
  test::TestEngine t(dir);
  auto* s = test::TerrainScene{}.load(t);
  // Read by a second engine, so the dig must have reached the disk and not just the first engine's
  // memory.
  EXPECT_GT(s->distance_at({4, 7.5f, 4}), 0.0f);
}

TEST(TerrainDigService, AdoptsATerrainPreparedDuringTheSceneLoad) {
  test::TestEngine t;
  auto height = std::make_shared<HeightTerrainData>(generate_height_terrain(7, {16, 16, 16}, 33, 16));
  TerrainVolumeShape shape;
  shape.chunks = {2, 2, 2};
  // Uses the same height data as the HeightTerrain in the scene below, so the prepared ground and
  // the scene's own source agree.
  TerrainSource src{height, glm::vec3(0.0f), 0.0f};
  int idx = t->scenes().add({"Prepared",
                             [height](Scene& s) {
                               s.create("Height")->add_component<HeightTerrain>()->data = height;
                               auto* o = s.create("Terrain");
                               o->add_component<TerrainDigSettings>()->chunks = {2, 2, 2};
                               o->add_component<TerrainDigService>();
                             },
                             [shape, src](LoadProgress& p) { return prepare_terrain(shape, src, p); }});
  auto load = t->scenes().load_async("Prepared");
  float last = 0;
  // The load is held back until allow_activation, so this loop ends when the preparation is done
  // and 0.9 is reached. On the way progress may pause but must not go back.
  while (load->progress() < 0.9f) {
    EXPECT_GE(load->progress(), last);
    last = load->progress();
    t->run_frame();
  }
  load->allow_activation();
  LogCapture log;
  // The loader's worker may still be handing its result over; frames keep coming until it has.
  for (int i = 0; i < 1000000 && !load->is_done(); ++i) t->run_frame();
  t->run_frame();
  ASSERT_EQ(t->scenes().active_scene_name(), "Prepared");
  EXPECT_TRUE(log.warnings().empty());
  auto* s = t->find_component<TerrainDigService>();
  ASSERT_NE(s, nullptr);
  (void)idx;
  // The same ground as generating it on the spot.
  test::TestEngine t2;
  auto* fresh = test::TerrainScene{{2, 2, 2}, 0, height, nullptr}.load(t2);
  ASSERT_EQ(s->chunk_objects().size(), fresh->chunk_objects().size());
  // Positions are compared exactly, without a tolerance: the prepared path and the direct one must
  // compute the same values, not merely similar ones.
  for (auto* ch : fresh->chunk_objects())
    EXPECT_EQ(s->chunk_object(ch->coord())->grid()->positions, ch->grid()->positions);
  EXPECT_EQ(s->distance_at({5, 6, 5}), fresh->distance_at({5, 6, 5}));
}

// The scene builder's preparation of TerrainScene's flat volume, from `stored`.
std::shared_ptr<PreparedTerrain> prepare_flat(StoredChunks stored) {
  // The 2x2x2 chunks and the ground height of 8 have to match what TerrainScene builds, or the
  // preparation would describe a different terrain.
  TerrainVolumeShape shape;
  shape.chunks = {2, 2, 2};
  return prepare_volume(shape, {nullptr, glm::vec3(0.0f), 8.0f}, nullptr, std::move(stored));
}

TEST(TerrainDigService, ThePreparationMeshesStoredChunksAsTheDiggingRunShowedThem) {
  auto dir = std::make_shared<test::TempDir>();
  std::map<std::string, std::vector<glm::vec3>> shown;  // by chunk name
  {
    test::TestEngine t(dir);
    auto* s = test::TerrainScene{}.load(t);
    test::dig(*s, {4, 8, 4}, 1.0f);
    test::dig(*s, kCorner, 1.5f);
    t->run_frame();
    // Records the surface as the digging run drew it, after edits made one by one. The second run
    // has just the stored bytes to rebuild it from.
    for (auto* ch : s->chunk_objects())
      shown[chunk_file_name(ch->coord())].assign(ch->grid()->positions.begin(), ch->grid()->positions.end());
  }
  test::TestEngine t(dir);
  auto prepared = prepare_flat(TerrainDigService::stored_chunks(*t));
  EXPECT_EQ(prepared->applied.size(), 8u);  // the corner dig reached every chunk
  std::map<std::string, std::shared_ptr<Mesh>> meshes;
  // Keeps hold of the prepared meshes by chunk name before the scene takes them over, so that
  // identity can be checked afterwards.
  for (auto& m : prepared->meshes) meshes[chunk_file_name(m.chunk)] = m.mesh;
  LogCapture log;
  test::TerrainScene scene;
  scene.prepared = prepared;
  auto* s = scene.load(t);
  EXPECT_TRUE(log.warnings().empty());
  EXPECT_GT(s->distance_at({4, 7.7f, 4}), 0.0f);
  ASSERT_EQ(s->chunk_objects().size(), shown.size());
  for (auto* ch : s->chunk_objects()) {
    // Compares pointers, not contents: the scene must use the very mesh objects the preparation
    // made.
    EXPECT_EQ(ch->mesh(), meshes[chunk_file_name(ch->coord())]);  // nothing meshed again on the main thread
    // Exact equality means that storing and reading back a chunk must not move a vertex, or the
    // ground would shift slightly after a restart.
    EXPECT_EQ(std::vector<glm::vec3>(ch->grid()->positions.begin(), ch->grid()->positions.end()),
              shown[chunk_file_name(ch->coord())]);
  }
}

// The store may change between the copy a preparation read and the scene's creation (a load started
// while the scene before it was still staging digs); the store wins.
TEST(TerrainDigService, WhatTheStoreHoldsWhenTheSceneStartsWinsOverThePreparedCopy) {
  TwoDugChunks two;
  struct Case {
    const char* what;
    StoredChunks prepared_from;  // what the preparation read
    StoredChunks stored;         // what the store holds when the scene starts
    bool dug_0, dug_1;
    // True for the cases where the prepared copy holds a chunk that the store has lost. A new or
    // changed row can be applied over the prepared volume, but a removed one leaves nothing to
    // apply that would fill its hole again.
    bool generated_again;
  };
  // In the second case chunk 0_0_0 is prepared from the bytes of 1_0_0. They serve as a copy that
  // differs from the row the store holds at the start.
  const Case cases[] = {
      {"a chunk dug since",
       {{"chunk_1_0_0.vox", two.good}},
       {{"chunk_0_0_0.vox", two.victim}, {"chunk_1_0_0.vox", two.good}},
       true,
       true,
       false},
      {"a chunk dug further",
       {{"chunk_0_0_0.vox", two.good}, {"chunk_1_0_0.vox", two.good}},
       {{"chunk_0_0_0.vox", two.victim}, {"chunk_1_0_0.vox", two.good}},
       true,
       true,
       false},
      {"a chunk no longer stored",
       {{"chunk_0_0_0.vox", two.victim}, {"chunk_1_0_0.vox", two.good}},
       {{"chunk_1_0_0.vox", two.good}},
       false,
       true,
       true},
      {"the store cleared",
       {{"chunk_0_0_0.vox", two.victim}, {"chunk_1_0_0.vox", two.good}},
       {},
       false,
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      PreferenceStore store(two.dir->path() / PreferenceStore::kFileName);
      store.clear_blobs(BlobTable::Chunks);
      for (auto& [name, bytes] : c.stored) store.put_blob(BlobTable::Chunks, name, bytes);
      ASSERT_TRUE(store.commit());
    }
    test::TestEngine t(two.dir);
    // Opened before the preparation, so the foreign bytes in the second case must cause no warning
    // there or during the load.
    LogCapture log;
    test::TerrainScene scene;
    scene.prepared = prepare_flat(c.prepared_from);
    auto* s = scene.load(t);
    EXPECT_TRUE(log.warnings().empty());
    // The empty check comes first because back() on an empty list is undefined. Comparing with
    // generated_again also catches a needless regeneration, not just an absent one.
    EXPECT_EQ(!log.lines().empty() &&
                  log.lines().back() ==
                      "terrain: the stored terrain changed while the scene loaded; generating it again",
              c.generated_again);
    EXPECT_EQ(s->distance_at({4, 7.5f, 4}) > 0.0f, c.dug_0);
    EXPECT_EQ(s->distance_at({12, 7.5f, 4}) > 0.0f, c.dug_1);
    // The meshes show the same ground as the volume.
    EXPECT_EQ(vertex_inside(*s, {4, 7, 4}, 0.2f), c.dug_0);  // the holes' bottoms
    EXPECT_EQ(vertex_inside(*s, {12, 7, 4}, 0.2f), c.dug_1);
  }
}

}  // namespace
}  // namespace dd
