#pragma once
// Runs the real digdeep executable headless on a data folder and hands back its exit code, its
// output and the snapshot it dumped: the game as a player's machine runs it, for tests that span
// whole runs (restarts, corrupt files, the command line).
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/prefs/preference_store.hpp"
#include "tests/support/test_engine.hpp"

namespace dd::test {

struct GameRun {
  int exit_code = -1;
  std::string output;   // stdout and stderr together
  nlohmann::json dump;  // the --dump snapshot, null when there is none
};

inline std::string shell_quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

inline nlohmann::json read_json(const std::filesystem::path& p) {
  std::ifstream in(p);
  if (!in) return nullptr;
  return nlohmann::json::parse(in, nullptr, false);
}

// The buried item with this ID in a snapshot, null when there is none.
inline nlohmann::json snapshot_item(const nlohmann::json& snap, int id) {
  for (const auto& i : snap["items"])
    if (i["id"] == id) return i;
  return nullptr;
}

// Whether the game under test is the web build's wasm under node (DIGDEEP_GAME_EXE with
// DIGDEEP_GAME_UNDER_NODE): node has no kernel file locks to give it, so what rests on them cannot
// be asked of it.
inline bool game_runs_under_node() {
  const char* v = std::getenv("DIGDEEP_GAME_UNDER_NODE");
  return v && *v && std::string(v) != "0";
}

// Runs the game with `args` as they stand (no data folder or mode added).
inline GameRun run_game_raw(const std::vector<std::string>& args) {
  // DIGDEEP_GAME_EXE runs these against another build of the game (the web build's wasm under node).
  const char* exe = std::getenv("DIGDEEP_GAME_EXE");
  std::string cmd = shell_quote(exe && *exe ? exe : DD_GAME_EXE);
  for (const auto& a : args) cmd += " " + shell_quote(a);
  cmd += " 2>&1";
  GameRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  int status = pclose(p);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// Runs `script` headless on `data` (consent not required, ads as given) and reads the exit dump.
inline GameRun run_script(const TempDir& data, const std::string& script, const std::string& ads = "fill=0",
                          std::vector<std::string> extra = {}) {
  const auto file = data.path() / "scenario.txt";
  const auto dump = data.path() / "exit-dump.json";
  std::filesystem::remove(dump);
  std::ofstream(file) << script;
  std::vector<std::string> args = {
      "--headless", "--consent",   "not-required", "--data-dir", (data.path() / "game").string(),
      "--script",   file.string(), "--dump",       dump.string()};
  if (!ads.empty()) args.insert(args.end(), {"--ads", ads});
  args.insert(args.end(), extra.begin(), extra.end());
  GameRun r = run_game_raw(args);
  r.dump = read_json(dump);
  return r;
}

// The scenario line that dumps a snapshot named `name` into `d`, and that snapshot once the run is over.
inline std::string dump_to(const TempDir& d, const std::string& name) {
  return "dump " + (d.path() / (name + ".json")).string() + "\n";
}
inline nlohmann::json snap(const TempDir& d, const std::string& name) {
  return read_json(d.path() / (name + ".json"));
}

// The UI object at `path` in a snapshot, null when there is none.
inline nlohmann::json ui_at(const nlohmann::json& snap, const std::string& path) {
  if (snap.contains("ui"))
    for (const auto& u : snap["ui"])
      if (u["path"] == path) return u;
  return nullptr;
}

inline bool ui_active(const nlohmann::json& snap, const std::string& path) {
  const nlohmann::json u = ui_at(snap, path);
  return !u.is_null() && u["active"] == true;
}

// The blobs a game left in its data folder's store (read while no game runs).
inline std::map<std::string, std::string> stored_blobs(const std::filesystem::path& game, BlobTable t) {
  PreferenceStore store(game / PreferenceStore::kFileName);
  return store.blobs(t);
}

// The log the run kept in its data folder (run_script's "game" folder): every debug line, which the
// console shows only with --verbose.
inline std::string run_log(const TempDir& data) {
  std::ifstream in(data.path() / "game" / "digdeep.log");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// How many output lines are exactly `text`.
inline int count_lines(const std::string& output, const std::string& text) {
  int n = 0;
  std::istringstream in(output);
  for (std::string l; std::getline(in, l);) n += l == text;
  return n;
}

}  // namespace dd::test
