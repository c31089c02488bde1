/*
 * Tests the path from a scenario's text to calls on a host, and from command-line words to a
 * finished run. parse_scenario turns text into commands that carry their arguments and line
 * number, and ScenarioRunner plays them on a host, here a recording fake that needs no engine.
 * parse_options fills the Options that configure_engine and run_game act on. An empty error string
 * means success throughout, so a refusal is checked by its exact wording or its prefix. The later
 * tests use a real engine on temporary folders to cover exit codes, log files and stored
 * preferences.
 */
#include "app/scenario.hpp"

#include <gtest/gtest.h>

#include "app/game_host.hpp"
#include "app/options.hpp"
#include "app/runner.hpp"
#include "platform/files/files.hpp"
#include "platform/prefs/preference_store.hpp"
#include "tests/support/accepting_scenario_host.hpp"
#include "tests/support/test_engine.hpp"

namespace dd::app {
namespace {

TEST(ScenarioParse, AcceptsEveryCommandAndSkipsComments) {
  auto p = parse_scenario(
      "# a comment\n"
      "wait 1.5\nframes 3\nclick Canvas/Main Panel/Play\nslide Canvas/Settings/Music 0.25\n"
      "press Interact\nhold W 2\nlook 90 -10\nteleport 1 2 3\nwalk 0 1 2.5\naim 4\n"
      "ad close\nad watch\nconsent accept\nconsent decline\napp background\napp foreground\n"
      "load runtime-scene\npref Name text hello world\npref Coins int 40\ndump out.json\nquit  # done\n");
  ASSERT_EQ(p.error, "");
  ASSERT_EQ(p.commands.size(), 21u);
  EXPECT_EQ(p.commands[2].args[0], "Canvas/Main Panel/Play");
  // A text value runs to the end of its line, spaces included, as one argument.
  EXPECT_EQ(p.commands[17].args[2], "hello world");
  EXPECT_EQ(p.commands[20].line, 22);
}

// Words are not quoted, so the split has to come from the command's shape. For slide the last word
// is the value and everything before it the path. For pref the first type word ends the key, which
// is why the later "int" and "text" in the third line stay part of the value.
TEST(ScenarioParse, PathsAndKeysMayHoldSpaces) {
  auto p = parse_scenario(
      "slide Canvas/Settings Panel/Music 0.3\npref Steel Spade3 int 1\npref Note text an int of text\n");
  ASSERT_EQ(p.error, "");
  ASSERT_EQ(p.commands.size(), 3u);
  EXPECT_EQ(p.commands[0].args, (std::vector<std::string>{"Canvas/Settings Panel/Music", "0.3"}));
  EXPECT_EQ(p.commands[1].args, (std::vector<std::string>{"Steel Spade3", "int", "1"}));
  EXPECT_EQ(p.commands[2].args, (std::vector<std::string>{"Note", "text", "an int of text"}));
  EXPECT_EQ(parse_scenario("slide A B x\n").error, "line 1: 'x' is not a number: slide A B x");
  EXPECT_EQ(parse_scenario("pref A B C D\n").error,
            "line 1: pref type must be int, float or text: pref A B C D");
}

TEST(ScenarioParse, BadLinesNameTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"wait 1\njump 3\n", "line 2: unknown command 'jump': jump 3"},
      {"wait x\n", "line 1: 'x' is not a number: wait x"},
      {"\n\nteleport 1 2\n", "line 3: 'teleport' takes 3 argument(s): teleport 1 2"},
      {"ad skip\n", "line 1: ad takes close or watch: ad skip"},
      {"pref K int 1.5\n", "line 1: '1.5' is not a 32-bit integer: pref K int 1.5"},
      {"wait -1\n", "line 1: a duration cannot be negative: wait -1"},
      {"aim 1.5\n", "line 1: aim takes an item id (a whole number from 0 to 2147483647): aim 1.5"},
      {"aim 1e30\n", "line 1: aim takes an item id (a whole number from 0 to 2147483647): aim 1e30"},
      {"aim 2147483648\n",
       "line 1: aim takes an item id (a whole number from 0 to 2147483647): aim 2147483648"},
      // Numbers beyond a float, and waits whose frame count would overflow.
      {"pref K float 1e50\n", "line 1: '1e50' is not a number: pref K float 1e50"},
      {"teleport 1e39 0 0\n", "line 1: '1e39' is not a number: teleport 1e39 0 0"},
      {"frames 1e30\n", "line 1: frames takes a whole number from 0 to 1000000000: frames 1e30"},
      {"wait 1e30\n", "line 1: a duration cannot be longer than 10000000 seconds: wait 1e30"},
      {"walk 0 1 1e30\n", "line 1: a duration cannot be longer than 10000000 seconds: walk 0 1 1e30"},
      {"dig 0 10 0 0 5\n",
       "line 1: dig takes a radius above 0 up to 8 and a depth from 0 to 64 metres: dig 0 10 0 0 5"},
      {"dig 0 10 0 1 -1\n",
       "line 1: dig takes a radius above 0 up to 8 and a depth from 0 to 64 metres: dig 0 10 0 1 -1"},
  };
  for (auto& c : cases) {
    auto p = parse_scenario(c.text);
    EXPECT_EQ(p.error, c.error) << c.text;
    // One bad line discards the good ones before it as well: "wait 1" ahead of "jump 3" is not
    // kept, so a faulty scenario cannot run halfway.
    EXPECT_TRUE(p.commands.empty());
  }
}

