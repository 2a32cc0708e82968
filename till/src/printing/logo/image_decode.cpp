/*
 * Decodes PNG, JPEG and WebP bytes into one form, RGBA with four bytes a pixel and rows packed
 * without padding. decode_image picks the decoder from the leading bytes alone. Each decoder first
 * reads the dimensions, holds them against max_decoded_pixels before it makes the pixel buffer,
 * and then lets the library write straight into that buffer. Library failures come back as image
 * errors carrying a readable text.
 */
#include "printing/logo/image_decode.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>

namespace tivra::printing {

namespace {

PrinterError image_error(std::string text) { return PrinterError::image(std::move(text)); }

// The sides come in as 64-bit values so that their product does not wrap before the comparison. An
// image of exactly the limit passes. The buffer is sized here, so 100 x 50 pixels give 20,000
// bytes.
Outcome<RgbaImage> checked_canvas(std::uint64_t width, std::uint64_t height) {
  if (width * height > max_decoded_pixels)
    return image_error("The image is too large: " + std::to_string(width) + " x " + std::to_string(height) +
                       " pixels exceeds the limit of " + std::to_string(max_decoded_pixels) + " pixels");
  RgbaImage image;
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(height);
  image.pixels.resize(width * height * 4);
  return image;
}

Outcome<RgbaImage> decode_png(std::span<const std::uint8_t> bytes) {
  png_image png;
  // libpng requires the structure to be zeroed and its version set before the first call.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
    return image_error(std::string("The PNG file could not be read: ") + png.message);
  auto canvas = checked_canvas(png.width, png.height);
  if (!canvas) {
    // The read has begun but will not be finished, so what libpng holds has to be released here.
    png_image_free(&png);
    return canvas;
  }
  png.format = PNG_FORMAT_RGBA;
  // A row stride of 0 means tightly packed rows, which matches the size of the canvas.
  if (!png_image_finish_read(&png, nullptr, canvas.value().pixels.data(), 0, nullptr)) {
    const std::string message = png.message;
    png_image_free(&png);
    return image_error("The PNG file is damaged: " + message);
  }
  return canvas;
}

// `base` has to stay the first member: libjpeg hands back a pointer to it, and jpeg_fail casts
// that to the whole structure.
struct JpegErrors {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg does not expect this handler to return. The message is formatted first, while the
// library's state is still at hand, and then control jumps back into jpeg_read.
void jpeg_fail(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->jump, 1);
}

// Kept free of C++ objects with destructors: the decoder's errors jump out
// of the library with longjmp.
bool jpeg_read(std::span<const std::uint8_t> bytes, jpeg_decompress_struct& info, JpegErrors& errors, RgbaImage& out,
               std::string& failure) {
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = jpeg_fail;
  // Returns 0 when the jump point is set and 1 when jpeg_fail jumps here, so this branch runs for
  // an error in any library call below.
  if (setjmp(errors.jump)) {
    failure = errors.message;
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  out.width = info.image_width;
  out.height = info.image_height;
  if (static_cast<std::uint64_t>(out.width) * out.height > max_decoded_pixels) {
    // decode_jpeg compares against this exact text to tell an oversized image from a damaged one,
    // so the two must change together.
    failure = "too large";
    return false;
  }
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  // Must come after the header is read, which sets the default colour space, and before
  // decompression starts.
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  while (info.output_scanline < info.output_height) {
    // The library advances output_scanline as it reads, so the target row is worked out afresh on
    // each pass.
    JSAMPROW row = out.pixels.data() + static_cast<std::size_t>(info.output_scanline) * out.width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  return true;
}

Outcome<RgbaImage> decode_jpeg(std::span<const std::uint8_t> bytes) {
  jpeg_decompress_struct info;
  // Zeroed so that the destroy call below is harmless even if setting up the decoder failed part
  // way.
  std::memset(&info, 0, sizeof info);
  JpegErrors errors;
  std::memset(&errors, 0, sizeof errors);
  RgbaImage image;
  std::string failure;
  const bool ok = jpeg_read(bytes, info, errors, image, failure);
  jpeg_destroy_decompress(&info);
  if (ok) return image;
  // The dimensions were stored before the limit was tested, so checked_canvas fails on them again
  // and supplies the full message.
  if (failure == "too large") return checked_canvas(image.width, image.height);
  return image_error("The JPEG file is damaged: " + failure);
}

Outcome<RgbaImage> decode_webp(std::span<const std::uint8_t> bytes) {
  int width = 0, height = 0;
  if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height)) return image_error("The WebP file could not be read");
  auto canvas = checked_canvas(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height));
  if (!canvas) return canvas;
  RgbaImage& image = canvas.value();
  // The library is given the buffer's size as well as the row stride, and returns null when it
  // cannot decode into it.
  if (WebPDecodeRGBAInto(bytes.data(), bytes.size(), image.pixels.data(), image.pixels.size(),
                         static_cast<int>(image.width * 4)) == nullptr)
    return image_error("The WebP file is damaged");
  return canvas;
}

}  // namespace

Outcome<RgbaImage> decode_image(std::span<const std::uint8_t> bytes) {
  auto starts = [&](std::initializer_list<std::uint8_t> magic, std::size_t at = 0) {
    // The length is tested first, so short or empty input simply does not match and ends in the
    // error for an unknown format.
    return bytes.size() >= at + magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin() + at);
  };
  if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return decode_png(bytes);
  if (starts({0xFF, 0xD8, 0xFF})) return decode_jpeg(bytes);
  // A RIFF file carries its size in bytes 4 to 7, so the WebP mark is looked for at byte 8. "RIFF"
  // alone is not enough, as other formats share that container.
  if (starts({'R', 'I', 'F', 'F'}) && starts({'W', 'E', 'B', 'P'}, 8)) return decode_webp(bytes);
  return image_error("The image format could not be determined");
}

}  // namespace tivra::printing
