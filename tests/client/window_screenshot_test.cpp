// The real game in its window, under SDL's offscreen driver (a software OpenGL context, no display):
// a scripted run takes pictures of the main menu and of the game after a dig, and the pictures must
// show what the snapshot of the same moment says is there — every visible text in its label's colour
// inside the label's rectangle, ground colours below the horizon, and the yellow outline around the
// item the player aims at. A machine without a GL context fails this test unless
// DIGDEEP_ALLOW_NO_GL=1 says that is expected.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <glm/glm.hpp>
#include <glm/gtx/component_wise.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/game_process.hpp"

namespace dd::test {
namespace {

struct Picture {
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  glm::ivec3 at(int x, int y) const {
    const unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
    return {p[0], p[1], p[2]};
  }
};

Picture load_png(const std::filesystem::path& file) {
  Picture p;
  int n = 0;
  unsigned char* data = stbi_load(file.string().c_str(), &p.w, &p.h, &n, 3);
  if (!data) return p;
  p.rgb.assign(data, data + static_cast<size_t>(p.w) * p.h * 3);
  stbi_image_free(data);
  return p;
}

struct Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // [x0, x1) x [y0, y1), clipped to the picture
  bool empty() const { return x1 <= x0 || y1 <= y0; }
};

Box clip(const Picture& p, float x, float y, float w, float h) {
  return {std::max(0, static_cast<int>(x)), std::max(0, static_cast<int>(y)),
          std::min(p.w, static_cast<int>(x + w)), std::min(p.h, static_cast<int>(y + h))};
}

bool near(glm::ivec3 a, glm::ivec3 b, int tolerance) {
  glm::ivec3 d = glm::abs(a - b);
  return d.x <= tolerance && d.y <= tolerance && d.z <= tolerance;
}

int count(const Picture& p, const Box& b, const std::function<bool(glm::ivec3)>& test) {
  int n = 0;
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x) n += test(p.at(x, y));
  return n;
}

glm::ivec3 to_rgb(const nlohmann::json& c) {
  return {static_cast<int>(std::lround(c[0].get<double>() * 255)),
          static_cast<int>(std::lround(c[1].get<double>() * 255)),
          static_cast<int>(std::lround(c[2].get<double>() * 255))};
}

// Every active label with a text must show pixels of its colour inside its rectangle, with other
// pixels around them (the text, not a filled box). Returns how many labels were checked.
int expect_texts_where_the_snapshot_says(const Picture& pic, const nlohmann::json& snap,
                                         const std::string& what) {
  int checked = 0;
  for (const auto& u : snap["ui"]) {
    if (u["kind"] != "Label" || !u["active"].get<bool>() || !u.contains("rect") || !u.contains("color"))
      continue;
    std::string text = u["text"];
    if (text.find_first_not_of(" \t\n") == std::string::npos || u["color"][3].get<double>() < 0.9) continue;
    const auto& r = u["rect"];
    Box b = clip(pic, r[0], r[1], r[2], r[3]);
    if (b.empty()) continue;
    glm::ivec3 ink = to_rgb(u["color"]);
    int inked = count(pic, b, [&](glm::ivec3 c) { return near(c, ink, 40); });
    int others = count(pic, b, [&](glm::ivec3 c) { return !near(c, ink, 80); });
    EXPECT_GE(inked, 12) << what << ": no pixels of the text \"" << text << "\" (" << u["path"]
                         << ") in its rect";
    EXPECT_GE(others, 12) << what << ": \"" << text << "\" (" << u["path"] << ") is a filled box, not a text";
    ++checked;
  }
  return checked;
}

// Greens of grass and browns of earth, as the terrain's layers are drawn in daylight and in the shade
// of a hole.
bool ground(glm::ivec3 c) {
  bool green = c.y > c.x + 8 && c.y > c.z + 8;
  bool brown = c.x >= c.y && c.y >= c.z && c.x - c.z > 12;
  return green || brown;
}

// The pixels of the view below the horizon that no UI object covers.
double ground_share(const Picture& p, const nlohmann::json& snap) {
  std::vector<Box> ui;
  for (const auto& u : snap["ui"])
    if (u["active"].get<bool>() && u.contains("rect") && u["kind"] != "Canvas" && u["kind"] != "Rect") {
      const auto& r = u["rect"];
      ui.push_back(clip(p, r[0], r[1], r[2], r[3]));
    }
  int total = 0, earth = 0;
  for (int y = p.h / 2; y < p.h; y += 2)
    for (int x = 0; x < p.w; x += 2) {
      bool covered = false;
      for (const Box& b : ui) covered = covered || (x >= b.x0 && x < b.x1 && y >= b.y0 && y < b.y1);
      if (covered) continue;
      ++total;
      earth += ground(p.at(x, y));
    }
  return total ? static_cast<double>(earth) / total : 0.0;
}

