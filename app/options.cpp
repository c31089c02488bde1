/*
 * Turns the command-line words into Options, or into an error text for the caller to print. The
 * words are read from left to right, and an option that needs a value also consumes the next word.
 * The first bad word ends the parse, and a repeated option overwrites its earlier value. Conflicts
 * between options are checked after the last word. page_arguments is a separate filter, applied to
 * the words before parsing when the program is built for a published page.
 */
#include "app/options.hpp"

#include <charconv>
#include <cmath>

namespace dd::app {
namespace {

// Accepts the text only if all of it is one finite number: "1.5" and "1e3" pass, "1.5s" and "inf"
// do not. The output may already be written when this returns false, as with "1.5s", so callers
// must not use it then.
bool parse_double(const std::string& s, double& out) {
  if (s.empty()) return false;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

// The output type sets the accepted range: for an unsigned type "-1" fails, which is how --seed
// refuses negative numbers. A leading plus sign or space fails too.
template <class Int>
bool parse_int(const std::string& s, Int& out) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool parse_size(const std::string& s, int& w, int& h) {
  // Splits at the first x, so "1280x720" gives 1280 and 720, while "1280x720x2" fails because
  // "720x2" is not a whole number. Both sides must lie between 64 and 8192.
  auto x = s.find('x');
  return x != std::string::npos && parse_int(s.substr(0, x), w) && parse_int(s.substr(x + 1), h) && w >= 64 &&
         h >= 64 && w <= 8192 && h <= 8192;
}

}  // namespace

// The defaults in this text are written by hand and must be kept in step with the initialisers in
// Options, such as seed 1 and size 1280x720.
std::string help_text() {
  return R"(digdeep — dig for buried treasure, sell it, buy better shovels and bags.

Usage: digdeep [options]

Without options the game opens a window; where no display is available it plays itself headless
(--headless --autoplay).

  --headless             run without a window, at a fixed step of 1/60 s, as fast as the CPU allows
  --autoplay             a bot plays: walks, digs, grabs, sells, buys, watches ads, opens panels
  --script FILE          run a scenario file (one command a line; see README.md)
  --seconds S            stop after S seconds of game time
  --frames N             stop after N frames
  --data-dir DIR         where the game keeps its files (default $XDG_DATA_HOME/digdeep,
                         else ~/.local/share/digdeep)
  --seed N               seed of the game's random numbers (default 1)
  --ads SETTINGS         local ad network settings, e.g. fill=0.5,latency=1.5,init=ok|fail|never
  --offline              the device reports no internet connection
  --consent MODE         consent form: required | not-required | error
  --dump FILE            write a state snapshot (JSON) at exit
  --log FILE             write the log to FILE (default digdeep.log in the data folder)
  --verbose              show every log line on the console, not only warnings and milestones
  --screenshot FILE      (window) write a PNG of the window after --after seconds, then exit
  --after SECONDS        when to take the screenshot (default 0: the first drawn frame)
  --size WxH             (window) window size, default 1280x720
  --touch                (window) touch controls: a stick to walk, drag to look, finger-sized buttons
  --help                 this text
)";
}

// On an error the returned options are only partly filled in, so the caller must look at the error
// first. --help does not stop the loop: a bad word after it still gives an error.
ParseResult parse_options(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  auto fail = [&](std::string msg) {
    r.error = std::move(msg);
    return r;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i past the value so the loop does not read it as an option. The next word is taken
    // whatever it looks like: "--dump --verbose" names a file "--verbose". It returns false when
    // no word is left, and v then stays empty, so messages show ''.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--touch") {
      o.touch = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--offline") {
      o.offline = true;
    } else if (a == "--script") {
      if (!value(v) || v.empty()) return fail("--script needs a file");
      o.script = v;
    } else if (a == "--seconds") {
      // Parsed into a local so that the optional is set only by a checked value; unset means the
      // run has no time limit.
      double s;
      if (!value(v) || !parse_double(v, s) || s <= 0)
        return fail("--seconds needs a positive number, got '" + v + "'");
      o.seconds = s;
    } else if (a == "--frames") {
      int64_t n;
      if (!value(v) || !parse_int(v, n) || n <= 0)
        return fail("--frames needs a positive whole number, got '" + v + "'");
      o.frames = n;
    } else if (a == "--data-dir") {
      if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
      o.data_dir = v;
    } else if (a == "--seed") {
      if (!value(v) || !parse_int(v, o.seed))
        return fail("--seed needs a whole number >= 0, got '" + v + "'");
    } else if (a == "--ads") {
      // Only the presence of a value is checked here. configure_engine parses the settings later
      // and reports mistakes in them; it treats an empty value as if the option were absent.
      if (!value(v)) return fail("--ads needs settings, e.g. fill=0.5,latency=1.5,init=ok");
      o.ads = v;
    } else if (a == "--consent") {
      if (!value(v)) return fail("--consent needs required, not-required or error");
      // No word selects ConsentMode::Default; it remains when the option is absent and leaves the
      // consent service's mode untouched.
      if (v == "required")
        o.consent = ConsentMode::Required;
      else if (v == "not-required")
        o.consent = ConsentMode::NotRequired;
      else if (v == "error")
        o.consent = ConsentMode::Error;
      else
        return fail("--consent needs required, not-required or error, got '" + v + "'");
    } else if (a == "--dump") {
      if (!value(v) || v.empty()) return fail("--dump needs a file");
      o.dump = v;
    } else if (a == "--log") {
      if (!value(v) || v.empty()) return fail("--log needs a file");
      o.log = v;
    } else if (a == "--screenshot") {
      if (!value(v) || v.empty()) return fail("--screenshot needs a file");
      o.screenshot = v;
    } else if (a == "--after") {
      if (!value(v) || !parse_double(v, o.screenshot_after) || o.screenshot_after < 0)
        return fail("--after needs a number of seconds >= 0, got '" + v + "'");
    } else if (a == "--size") {
      if (!value(v) || !parse_size(v, o.width, o.height))
        return fail("--size needs WIDTHxHEIGHT, got '" + v + "'");
      // Records that a size was asked for, even one equal to the default, because main turns off
      // the remembered window size in that case.
      o.size_given = true;
    } else {
      return fail("unknown option '" + a + "' (see --help)");
    }
  }
  // Tested after the loop so that the order of the two options does not matter.
  if (o.autoplay && !o.script.empty()) return fail("--autoplay and --script cannot be combined");
  return r;
}

// Judges each word alone against the one allowed option. From "--touch --seed 5" it keeps
// "--touch" and drops both "--seed" and "5". Allowing an option that takes a value would therefore
// need its value kept as well. With a null list the dropped words go unreported.
std::vector<std::string> page_arguments(const std::vector<std::string>& args,
                                        std::vector<std::string>* dropped) {
  std::vector<std::string> kept;
  for (const std::string& a : args) {
    if (a == "--touch")
      kept.push_back(a);
    else if (dropped)
      dropped->push_back(a);
  }
  return kept;
}

}  // namespace dd::app
