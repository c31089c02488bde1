#pragma once
// Screenshots: the current framebuffer's pixels read back and written as a PNG (through stb, and the
// atomic file write, so a failed write leaves no half file). Main thread with the GL context current.
#include <filesystem>
#include <string>

namespace dd::client {

// Reads `width` x `height` pixels of the bound framebuffer; false with a reason when it cannot write.
bool write_screenshot(const std::filesystem::path& file, int width, int height, std::string* error);

}  // namespace dd::client
