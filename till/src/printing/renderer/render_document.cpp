#include "printing/renderer/render_document.h"

#include <time.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <utility>

#include "printing/renderer/canvas.h"
#include "text/font_face.h"
#include "text/text_layout.h"

namespace tivra::printing {

namespace {

constexpr float margin_top = 8.0f;
constexpr float margin_bottom = 8.0f;
constexpr float separator_height = 18.0f;
constexpr float space_height = 8.0f;

// Truncation toward zero with saturation; not-a-number gives 0.
std::int32_t to_i32(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

std::uint64_t to_u64_saturating(float v) {
  if (std::isnan(v) || v <= 0.0f) return 0;
  if (v >= 18446744073709551615.0f) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(v);
}

// One element after the measure pass; text is shaped once and drawn from here.
struct Measured {
  enum class Kind { Block, Pair, Rule, Blank } kind;
  std::vector<LaidOutText> texts;  // Block: one per run; Pair: left, right
  float top = 0;                   // on the paper, from its first row
  float height = 0;
  float bottom() const { return top + height; }
};

struct Geometry {
  std::uint32_t width;
  float width_f;
  std::uint32_t right_column;  // floor(0.4 W)
  std::uint32_t left_column;   // floor(0.6 W)
  std::int32_t right_x;        // W - floor(0.4 W)
};

Geometry geometry_for(std::uint32_t paper_dots) {
  Geometry g{};
  g.width = paper_dots;
  g.width_f = static_cast<float>(paper_dots);
  g.right_column = static_cast<std::uint32_t>(std::floor(g.width_f * 0.4f));
  g.left_column = static_cast<std::uint32_t>(std::floor(g.width_f * 0.6f));
  g.right_x = static_cast<std::int32_t>(g.width_f - std::floor(g.width_f * 0.4f));
  return g;
}

// Lays one element out at `y` and moves `y` past it.
Measured measure_element(const DocElement& element, const Geometry& g, FontSystem& fonts, float& y) {
  Measured m{};
  m.top = y;
  if (const auto* block = std::get_if<TextBlock>(&element)) {
    m.kind = Measured::Kind::Block;
    for (const TextRun& run : block->runs) {
      m.texts.push_back(lay_out_text(fonts, run.text, run.size, run.bold, g.width_f, run.align));
      m.height += m.texts.back().height();
      y += m.texts.back().height();
    }
  } else if (const auto* pair = std::get_if<PairRow>(&element)) {
    m.kind = Measured::Kind::Pair;
    m.texts.push_back(lay_out_text(fonts, pair->left.text, pair->left.size, pair->left.bold,
                                   static_cast<float>(g.left_column), TextAlign::Left));
    m.texts.push_back(lay_out_text(fonts, pair->right.text, pair->right.size, pair->right.bold,
                                   static_cast<float>(g.right_column), TextAlign::End));
    m.height = std::max(m.texts[0].height(), m.texts[1].height());
    y += m.height;
  } else if (std::holds_alternative<Separator>(element)) {
    m.kind = Measured::Kind::Rule;
    m.height = separator_height;
    y += separator_height;
  } else {
    m.kind = Measured::Kind::Blank;
    m.height = space_height;
    y += space_height;
  }
  return m;
}

void draw_text(const LaidOutText& text, std::int32_t origin_x, std::int32_t origin_y, Canvas& canvas,
               GlyphCache& cache) {
  for (const LaidOutLine& line : text.lines) {
    const std::int32_t baseline = to_i32(line.baseline);
    for (const PlacedGlyph& g : line.glyphs) {
      const std::int32_t gx = to_i32(std::round(g.x));
      const std::int32_t gy = to_i32(std::round(g.y));
      const CachedGlyph& bitmap = cache.glyph(*g.face, g.glyph_id, text.size);
      const std::int64_t x0 = std::int64_t{origin_x} + gx + bitmap.left;
      const std::int64_t y0 = std::int64_t{origin_y} + baseline + gy - bitmap.top;
      canvas.draw_glyph(bitmap, x0, y0);
    }
  }
}

// The rendering thread's own processor time: on a busy machine the wall
// clock would count the time other work held the core.
double thread_cpu_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double elapsed_ms(double& since) {
  const double now = thread_cpu_ms();
  return now - std::exchange(since, now);
}

// The rule of a Separator at `y`, on the canvas of the paper rows
// [first_row, first_row + rows).
void draw_separator(Canvas& canvas, const Geometry& g, std::uint64_t first_row, std::uint64_t rows, float y) {
  const auto inset = static_cast<std::uint32_t>(std::floor(g.width_f * 0.05f));
  if (inset >= g.width - inset) return;
  const auto first = std::max(first_row, static_cast<std::uint64_t>(std::max(0.0f, std::floor(y + 8.0f))));
  const std::uint64_t last = std::min(first_row + rows, to_u64_saturating(std::ceil(y + 10.0f)));
  for (std::uint64_t row = first; row < last; ++row)
    canvas.draw_dashes(static_cast<std::uint32_t>(row - first_row), inset, g.width - inset - 1);
}

// How far a glyph's ink may reach past its line box (stacked marks, faces
// from the fallback): elements this close to a picture are drawn into it.
constexpr float ink_reach = 128.0f;

// Draws the elements onto the paper rows [first_row, first_row + rows) and
// packs them: the same dots as those rows of one picture of the whole paper.
template <class Elements>
MonoBitmap draw_rows(const Elements& measured, const Geometry& g, std::uint64_t first_row, std::uint64_t rows,
                     GlyphCache& glyph_cache, RenderTimings* timings = nullptr) {
  double started = thread_cpu_ms();
  Canvas canvas(g.width, static_cast<std::uint32_t>(rows));
  const auto shift = static_cast<std::int32_t>(first_row);
  const float from = static_cast<float>(first_row) - ink_reach, to = static_cast<float>(first_row + rows) + ink_reach;
  for (const Measured& m : measured) {
    if (m.bottom() < from || m.top > to) continue;
    float y = m.top;
    switch (m.kind) {
      case Measured::Kind::Block:
        for (const LaidOutText& text : m.texts) {
          draw_text(text, 0, to_i32(y) - shift, canvas, glyph_cache);
          y += text.height();
        }
        break;
      case Measured::Kind::Pair:
        draw_text(m.texts[0], 0, to_i32(y) - shift, canvas, glyph_cache);
        draw_text(m.texts[1], g.right_x, to_i32(y) - shift, canvas, glyph_cache);
        break;
      case Measured::Kind::Rule:
        draw_separator(canvas, g, first_row, rows, y);
        break;
      case Measured::Kind::Blank:
        break;
    }
  }
  if (timings) timings->draw_ms += elapsed_ms(started);
  MonoBitmap bitmap = canvas.dots();
  if (timings) timings->raster_ms += elapsed_ms(started);
  return bitmap;
}

bool white_row(const MonoBitmap& picture, std::uint64_t row) {
  const auto* first = picture.bytes.data() + row * picture.width_bytes;
  return std::all_of(first, first + picture.width_bytes, [](std::uint8_t b) { return b == 0; });
}

// The paper rows at which the element's lines of text end (both columns of a
// pair row at once), or the element itself when it holds no text.
void line_ends(const Measured& m, std::vector<std::uint64_t>& ends) {
  const auto row_at = [](float y) { return to_u64_saturating(std::ceil(y)); };
  if (m.kind == Measured::Kind::Block) {
    float y = m.top;
    for (const LaidOutText& text : m.texts) {
      const std::int32_t origin = to_i32(y);
      for (const LaidOutLine& line : text.lines) ends.push_back(origin + row_at(line.top + line.height));
      y += text.height();
    }
  } else if (m.kind == Measured::Kind::Pair) {
    const std::int32_t origin = to_i32(m.top);
    for (std::size_t side = 0; side < 2; ++side) {
      const auto& other = m.texts[1 - side].lines;
      for (const LaidOutLine& line : m.texts[side].lines) {
        const float end = line.top + line.height;
        const bool inside_other = std::any_of(
            other.begin(), other.end(), [end](const LaidOutLine& o) { return o.top < end && end < o.top + o.height; });
        if (!inside_other) ends.push_back(origin + row_at(end));
      }
    }
  } else {
    ends.push_back(row_at(m.bottom()));
  }
}

// Whether paper row `row` is white, drawn alone: the same dots as that row
// of any picture that holds it.
bool white_at(const std::deque<Measured>& window, const Geometry& g, std::uint64_t row, GlyphCache& glyph_cache) {
  return white_row(draw_rows(window, g, row, 1, glyph_cache), 0);
}

// Where a picture drawn from paper row `start` ends: at the last line end
// within it where no ink is cut (the row above or below is white); failing
// that (one line taller than a picture) after any white row, else at its
// last row. Only the rows around the line ends are drawn to find it.
std::uint64_t picture_end(const std::deque<Measured>& window, const Geometry& g, std::uint64_t start,
                          std::uint32_t picture_rows, GlyphCache& glyph_cache) {
  const std::uint64_t limit = start + picture_rows;
  const auto clean = [&](std::uint64_t end) {
    return white_at(window, g, end - 1, glyph_cache) || (end < limit && white_at(window, g, end, glyph_cache));
  };
  std::vector<std::uint64_t> ends;
  for (const Measured& m : window) line_ends(m, ends);
  std::sort(ends.begin(), ends.end(), std::greater<>());
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
  for (const std::uint64_t end : ends)
    if (end > start && end <= limit && clean(end)) return end;
  const MonoBitmap picture = draw_rows(window, g, start, picture_rows, glyph_cache);
  for (std::uint64_t end = limit; end > start; --end)
    if (white_row(picture, end - 1 - start)) return end;
  return limit;
}

std::uint64_t document_height(float y) { return to_u64_saturating(std::ceil(y + margin_bottom)); }

PrinterError too_long_to_print() {
  return PrinterError::render("Too long to print: more than " + std::to_string(MAX_DOCUMENT_HEIGHT) +
                              " dots, more paper than one roll holds (about 80 m)");
}

}  // namespace

Outcome<MonoBitmap> render_document_timed(PrintDocument document, std::uint32_t paper_dots, FontSystem& font_system,
                                          GlyphCache& glyph_cache, RenderTimings* timings) {
  double started = thread_cpu_ms();
  const Geometry g = geometry_for(paper_dots);
  float y = margin_top;
  std::vector<Measured> measured;
  measured.reserve(document.size());
  for (const DocElement& element : document) measured.push_back(measure_element(element, g, font_system, y));
  const std::uint64_t height = to_u64_saturating(std::ceil(y + margin_bottom));
  if (height == 0) return PrinterError::render("Empty receipt");
  if (height > MAX_RENDER_HEIGHT)
    return PrinterError::render("Receipt too tall: " + std::to_string(height) + " dots exceeds maximum " +
                                std::to_string(MAX_RENDER_HEIGHT));
  if (timings) timings->layout_ms += elapsed_ms(started);
  return draw_rows(measured, g, 0, height, glyph_cache, timings);
}

Outcome<MonoBitmap> render_document(PrintDocument document, std::uint32_t paper_dots, FontSystem& font_system,
                                    GlyphCache& glyph_cache) {
  return render_document_timed(std::move(document), paper_dots, font_system, glyph_cache, nullptr);
}

Outcome<MonoBitmap> render_document(PrintDocument document, PaperWidth paper, FontSystem& font_system,
                                    GlyphCache& glyph_cache) {
  return render_document(std::move(document), paper_width_dots(paper), font_system, glyph_cache);
}

struct DocumentStrips::Window {
  std::deque<Measured> elements;
};

DocumentStrips::DocumentStrips(PrintDocument document, std::uint32_t paper_dots, std::uint32_t strip_rows,
                               std::uint32_t picture_rows)
    : document_(std::move(document)),
      paper_dots_(paper_dots),
      picture_rows_(std::clamp<std::uint32_t>(picture_rows, 1, MAX_RENDER_HEIGHT)),
      strip_rows_(std::clamp<std::uint32_t>(strip_rows, 1, picture_rows_)),
      window_(std::make_unique<Window>()),
      y_(margin_top) {}

DocumentStrips::~DocumentStrips() = default;

Outcome<void> DocumentStrips::check_length(FontSystem& font_system) {
  if (height_) return {};
  // The first picture's elements are kept for its strips; those below it are
  // laid out for their height only, and again when their strips come.
  const float first_picture = static_cast<float>(start_ + picture_rows_) + ink_reach;
  if (auto laid = measure_to(first_picture, font_system); !laid) return laid;
  const Geometry g = geometry_for(paper_dots_);
  float y = y_;
  for (std::size_t i = next_; i < document_.size(); ++i) {
    (void)measure_element(document_[i], g, font_system, y);
    if (document_height(y) > MAX_DOCUMENT_HEIGHT) return too_long_to_print();
  }
  height_ = document_height(y);
  return {};
}

Outcome<void> DocumentStrips::measure_to(float reach, FontSystem& font_system) {
  const Geometry g = geometry_for(paper_dots_);
  while (next_ < document_.size() && !(y_ > reach)) {
    window_->elements.push_back(measure_element(document_[next_++], g, font_system, y_));
    if (document_height(y_) > MAX_DOCUMENT_HEIGHT) return too_long_to_print();
  }
  if (next_ == document_.size()) height_ = document_height(y_);
  return {};
}

Outcome<void> DocumentStrips::begin_picture(FontSystem& font_system, GlyphCache& glyph_cache) {
  // Known beforehand (check_length), the height tells the last picture
  // without laying it out ahead: its strips lay out what they show.
  const bool known_last = height_ && *height_ - start_ <= picture_rows_;
  if (!known_last) {
    if (auto laid = measure_to(static_cast<float>(start_ + picture_rows_) + ink_reach, font_system); !laid) return laid;
  }
  if (height_ && *height_ == 0) return PrinterError::render("Empty receipt");
  row_ = start_;
  last_ = height_ && *height_ - start_ <= picture_rows_;
  end_ =
      last_ ? *height_ : picture_end(window_->elements, geometry_for(paper_dots_), start_, picture_rows_, glyph_cache);
  return {};
}

Outcome<std::optional<MonoBitmap>> DocumentStrips::next(FontSystem& font_system, GlyphCache& glyph_cache) {
  if (done_) return std::optional<MonoBitmap>{};
  if (row_ == end_) {
    if (auto begun = begin_picture(font_system, glyph_cache); !begun) return begun.error();
  }
  const std::uint64_t rows = std::min<std::uint64_t>(strip_rows_, end_ - row_);
  if (auto laid = measure_to(static_cast<float>(row_ + rows) + ink_reach, font_system); !laid) return laid.error();
  MonoBitmap strip = draw_rows(window_->elements, geometry_for(paper_dots_), row_, rows, glyph_cache);
  row_ += rows;
  if (row_ == end_) {
    start_ = end_;
    done_ = last_;
  }
  auto& elements = window_->elements;
  while (!elements.empty() && elements.front().bottom() + ink_reach < static_cast<float>(row_)) elements.pop_front();
  return std::optional<MonoBitmap>(std::move(strip));
}

Outcome<void> render_document_pictures(PrintDocument document, std::uint32_t paper_dots, FontSystem& font_system,
                                       GlyphCache& glyph_cache, const PictureSink& take, std::uint32_t picture_rows) {
  DocumentStrips pictures(std::move(document), paper_dots, MAX_RENDER_HEIGHT, picture_rows);
  for (;;) {
    auto picture = pictures.next(font_system, glyph_cache);
    if (!picture) return picture.error();
    if (!picture.value()) return {};
    take(*picture.value());
  }
}

Outcome<void> render_document_pictures(PrintDocument document, PaperWidth paper, FontSystem& font_system,
                                       GlyphCache& glyph_cache, const PictureSink& take) {
  return render_document_pictures(std::move(document), paper_width_dots(paper), font_system, glyph_cache, take);
}

}  // namespace tivra::printing
