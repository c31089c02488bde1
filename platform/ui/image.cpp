/*
 * Keeps the fill amount in range and reports it for filled images only.
 */
#include "platform/ui/image.hpp"

#include <algorithm>
#include <cmath>

namespace dd {

void Image::set_fill_amount(float v) {
  // NaN is caught first, since std::clamp would pass it through.
  fill_amount_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

void Image::describe(UiInfo& out) const {
  out.kind = "Image";
  out.color = color;
  if (type == ImageType::Filled) out.value = fill_amount_;
}

}  // namespace dd
