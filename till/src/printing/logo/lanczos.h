// Resampling of RGBA images to an exact size with the Lanczos filter of
// window 3, separable (rows, then columns), widened by the scale factor when
// shrinking so every source pixel contributes.
#pragma once

#include <cstdint>

#include "printing/logo/image_decode.h"

namespace tivra::printing {

RgbaImage resample_lanczos3(const RgbaImage& source, std::uint32_t width, std::uint32_t height);

}  // namespace tivra::printing
