/*
 * Turns scenario text into checked commands, then plays them against a host one frame at a time.
 * parse_scenario cuts each line into a verb and arguments, regroups words that belong together,
 * tests them against the shapes table and stops at the first bad line. ScenarioRunner::start
 * passes one command to the host and sets frames_left_; step uses those frames up and starts the
 * next command once the count is zero. The runner converts arguments without testing them again,
 * so its commands must come from a parse that reported no error.
 */
#include "app/scenario.hpp"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <map>
#include <sstream>

namespace dd::app {
namespace {

// Every number a command takes ends up in a float (positions, angles, slider values, preferences).
bool is_number(const std::string& s, double* out = nullptr) {
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars stops at the first character it cannot use, so the end pointer catches "12abc". It
  // also reads "inf" and "nan", which isfinite turns down; 1e39 fits a double but not a float and
  // fails the last test.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v) || std::fabs(v) > FLT_MAX)
    return false;
  if (out) *out = v;
  return true;
}

// Gives 0 for text that is not a number, so the argument must already have passed is_number.
double num(const std::string& s) {
  double v = 0;
  is_number(s, &v);
  return v;
}

// Longer waits would overflow the frame count they become.
constexpr double kMaxSeconds = 1e7;
constexpr double kMaxFrames = 1e9;

// What parse_scenario demands of one verb. slide's {2, 2, 1, 2} means exactly two arguments with
// only argument 1 numeric; equal bounds, as in click's, test none.
struct Shape {
  int min_args, max_args;
  int numeric_from, numeric_to;  // argument positions [from, to) that must be numbers
};

// A verb added here also needs a branch in ScenarioRunner::start, and its numeric_to must not
// exceed its min_args.
const std::map<std::string, Shape>& shapes() {
  static const std::map<std::string, Shape> s = {
      {"wait", {1, 1, 0, 1}},  {"frames", {1, 1, 0, 1}},     {"click", {1, 1, 0, 0}},
      {"slide", {2, 2, 1, 2}}, {"press", {1, 1, 0, 0}},      {"hold", {2, 2, 1, 2}},
      {"look", {2, 2, 0, 2}},  {"teleport", {3, 3, 0, 3}},   {"walk", {3, 3, 0, 3}},
      {"aim", {1, 1, 0, 1}},   {"ad", {1, 1, 0, 0}},         {"consent", {1, 1, 0, 0}},
      {"app", {1, 1, 0, 0}},   {"load", {1, 1, 0, 0}},       {"pref", {3, 3, 0, 0}},
      {"dump", {1, 1, 0, 0}},  {"screenshot", {1, 1, 0, 0}}, {"quit", {0, 0, 0, 0}},
      {"dig", {5, 5, 0, 5}},
  };
  return s;
}

std::vector<std::string> split_words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// words[from, to) joined by single spaces.
std::string join(const std::vector<std::string>& words, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) out += (i > from ? " " : "") + words[i];
  return out;
}

bool is_pref_type(const std::string& w) {
  return w == "int" || w == "float" || w == "text";
}

}  // namespace