// The outline colour the game gives every buried item, around the screen's centre where `aim` puts it.
int outline_pixels(const Picture& p) {
  const glm::ivec3 outline(255, 219, 64);
  Box centre = clip(p, p.w / 2.0f - 90, p.h / 2.0f - 60, 180, 120);
  return count(p, centre, [&](glm::ivec3 c) { return near(c, outline, 45); });
}

glm::dvec3 mean_colour(const Picture& p, const Box& b) {
  glm::dvec3 sum(0.0);
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x) sum += glm::dvec3(p.at(x, y));
  const double n = std::max(1, (b.x1 - b.x0) * (b.y1 - b.y0));
  return sum / n;
}

double brightness(glm::ivec3 c) {
  return (c.x + c.y + c.z) / 3.0;
}

// Whether the rect of a snapshot's UI entry covers the pixel.
bool covered_by_ui(const nlohmann::json& snap, int x, int y) {
  for (const auto& u : snap["ui"]) {
    if (!u["active"].get<bool>() || !u.contains("rect") || u["kind"] == "Canvas" || u["kind"] == "Rect")
      continue;
    const auto& r = u["rect"];
    if (x >= r[0].get<double>() && x < r[0].get<double>() + r[2].get<double>() && y >= r[1].get<double>() &&
        y < r[1].get<double>() + r[3].get<double>())
      return true;
  }
  return false;
}

// Sets an environment variable for the processes started while it lives, appended to what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    if (old) old_ = old;
    setenv(name, old_ ? (*old_ + ":" + value).c_str() : value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Runs `script` in the offscreen window at 1280x720 on a fresh data folder under `d`.
GameRun run_in_window(const TempDir& d, const std::string& script) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::ofstream(d.path() / "scenario.txt") << script;
  // The software GL driver keeps a few hundred bytes it never frees, and once it is unloaded at exit
  // the leak checker of a sanitizer build cannot tell them from the game's; the game's own memory is
  // checked by the headless runs.
  ScopedEnv no_leak_check("ASAN_OPTIONS", "detect_leaks=0");
  return run_game_raw({"--data-dir", (d.path() / "game").string(), "--consent", "not-required", "--ads",
                       "fill=0", "--script", (d.path() / "scenario.txt").string(), "--size", "1280x720"});
}

// A machine without a GL context skips the test where DIGDEEP_ALLOW_NO_GL=1 says that is expected.
#define SKIP_OR_FAIL_WITHOUT_A_WINDOW(run)                                                               \
  if ((run).output.find("no window could be opened") != std::string::npos) {                             \
    const char* allow = std::getenv("DIGDEEP_ALLOW_NO_GL");                                              \
    if (allow && std::string(allow) == "1") GTEST_SKIP() << "no OpenGL context here:\n" << (run).output; \
    FAIL() << "the window could not be opened (set DIGDEEP_ALLOW_NO_GL=1 where that is expected):\n"     \
           << (run).output;                                                                              \
  }

