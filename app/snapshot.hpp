#pragma once
// Snapshot: one JSON document describing the running game (scene, time, stored preferences, found
// items, player, buried items, ads, every UI object; after an autoplay run also "bot", what the bot did).
// Tools read it, so member names are fixed.
// Main thread only.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace dd {
class Engine;
}

namespace dd::app {

nlohmann::json make_snapshot(Engine& engine);
// Writes the snapshot atomically; false with a reason in `error` when it cannot be written.
bool write_snapshot(Engine& engine, const std::filesystem::path& file, std::string* error = nullptr);
// The same for a snapshot already made (with more members added, such as the bot's "bot").
bool write_snapshot(const nlohmann::json& snapshot, const std::filesystem::path& file,
                    std::string* error = nullptr);

}  // namespace dd::app
