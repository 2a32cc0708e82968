/*
 * Decodes the PNG built into the program into a Cairo surface that a Resources object then owns; a
 * failed decode comes back as an error text, with the surface already destroyed.
 */
#include "recovery/window/resources.h"

#include <cstring>

namespace tivra::recovery::window {

extern const unsigned char mark_png_bytes[];
extern const std::size_t mark_png_size;

namespace {

struct PngReader {
  std::span<const unsigned char> bytes;
  std::size_t at = 0;
};

cairo_status_t read_png(void* closure, unsigned char* out, unsigned int length) {
  auto& r = *static_cast<PngReader*>(closure);
  // at stays within size(), so the subtraction cannot wrap; a short read has to fail, as Cairo
  // expects exactly length bytes.
  if (r.bytes.size() - r.at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, r.bytes.data() + r.at, length);
  r.at += length;
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

Resources::~Resources() {
  if (logo.image) cairo_surface_destroy(logo.image);
}

std::span<const unsigned char> embedded_mark_png() { return {mark_png_bytes, mark_png_size}; }

Expected<Logo, std::string> decode_logo(std::span<const unsigned char> png) {
  PngReader reader{png};
  cairo_surface_t* image = cairo_image_surface_create_from_png_stream(read_png, &reader);
  if (const cairo_status_t status = cairo_surface_status(image); status != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return std::string{cairo_status_to_string(status)};
  }
  const int w = cairo_image_surface_get_width(image);
  // draw_logo scales both axes by one size, so the image has to be square.
  if (w <= 0 || w != cairo_image_surface_get_height(image)) {
    cairo_surface_destroy(image);
    return std::string{"the logo is not square"};
  }
  return Logo{image, w};
}

Expected<std::unique_ptr<Resources>, std::string> load_resources() {
  auto logo = decode_logo(embedded_mark_png());
  if (!logo) return "mark.png: " + logo.error();
  auto resources = std::make_unique<Resources>();
  // Copies the plain pointer; from here on the Resources destructor releases the surface.
  resources->logo = *logo;
  return resources;
}

}  // namespace tivra::recovery::window