TEST(WindowScreenshots, MenuAndGameShowWhatTheSnapshotHolds) {
  TempDir d;
  auto file = [&](const char* name) { return (d.path() / name).string(); };
  // Into the game straight from the menu with the widest shovel's dig size, so a few swings free the
  // coin under the first dig spot (a second of them: the player sinks into the hole it digs and the
  // shovel goes deeper with it); then a look over the ground, and one at the freed coin.
  const std::string script =
      "wait 5\n"
      "screenshot " +
      file("menu.png") +
      "\n"
      "dump " +
      file("menu.json") +
      "\n"
      "pref DigRadius float 0.8\n"
      "load runtime-scene\n"
      "frames 2\n"
      "teleport 0 13.2 -0.2\n"
      "look 0 0\n"
      "wait 0.5\n"
      "screenshot " +
      file("ground.png") +
      "\n"
      "dump " +
      file("ground.json") +
      "\n"
      "aim 0\n"
      "press F\n"
      "wait 1\n"
      "press F\n"
      "wait 1\n"
      "walk 0 1 0.6\n"
      "wait 1.5\n"
      "aim 0\n"
      "wait 0.2\n"
      "screenshot " +
      file("item.png") +
      "\n"
      "dump " +
      file("item.json") +
      "\n"
      "quit\n";
  GameRun run = run_in_window(d, script);
  SKIP_OR_FAIL_WITHOUT_A_WINDOW(run);
  ASSERT_EQ(run.exit_code, 0) << run.output;

  Picture menu = load_png(file("menu.png")), ground_view = load_png(file("ground.png")),
          item = load_png(file("item.png"));
  nlohmann::json menu_snap = read_json(file("menu.json")), ground_snap = read_json(file("ground.json")),
                 item_snap = read_json(file("item.json"));
  ASSERT_FALSE(menu.rgb.empty() || ground_view.rgb.empty() || item.rgb.empty()) << run.output;
  ASSERT_FALSE(menu_snap.is_null() || ground_snap.is_null() || item_snap.is_null());
  EXPECT_EQ(menu.w, 1280);
  EXPECT_EQ(menu.h, 720);

  EXPECT_EQ(menu_snap["scene"], "MainMenu");
  EXPECT_GE(expect_texts_where_the_snapshot_says(menu, menu_snap, "menu"), 5);
  EXPECT_LT(ground_share(menu, menu_snap), 0.2) << "the menu shows no terrain";

  ASSERT_EQ(ground_snap["scene"], "runtime-scene");
  EXPECT_GE(expect_texts_where_the_snapshot_says(ground_view, ground_snap, "game"), 8);
  EXPECT_GT(ground_share(ground_view, ground_snap), 0.8) << "no terrain below the horizon";
  EXPECT_LT(outline_pixels(ground_view), 5) << "an outline with nothing aimed at";
  // Looking level, the sky a little above the hills and the sky near the top of the view differ: a
  // gradient, not one flat colour.
  glm::dvec3 high = mean_colour(ground_view, clip(ground_view, 560, 2, 160, 24)),
             low = mean_colour(ground_view, clip(ground_view, 560, 250, 160, 24));
  EXPECT_GT(glm::compMax(glm::abs(high - low)), 10.0)
      << "a flat sky: " << high.x << "," << high.y << "," << high.z << " at the top, " << low.x << ","
      << low.y << "," << low.z << " lower down";
  EXPECT_GT(low.z, low.x) << "the sky is blue";

  ASSERT_EQ(item_snap["items"][0]["state"], 2) << "the coin was not dug free";
  EXPECT_GE(expect_texts_where_the_snapshot_says(item, item_snap, "aimed item"), 8);
  EXPECT_GT(ground_share(item, item_snap), 0.6) << "the hole's earth is missing";
  EXPECT_GE(outline_pixels(item), 40) << "the aimed coin has no outline";
}

