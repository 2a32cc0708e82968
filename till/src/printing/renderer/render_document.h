// Renders a print document into the one-bit raster the printer takes: lays
// every element out with the embedded family, draws it black on a white
// canvas exactly as wide as the paper (printing/renderer/canvas.h), makes
// every pixel whose grey is below 128 a printed dot and packs the dots. A document taller than one
// picture is rendered as consecutive pictures.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "printing/bitmap/mono_bitmap.h"
#include "printing/document/print_document.h"
#include "printing/errors/outcome.h"
#include "printing/records/enums.h"
#include "text/font_state.h"

namespace tivra::printing {

// The tallest picture rendered at once, in dots.
inline constexpr std::uint32_t MAX_RENDER_HEIGHT = 8192;
// The longest document printed: one paper roll, 80 m at 8 dots a millimetre.
inline constexpr std::uint64_t MAX_DOCUMENT_HEIGHT = 640'000;
inline constexpr std::uint32_t paper_80mm_dots = 576;
inline constexpr std::uint32_t paper_58mm_dots = 384;

// The document as one picture. The caller holds both locks of the FontState
// and passes the guarded values. Fails only with a Render failure: "Empty
// receipt", or "Receipt too tall: <H> dots exceeds maximum 8192".
Outcome<MonoBitmap> render_document(PrintDocument document, PaperWidth paper, FontSystem& font_system,
                                    GlyphCache& glyph_cache);
// The same at a width in dots (576 or 384).
Outcome<MonoBitmap> render_document(PrintDocument document, std::uint32_t paper_dots, FontSystem& font_system,
                                    GlyphCache& glyph_cache);

// Takes each picture of a document as soon as it is drawn.
using PictureSink = std::function<void(const MonoBitmap&)>;

// Renders a document of any length as consecutive pictures, top to bottom,
// each at most `picture_rows` tall and ending where a line of text ends, so
// that no line is cut in two; only one picture's canvas exists at a time.
// Laid one under the other, the pictures are the dots of one picture of the
// whole document, and a document that fits one picture gives exactly the
// picture render_document gives. The caller holds both locks of the
// FontState. Fails with Render: "Empty receipt", or "Too long to print: ..."
// past one paper roll; pictures already taken are then to be dropped.
Outcome<void> render_document_pictures(PrintDocument document, PaperWidth paper, FontSystem& font_system,
                                       GlyphCache& glyph_cache, const PictureSink& take);
// The same at a width in dots, with pictures of at most `picture_rows`.
Outcome<void> render_document_pictures(PrintDocument document, std::uint32_t paper_dots, FontSystem& font_system,
                                       GlyphCache& glyph_cache, const PictureSink& take,
                                       std::uint32_t picture_rows = MAX_RENDER_HEIGHT);

// A document rendered a strip at a time, top to bottom: the pictures of
// render_document_pictures, each handed over in strips of at most
// `strip_rows` rows from its top (its last strip may be shorter). A strip of
// whole raster bands encodes to the very bytes of those rows of its picture,
// so a printer can be sent the first strip while the next is drawn. Only the
// elements that may still show in a strip to come are kept laid out, and
// only one strip's canvas exists at a time. The caller holds both locks of
// the FontState for each call, and may let go of them between calls.
class DocumentStrips {
 public:
  DocumentStrips(PrintDocument document, std::uint32_t paper_dots, std::uint32_t strip_rows,
                 std::uint32_t picture_rows = MAX_RENDER_HEIGHT);
  ~DocumentStrips();
  DocumentStrips(const DocumentStrips&) = delete;
  DocumentStrips& operator=(const DocumentStrips&) = delete;

  // Lays the whole document out once to learn its height, so that one
  // longer than a roll is refused ("Too long to print: ...") before any of
  // it is drawn, rather than after the strips that fit; call it before the
  // first strip. Without it the refusal comes as the layout reaches that far.
  Outcome<void> check_length(FontSystem& font_system);
  // The next strip, nothing after the last; fails as render_document_pictures
  // does.
  Outcome<std::optional<MonoBitmap>> next(FontSystem& font_system, GlyphCache& glyph_cache);

 private:
  struct Window;
  Outcome<void> measure_to(float reach, FontSystem& font_system);
  Outcome<void> begin_picture(FontSystem& font_system, GlyphCache& glyph_cache);

  PrintDocument document_;
  std::uint32_t paper_dots_;
  std::uint32_t picture_rows_;
  std::uint32_t strip_rows_;
  std::unique_ptr<Window> window_;       // the laid-out elements that may still show
  std::size_t next_ = 0;                 // the first element not laid out yet
  float y_;                              // where it goes on the paper
  std::optional<std::uint64_t> height_;  // the document's, once known
  std::uint64_t start_ = 0;              // the first row of the picture being sent
  std::uint64_t end_ = 0;                // its end, once begun
  std::uint64_t row_ = 0;                // the first row of the next strip
  bool last_ = false;                    // whether it is the last picture
  bool done_ = false;
};

// Where the time of a render goes (the thread's processor time), for the
// benchmark.
struct RenderTimings {
  double layout_ms = 0;  // shaping and line breaking
  double draw_ms = 0;    // glyph rasterising and blending
  double raster_ms = 0;  // grey, threshold and packing
};
Outcome<MonoBitmap> render_document_timed(PrintDocument document, std::uint32_t paper_dots, FontSystem& font_system,
                                          GlyphCache& glyph_cache, RenderTimings* timings);

}  // namespace tivra::printing