ScenarioParse parse_scenario(std::string_view text) {
  ScenarioParse p;
  int line_no = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(pos, end - pos));
    pos = end + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Cuts at the first '#' wherever it stands, so no path or preference text can contain one.
    std::string body = line.substr(0, line.find('#'));
    auto words = split_words(body);
    if (words.empty()) {
      if (end == text.size()) break;
      continue;
    }
    // Drops the commands gathered so far, so an error comes with an empty list and never with half
    // a scenario.
    auto fail = [&](const std::string& why) {
      p.error = "line " + std::to_string(line_no) + ": " + why + ": " + line;
      p.commands.clear();
      return p;
    };
    ScenarioCommand c;
    c.line = line_no;
    c.verb = words[0];
    c.args.assign(words.begin() + 1, words.end());
    c.text = line;
    // A UI path or a preference text may contain spaces: the last argument takes the rest of the line.
    auto it = shapes().find(c.verb);
    if (it == shapes().end()) return fail("unknown command '" + c.verb + "'");
    const Shape& s = it->second;
    if ((c.verb == "click" || c.verb == "dump" || c.verb == "load" || c.verb == "screenshot") &&
        c.args.size() > 1) {
      // Taken from the body rather than joined from the words, which keeps double spaces inside a
      // path. The verb is the first word, so its first match is the verb itself.
      std::string rest = body.substr(body.find(c.verb) + c.verb.size());
      rest.erase(0, rest.find_first_not_of(" \t"));
      rest.erase(rest.find_last_not_of(" \t") + 1);
      c.args = {rest};
    }
    // A slider's path may contain spaces too ("Canvas/Settings Panel/Music"): its value is the last word.
    if (c.verb == "slide" && c.args.size() > 2) c.args = {join(c.args, 0, c.args.size() - 1), c.args.back()};
    // Keys may contain spaces ("Steel Spade3"): the key runs up to the first type word.
    if (c.verb == "pref" && c.args.size() > 3) {
      // Starts at 1 to leave the key a word and stops early enough to leave the value one. For
      // "pref Steel Spade3 int 1" type moves from 1 to 2, giving key "Steel Spade3", type "int"
      // and value "1".
      size_t type = 1;
      while (type + 1 < c.args.size() && !is_pref_type(c.args[type])) ++type;
      if (type + 1 == c.args.size()) type = 1;  // no type word: report the line as it stands
      c.args = {join(c.args, 0, type), c.args[type], join(c.args, type + 1, c.args.size())};
    }
    // Counted after the regrouping above, and before the loop below indexes args without a bounds
    // check.
    if (static_cast<int>(c.args.size()) < s.min_args || static_cast<int>(c.args.size()) > s.max_args)
      return fail("'" + c.verb + "' takes " + std::to_string(s.min_args) + " argument(s)");
    for (int i = s.numeric_from; i < s.numeric_to; ++i)
      if (!is_number(c.args[i])) return fail("'" + c.args[i] + "' is not a number");
    if (c.verb == "wait" || c.verb == "hold" || c.verb == "walk") {
      // walk's numbers start with its two directions, so its duration is argument 2; wait has it
      // at 0 and hold at 1, where their numeric ranges begin.
      const double seconds = num(c.args[c.verb == "walk" ? 2 : s.numeric_from]);
      if (seconds < 0) return fail("a duration cannot be negative");
      if (seconds > kMaxSeconds) return fail("a duration cannot be longer than 10000000 seconds");
    }
    if (c.verb == "frames" &&
        (num(c.args[0]) < 0 || num(c.args[0]) > kMaxFrames || num(c.args[0]) != std::floor(num(c.args[0]))))
      return fail("frames takes a whole number from 0 to 1000000000");
    if (c.verb == "ad" && c.args[0] != "close" && c.args[0] != "watch")
      return fail("ad takes close or watch");
    if (c.verb == "consent" && c.args[0] != "accept" && c.args[0] != "decline")
      return fail("consent takes accept or decline");
    if (c.verb == "app" && c.args[0] != "background" && c.args[0] != "foreground")
      return fail("app takes background or foreground");
    if (c.verb == "pref") {
      const std::string& type = c.args[1];
      if (!is_pref_type(type)) return fail("pref type must be int, float or text");
      if (type == "int") {
        int v = 0;
        auto r = std::from_chars(c.args[2].data(), c.args[2].data() + c.args[2].size(), v);
        if (r.ec != std::errc() || r.ptr != c.args[2].data() + c.args[2].size())
          return fail("'" + c.args[2] + "' is not a 32-bit integer");
      }
      if (type == "float" && !is_number(c.args[2])) return fail("'" + c.args[2] + "' is not a number");
    }
    if (c.verb == "dig" &&
        !(num(c.args[3]) > 0 && num(c.args[3]) <= 8 && num(c.args[4]) >= 0 && num(c.args[4]) <= 64))
      return fail("dig takes a radius above 0 up to 8 and a depth from 0 to 64 metres");
    if (c.verb == "aim") {
      double id = num(c.args[0]);
      // Checked against the int range here: the id becomes an int when the line runs.
      if (id < 0 || id != std::floor(id) || id > INT_MAX)
        return fail("aim takes an item id (a whole number from 0 to 2147483647)");
    }
    p.commands.push_back(std::move(c));
    if (end == text.size()) break;
  }
  return p;
}

ScenarioRunner::ScenarioRunner(ScenarioHost& host, std::vector<ScenarioCommand> commands)
    : host_(host), commands_(std::move(commands)) {}