// A stall's shadow, the held tool before and after equipping another shovel, and the wall of a hole
// dug about 1.5 m deep, each in the real window.
TEST(WindowScreenshots, ShadowsToolsAndDugWallsLookRight) {
  TempDir d;
  auto file = [&](const char* name) { return (d.path() / name).string(); };
  const std::string script =
      "pref DigRadius float 0.8\n"
      "pref CoinCounter int 500\n"
      "load runtime-scene\n"
      "frames 2\n"
      // The stalls behind the start, with shadows and then without them.
      "teleport 0 13.2 -0.2\n"
      "look 180 15\n"
      "wait 0.3\n"
      "screenshot " +
      file("lit.png") +
      "\n"
      "pref GraphicsQuality int 0\n"
      "wait 0.3\n"
      "screenshot " +
      file("flat.png") +
      "\n"
      "pref GraphicsQuality int 2\n"
      // The held tool, then the third shovel bought and equipped in the shop.
      "look 0 30\n"
      "wait 0.3\n"
      "screenshot " +
      file("tool1.png") +
      "\n"
      "dump " +
      file("tool1.json") +
      "\n"
      "press Tab\n"
      "wait 0.5\n"
      "click Canvas/SellShop/Shop/List/Shovels/Shovel3\n"
      "click Canvas/SellShop/Shop/PriceBtn\n"
      "wait 0.5\n"
      "click Canvas/SellShop/Shop/EquipBtn\n"
      "wait 1\n"
      "click Canvas/SellShop/Close\n"
      "wait 0.5\n"
      "look 0 30\n"
      "wait 0.3\n"
      "screenshot " +
      file("tool3.png") +
      "\n"
      "dump " +
      file("tool3.json") +
      "\n"
      // Straight down for a few swings, then a look at the wall from inside.
      "teleport 0 13.2 -3\n"
      "look 0 85\n"
      "wait 0.3\n"
      "dump " +
      file("top.json") +
      "\n"
      "press F\n"
      "wait 1.4\n"
      "press F\n"
      "wait 1\n"
      "look 0 35\n"
      "wait 0.3\n"
      "screenshot " +
      file("wall.png") +
      "\n"
      "dump " +
      file("wall.json") +
      "\n"
      "quit\n";
  GameRun run = run_in_window(d, script);
  SKIP_OR_FAIL_WITHOUT_A_WINDOW(run);
  ASSERT_EQ(run.exit_code, 0) << run.output;
  Picture lit = load_png(file("lit.png")), flat = load_png(file("flat.png")),
          tool1 = load_png(file("tool1.png")), tool3 = load_png(file("tool3.png")),
          wall = load_png(file("wall.png"));
  nlohmann::json tool1_snap = read_json(file("tool1.json")), tool3_snap = read_json(file("tool3.json")),
                 top_snap = read_json(file("top.json")), wall_snap = read_json(file("wall.json"));
  for (const Picture* p : {&lit, &flat, &tool1, &tool3, &wall}) ASSERT_FALSE(p->rgb.empty()) << run.output;

  // The shadow: ground under the stalls that the sun does not reach is darker than the open ground
  // beside it, where the picture without shadows shows the same ground equally lit.
  {
    Box b = clip(lit, 0, 330, 1280, 200);
    int shaded = 0;
    double shaded_light = 0, open_light = 0;
    int open = 0;
    for (int y = b.y0; y < b.y1; y += 2)
      for (int x = b.x0; x < b.x1; x += 2) {
        if (!ground(flat.at(x, y)) || covered_by_ui(tool1_snap, x, y)) continue;
        double with = brightness(lit.at(x, y)), without = brightness(flat.at(x, y));
        if (with < 0.7 * without) {
          ++shaded;
          shaded_light += with;
        } else if (with > 0.9 * without) {
          ++open;
          open_light += with;
        }
      }
    ASSERT_GT(shaded, 300) << "no stall casts a shadow";
    ASSERT_GT(open, 300);
    EXPECT_LT(shaded_light / shaded, 0.75 * open_light / open) << "the shadow is not darker than open ground";
  }

  // The tool in the hand follows the equipped shovel.
  {
    EXPECT_EQ(tool1_snap["prefs"].value("SelectedShovel", 1), 1);
    ASSERT_EQ(tool3_snap["prefs"]["SelectedShovel"], 3) << "the third shovel was not equipped";
    Box hand = clip(tool1, 640, 480, 640, 240);
    int changed = 0;
    for (int y = hand.y0; y < hand.y1; ++y)
      for (int x = hand.x0; x < hand.x1; ++x)
        if (!covered_by_ui(tool1_snap, x, y) && !near(tool1.at(x, y), tool3.at(x, y), 40)) ++changed;
    EXPECT_GT(changed, 400) << "the held tool looks the same with another shovel equipped";
  }

  // The wall of the hole is earth, not grass.
  {
    const double drop =
        top_snap["player"]["position"][1].get<double>() - wall_snap["player"]["position"][1].get<double>();
    ASSERT_GT(drop, 1.3) << "the hole is not deep enough to judge its wall";
    ASSERT_LT(drop, 3.5);
    Box centre = clip(wall, 340, 200, 600, 300);
    int total = 0, green = 0, earth = 0;
    for (int y = centre.y0; y < centre.y1; y += 2)
      for (int x = centre.x0; x < centre.x1; x += 2) {
        if (covered_by_ui(wall_snap, x, y)) continue;
        glm::ivec3 c = wall.at(x, y);
        ++total;
        green += c.y > c.x + 8 && c.y > c.z + 8;
        earth += c.x >= c.y && c.y >= c.z && c.x - c.z > 12;
      }
    ASSERT_GT(total, 1000);
    EXPECT_LT(green, total / 20) << "the hole's wall is green";
    EXPECT_GT(earth, total / 2) << "the hole's wall is not soil-coloured";
  }
}

TEST(WindowScreenshots, AScreenshotCommandHeadlessStopsTheRunNamingTheLine) {
  TempDir d;
  GameRun run = run_script(d, "wait 0.1\nscreenshot " + (d.path() / "x.png").string() + "\n");
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_NE(run.output.find("scenario line 2: screenshots need the window (drop --headless)"),
            std::string::npos)
      << run.output;
  EXPECT_FALSE(std::filesystem::exists(d.path() / "x.png"));
}

}  // namespace
}  // namespace dd::test
