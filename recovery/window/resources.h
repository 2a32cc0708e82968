// What the window loads once when it opens: the text system over the two
// embedded faces, and the logo decoded from the embedded mark.png.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "core/expected.h"
#include "recovery/window/paint.h"
#include "recovery/window/text_cache.h"

namespace tivra::recovery::window {

struct Resources {
  Resources() = default;
  Resources(const Resources&) = delete;
  Resources& operator=(const Resources&) = delete;
  ~Resources();
  TextCache text;
  Logo logo;
};

// "mark.png: {}" when the logo cannot be decoded.
Expected<std::unique_ptr<Resources>, std::string> load_resources();

// The logo as a premultiplied image; the error is the decoder's reason.
Expected<Logo, std::string> decode_logo(std::span<const unsigned char> png);

std::span<const unsigned char> embedded_mark_png();

}  // namespace tivra::recovery::window