struct FakeHost : test::AcceptingScenarioHost {
  std::vector<std::string> calls;
  std::string fail_click;
  // The call is recorded before the result is chosen, so a refused click still shows up in the
  // list.
  std::string click(const std::string& p) override {
    calls.push_back("click " + p);
    return p == fail_click ? "no button at that path" : "";
  }
  std::string press(const std::string& a) override {
    calls.push_back("press " + a);
    return "";
  }
  // The frame count in the entry lets a test see when a key went down and came up, not just in
  // what order.
  std::string hold(const std::string& a, bool h) override {
    calls.push_back(std::string(h ? "hold " : "release ") + a + " @" + std::to_string(frames));
    return "";
  }
  void quit() override { calls.push_back("quit"); }
};

TEST(ScenarioRunner, RunsFramesAndStopsAtAFailingLine) {
  FakeHost h;
  auto p = parse_scenario("wait 1\nhold E 0.5\nclick A/B\nclick A/C\nquit\n");
  h.fail_click = "A/C";
  ScenarioRunner r(h, p.commands);
  EXPECT_FALSE(r.run());
  EXPECT_EQ(r.error(), "scenario line 4: no button at that path: click A/C");
  // One second is 60 frames, so E goes down at frame 60 and comes up 30 frames later, at 90. The
  // refused click is the last entry: quit is never reached.
  EXPECT_EQ(h.calls, (std::vector<std::string>{"hold E @60", "release E @90", "click A/B", "click A/C"}));
  EXPECT_EQ(h.frames, 91);
}

TEST(Options, ParsesFlagsAndRejectsBadValues) {
  auto ok = parse_options({"--headless", "--autoplay", "--seconds", "600", "--data-dir", "/tmp/x", "--seed",
                           "7", "--ads", "fill=0", "--offline", "--consent", "error", "--dump", "d.json"});
  ASSERT_EQ(ok.error, "");
  EXPECT_TRUE(ok.options.headless);
  EXPECT_EQ(*ok.options.seconds, 600);
  EXPECT_EQ(ok.options.seed, 7u);
  EXPECT_EQ(ok.options.consent, ConsentMode::Error);
  // A flag at the end of the line with no value after it is reported as if its value were empty.
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } bad[] = {
      {{"--seconds", "-1"}, "--seconds needs a positive number, got '-1'"},
      {{"--seconds"}, "--seconds needs a positive number, got ''"},
      {{"--consent", "maybe"}, "--consent needs required, not-required or error, got 'maybe'"},
      {{"--fly"}, "unknown option '--fly' (see --help)"},
      {{"--seed", "x"}, "--seed needs a whole number >= 0, got 'x'"},
  };
  for (auto& c : bad) EXPECT_EQ(parse_options(c.args).error, c.error);
}

