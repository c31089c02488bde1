/*
 * Reads the framebuffer back as RGBA, turns the rows over while making them opaque, encodes a PNG
 * in memory and hands it to the atomic file write. Each failing step returns false, and the error
 * pointer may be null for the failures found here.
 */
#include "client/screenshot.hpp"

#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include <vector>

#include "platform/files/files.hpp"

namespace dd::client {

bool write_screenshot(const std::filesystem::path& file, int width, int height, std::string* error) {
  if (width <= 0 || height <= 0) {
    if (error) *error = "nothing to capture";
    return false;
  }
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<unsigned char> pixels(row * static_cast<size_t>(height));
  // Keeps rows unpadded, as the buffer is sized for: with a pack alignment of 8, a row 3 pixels
  // wide would take 16 bytes instead of 12.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // GL's first row is the bottom one; the picture's is the top. The picture is opaque whatever the
  // framebuffer's alpha holds.
  std::vector<unsigned char> flipped(pixels.size());
  for (int y = 0; y < height; ++y) {
    const unsigned char* src = &pixels[static_cast<size_t>(height - 1 - y) * row];
    unsigned char* dst = &flipped[static_cast<size_t>(y) * row];
    for (size_t i = 0; i < row; i += 4) {
      dst[i] = src[i], dst[i + 1] = src[i + 1], dst[i + 2] = src[i + 2], dst[i + 3] = 255;
    }
  }
  std::string png;
  // Appends to the string passed as context, so the output may arrive in one piece or several.
  auto sink = [](void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
  };
  if (!stbi_write_png_to_func(sink, &png, width, height, 4, flipped.data(), static_cast<int>(row)) ||
      png.empty()) {
    if (error) *error = "the PNG could not be encoded";
    return false;
  }
  return dd::write_file_atomic(file, png, error);
}

}  // namespace dd::client
