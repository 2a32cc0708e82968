// The canvas every frame is drawn on: a Cairo image surface of the window's
// physical size (ARGB32, premultiplied) with its drawing context, and the
// scale factor from logical to physical pixels. Move-only; it frees both.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace tivra::recovery::window {

class Canvas {
 public:
  Canvas() = default;
  // A zero-filled canvas; valid() is false when Cairo cannot make one.
  Canvas(int width, int height, float scale);
  Canvas(Canvas&& other) noexcept;
  Canvas& operator=(Canvas&& other) noexcept;
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  ~Canvas();

  bool valid() const { return cr_ != nullptr; }
  int width() const { return width_; }
  int height() const { return height_; }
  float scale() const { return scale_; }
  void set_scale(float scale) { scale_ = scale; }
  cairo_t* cr() const { return cr_; }
  cairo_surface_t* surface() const { return surface_; }

  // Direct pixel access between begin_pixels() and end_pixels(), which keep
  // Cairo's own view of the pixels in step.
  std::uint32_t* begin_pixels();
  void end_pixels();
  int stride_words() const;

  // For tests and screenshots; answers Cairo's status text on failure.
  std::string write_png(const std::string& path) const;

 private:
  void release() noexcept;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  float scale_ = 1.0f;
};

}  // namespace tivra::recovery::window