TEST(Options, HelpListsEveryFlagAndBadSettingsStopTheStart) {
  const std::string help = help_text();
  // The two spaces before the flag and the one after tie the match to the flag's own entry in the
  // list, so a longer flag with the same beginning does not count.
  for (const char* flag : {"--headless", "--autoplay", "--script", "--seconds", "--data-dir", "--seed",
                           "--ads", "--offline", "--consent", "--dump", "--log", "--verbose", "--help"})
    EXPECT_NE(help.find(std::string("  ") + flag + " "), std::string::npos) << flag;
  EXPECT_TRUE(parse_options({"--help"}).options.help);
  EXPECT_TRUE(parse_options({"--verbose"}).options.verbose);

  // The ad settings are checked before anything runs; run_game turns the message into exit 2.
  test::TestEngine t;
  Options o;
  o.ads = "fill=lots";
  std::string err;
  EXPECT_FALSE(configure_engine(*t, o, &err));
  // Searching backwards from position 0 can match only at the very start, so this checks the
  // prefix and leaves the rest of the message free.
  EXPECT_EQ(err.rfind("--ads: ", 0), 0u) << err;
  // Clears the bad ad setting so that the log path, in a folder that does not exist, is what stops
  // the start.
  o.ads = "";
  o.headless = true;
  o.seconds = 0.1;  // bounded, should the check ever come too late
  o.data_dir = t.data->path() / "game";
  o.log = "/nonexistent-folder/digdeep.log";
  EXPECT_EQ(run_game(o), 2);
}

TEST(Runner, TheDataFolderKeepsTheLogOfThisRunAndTheOneBefore) {
  test::TempDir d;
  Options o;
  o.headless = true;
  o.seconds = 1.0;  // into the splash, where the ad service starts
  o.data_dir = d.path();
  auto text = [&](const char* name) { return read_file(d.path() / name).value_or(""); };
  ASSERT_EQ(run_game(o), 0);
  // Read before the second run, which puts a new log under this name. The search below also proves
  // the text is not empty, without which the later comparison would say little.
  const std::string first = text("digdeep.log");
  EXPECT_NE(first.find("isTest  False"), std::string::npos) << first;
  ASSERT_EQ(run_game(o), 0);
  EXPECT_EQ(text("digdeep.previous.log"), first);
  EXPECT_FALSE(text("digdeep.log").empty());
}

// The host behind the scenario (and the bot) refuses a preference value it cannot store.
TEST(ScenarioHost, PrefStoresWhatParsesAndRefusesTheRest) {
  test::TestEngine t;
  GameHost host(*t);
  EXPECT_EQ(host.pref("Coins", "int", "40"), "");
  EXPECT_EQ(host.pref("Music", "float", "0.25"), "");
  EXPECT_EQ(host.pref("RemoveAds", "text", "true"), "");
  // The whole text has to be a number; a leading digit is not enough.
  EXPECT_EQ(host.pref("Coins", "int", "4x"), "'4x' is not a 32-bit integer");
  EXPECT_EQ(host.pref("Music", "float", "1e50"), "'1e50' is not a float");
  PreferenceStore& p = PreferenceStore::of(*t);
  // Still 40 after the refused "4x": a refusal leaves the stored value alone. The fallbacks differ
  // from the expected values, so a missing key would fail here.
  EXPECT_EQ(p.get_int("Coins", 0), 40);
  EXPECT_FLOAT_EQ(p.get_float("Music", 1), 0.25f);
  EXPECT_EQ(p.get_text("RemoveAds", ""), "true");
}

}  // namespace
}  // namespace dd::app
