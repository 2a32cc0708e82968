// Every screen in English, French and Arabic drawn offscreen at the window's
// own size and compared with the PNGs in golden/. TIVRA_UPDATE_GOLDENS=1
// writes them afresh (then look at each one before committing it); every
// run also leaves its frames in the build folder for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "recovery/window/frame.h"
#include "recovery/window/resources.h"
#include "sample_screens.h"
#include "test_text.h"

namespace tivra::recovery::window {
namespace {

namespace fs = std::filesystem;

const char* lang_name(Lang l) {
  switch (l) {
    case Lang::English:
      return "en";
    case Lang::French:
      return "fr";
    case Lang::Arabic:
      return "ar";
  }
  return "en";
}

// How many channel values differ by more than a rounding step.
std::size_t differing_pixels(cairo_surface_t* a, cairo_surface_t* b) {
  if (cairo_image_surface_get_width(a) != cairo_image_surface_get_width(b) ||
      cairo_image_surface_get_height(a) != cairo_image_surface_get_height(b))
    return static_cast<std::size_t>(-1);
  cairo_surface_flush(a);
  cairo_surface_flush(b);
  const int h = cairo_image_surface_get_height(a), w = cairo_image_surface_get_width(a);
  std::size_t differ = 0;
  for (int y = 0; y < h; ++y) {
    const auto* pa =
        reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a));
    const auto* pb =
        reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b));
    for (int x = 0; x < w; ++x)
      for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int(pa[x] >> shift & 0xFF) - int(pb[x] >> shift & 0xFF)) > 2) {
          ++differ;
          break;
        }
  }
  return differ;
}

TEST(Goldens, EveryScreenInEveryLanguageLooksAsReviewed) {
  const Logo logo = *decode_logo(embedded_mark_png());
  const bool update = std::getenv("TIVRA_UPDATE_GOLDENS") != nullptr;
  fs::create_directories(TIVRA_WINDOW_OUTPUT);
  for (Lang lang : {Lang::English, Lang::French, Lang::Arabic}) {
    for (const auto& [name, screen] : testing::every_screen()) {
      const std::string file = name + "_" + lang_name(lang) + ".png";
      Canvas canvas(560, 640, 1.0f);
      draw_frame(canvas, testing::test_text_cache(), logo, FrameInput{screen, lang, 0.4f, {}, {}, {}, 0});
      const fs::path out = fs::path(TIVRA_WINDOW_OUTPUT) / file;
      ASSERT_EQ(canvas.write_png(out.string()), "");
      const fs::path golden = fs::path(TIVRA_WINDOW_GOLDENS) / file;
      if (update) {
        fs::create_directories(golden.parent_path());
        fs::copy_file(out, golden, fs::copy_options::overwrite_existing);
        continue;
      }
      cairo_surface_t* expected = cairo_image_surface_create_from_png(golden.c_str());
      ASSERT_EQ(cairo_surface_status(expected), CAIRO_STATUS_SUCCESS) << "no golden " << golden;
      EXPECT_LT(differing_pixels(canvas.surface(), expected), 50u) << file << " differs from its golden; see " << out;
      cairo_surface_destroy(expected);
    }
  }
}

}  // namespace
}  // namespace tivra::recovery::window