// step calls this only when frames_left_ is 0. Branches that leave it at 0, such as pref and dump,
// let the next command start within the same step.
bool ScenarioRunner::start(const ScenarioCommand& c) {
  const auto& a = c.args;
  auto frames_for = [&](double seconds) {
    // Rounds up so a wait is not cut short: 0.05 s at 0.02 s a frame is 2.5, so 3 frames. The 1e-9
    // stops a quotient that division left a hair above a whole number from costing an extra frame.
    return static_cast<int64_t>(std::ceil(seconds / host_.frame_seconds() - 1e-9));
  };
  std::string err;
  if (c.verb == "wait") {
    frames_left_ = frames_for(num(a[0]));
  } else if (c.verb == "frames") {
    frames_left_ = static_cast<int64_t>(num(a[0]));
  } else if (c.verb == "click") {
    err = host_.click(a[0]);
    frames_left_ = 1;
  } else if (c.verb == "slide") {
    err = host_.slide(a[0], static_cast<float>(num(a[1])));
    frames_left_ = 1;
  } else if (c.verb == "press") {
    err = host_.press(a[0]);
    frames_left_ = 1;
  } else if (c.verb == "hold") {
    err = host_.hold(a[0], true);
    release_ = a[0];
    // At least one frame, so that a hold of 0 seconds still has a frame in which the action is
    // down.
    frames_left_ = std::max<int64_t>(1, frames_for(num(a[1])));
  } else if (c.verb == "look") {
    err = host_.look(static_cast<float>(num(a[0])), static_cast<float>(num(a[1])));
    frames_left_ = 1;
  } else if (c.verb == "teleport") {
    err = host_.teleport({num(a[0]), num(a[1]), num(a[2])});
    frames_left_ = 1;
  } else if (c.verb == "walk") {
    err = host_.walk(static_cast<float>(num(a[0])), static_cast<float>(num(a[1])));
    stop_walk_ = true;
    frames_left_ = std::max<int64_t>(1, frames_for(num(a[2])));
  } else if (c.verb == "dig") {
    err = host_.dig({num(a[0]), num(a[1]), num(a[2])}, static_cast<float>(num(a[3])),
                    static_cast<float>(num(a[4])));
    frames_left_ = 1;
  } else if (c.verb == "aim") {
    err = host_.aim(static_cast<int>(num(a[0])));
    frames_left_ = 1;
  } else if (c.verb == "ad") {
    err = host_.ad(a[0]);
    frames_left_ = 1;
  } else if (c.verb == "consent") {
    err = host_.consent(a[0] == "accept");
    frames_left_ = 1;
  } else if (c.verb == "app") {
    err = host_.app_state(a[0] == "foreground");
    frames_left_ = 1;
  } else if (c.verb == "load") {
    err = host_.load(a[0]);
    frames_left_ = 1;
  } else if (c.verb == "pref") {
    err = host_.pref(a[0], a[1], a[2]);
  } else if (c.verb == "dump") {
    err = host_.dump(a[0]);
  } else if (c.verb == "screenshot") {
    err = host_.screenshot(a[0]);
    frames_left_ = 1;
  } else if (c.verb == "quit") {
    quit_ = true;
    host_.quit();
  }
  if (!err.empty()) {
    error_ = "scenario line " + std::to_string(c.line) + ": " + err + ": " + c.text;
    return false;
  }
  return true;
}

bool ScenarioRunner::step() {
  if (failed() || quit_) return false;
  // A loop, because commands that need no frames run back to back until one asks for a frame or
  // the list ends.
  while (frames_left_ == 0) {
    // The release waits for the step after the last held frame, so a hold that ends the list is
    // let go in the call that returns false. Hosts must call until then; finished() is already
    // true one call earlier.
    if (!release_.empty()) {
      host_.hold(release_, false);
      release_.clear();
    }
    if (stop_walk_) {
      host_.walk(0, 0);
      stop_walk_ = false;
    }
    if (next_ >= commands_.size()) return false;
    running_ = &commands_[next_++];
    if (!start(*running_)) return false;
    if (quit_) return false;
  }
  host_.run_frame();
  --frames_left_;
  return true;
}

bool ScenarioRunner::run() {
  while (step()) {
  }
  return !failed();
}

}  // namespace dd::app
