/*
 * Makes, moves and frees a Cairo image surface together with its drawing context. A canvas holds
 * both or neither: a failure at either step goes through release(), which leaves the same empty
 * state as a moved-from canvas. The pixel methods need a valid canvas.
 */
#include "recovery/window/canvas.h"

#include <utility>

namespace tivra::recovery::window {

Canvas::Canvas(int width, int height, float scale) : width_(width), height_(height), scale_(scale) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // Cairo reports failure through an object in an error state, not a null pointer, so the status
  // is what counts.
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    release();
    return;
  }
  cr_ = cairo_create(surface_);
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) release();
}

// The members' initial values make an empty canvas first, so the assignment's release() finds
// nothing to free.
Canvas::Canvas(Canvas&& other) noexcept { *this = std::move(other); }

Canvas& Canvas::operator=(Canvas&& other) noexcept {
  if (this != &other) {
    release();
    surface_ = std::exchange(other.surface_, nullptr);
    cr_ = std::exchange(other.cr_, nullptr);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    scale_ = other.scale_;
  }
  return *this;
}

Canvas::~Canvas() { release(); }

void Canvas::release() noexcept {
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
  cr_ = nullptr;
  surface_ = nullptr;
  width_ = height_ = 0;
}

std::uint32_t* Canvas::begin_pixels() {
  cairo_surface_flush(surface_);
  return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface_));
}

void Canvas::end_pixels() { cairo_surface_mark_dirty(surface_); }

// Cairo counts the stride in bytes, four to a pixel.
int Canvas::stride_words() const { return cairo_image_surface_get_stride(surface_) / 4; }

std::string Canvas::write_png(const std::string& path) const {
  if (!surface_) return "no canvas";
  const cairo_status_t status = cairo_surface_write_to_png(surface_, path.c_str());
  return status == CAIRO_STATUS_SUCCESS ? std::string{} : cairo_status_to_string(status);
}

}  // namespace tivra::recovery::window
