/*
 * Turns UTF-8 text into positioned glyphs, line by line. Each paragraph is decoded, given bidi
 * levels, scripts and faces, and shaped once as a whole; lines are then cut from the summed
 * cluster advances and placed without shaping again. Characters and glyphs stay in logical order
 * until place_line, which puts each line into visual order. Every cluster value is an index into
 * the paragraph's text, and that links glyphs, advances and line ranges.
 */
#include "text/text_layout.h"

#include <fribidi.h>
#include <linebreak.h>

#include <algorithm>
#include <mutex>

#include "core/utf8.h"
#include "text/font_face.h"

namespace tivra::printing {

namespace {

constexpr float line_height_factor = 1.4f;

// Where sequence_length answers 0, one byte becomes one U+FFFD and decoding resumes at the next
// byte, so malformed input stays visible and the loop still advances.
std::u32string decode_utf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t n = utf8::sequence_length(text.substr(i));
    if (n == 0) {
      out.push_back(U'\uFFFD');
      ++i;
    } else {
      out.push_back(utf8::decode(text.substr(i), n));
      i += n;
    }
  }
  return out;
}

// Splits at each '\n' and drops one '\r' before it. "a\r\nb\n" gives "a", "b" and an empty
// paragraph, and empty text gives a single empty paragraph, so there is at least one to lay out.
std::vector<std::u32string> split_paragraphs(std::string_view text) {
  std::vector<std::u32string> paragraphs;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    std::string_view piece = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    paragraphs.push_back(decode_utf8(piece));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return paragraphs;
}

bool is_space(char32_t cp) {
  return cp == U' ' || cp == U'\t' || cp == 0x00A0 || cp == 0x3000 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) ||
         cp == 0x202F || cp == 0x205F;
}

// Marks, joiners, isolates and other invisible format characters stay in the
// face of the character before them, so fallback never splits a cluster and
// an isolate never asks for a face of its own.
bool inherits_face(char32_t cp) {
  const auto category = hb_unicode_general_category(hb_unicode_funcs_get_default(), cp);
  return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
         category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK ||
         category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK || category == HB_UNICODE_GENERAL_CATEGORY_FORMAT ||
         category == HB_UNICODE_GENERAL_CATEGORY_CONTROL || (cp >= 0xFE00 && cp <= 0xFE0F);
}

struct ShapedGlyph {
  FontFace* face;
  std::uint32_t glyph_id;
  std::uint32_t cluster;
  float advance, x_offset, y_offset;
  FriBidiLevel level;
};

// `levels`, `advance` and `cluster_start` run parallel to `text`. When several characters share a
// cluster, the first position carries the whole advance and the others stay at 0 and false.
struct ShapedParagraph {
  std::u32string text;
  std::vector<FriBidiLevel> levels;
  bool right_to_left = false;
  std::vector<ShapedGlyph> glyphs;  // logical order
  std::vector<float> advance;       // per character: its cluster's advance
  std::vector<bool> cluster_start;  // a glyph cluster begins at this character
};

// Fills one embedding level per character; odd levels read right to left. The paragraph direction
// starts undecided, and FriBidi takes it from the text. In an Arabic paragraph the letters get
// level 1 and European digits inside it level 2.
void resolve_levels(ShapedParagraph& p) {
  const auto n = static_cast<FriBidiStrIndex>(p.text.size());
  p.levels.assign(p.text.size(), 0);
  if (n == 0) return;
  std::vector<FriBidiCharType> types(p.text.size());
  std::vector<FriBidiBracketType> brackets(p.text.size());
  const auto* chars = reinterpret_cast<const FriBidiChar*>(p.text.data());
  fribidi_get_bidi_types(chars, n, types.data());
  fribidi_get_bracket_types(chars, n, types.data(), brackets.data());
  FriBidiParType direction = FRIBIDI_PAR_ON;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, p.levels.data()) == 0) {
    // Without levels the paragraph is laid out left to right as typed.
    std::fill(p.levels.begin(), p.levels.end(), 0);
    return;
  }
  p.right_to_left = FRIBIDI_IS_RTL(direction);
}

// Gives punctuation, digits and spaces the script of their neighbours, so they do not cut a run in
// two. The first pass carries the last real script forward. In "(ab" the bracket has none before
// it, and the backward pass gives it Latin from the "a"; text with no real script at all becomes
// Latin.
std::vector<hb_script_t> resolve_scripts(const std::u32string& text) {
  std::vector<hb_script_t> scripts(text.size(), HB_SCRIPT_COMMON);
  hb_script_t last = HB_SCRIPT_INVALID;
  for (std::size_t i = 0; i < text.size(); ++i) {
    hb_script_t s = hb_unicode_script(hb_unicode_funcs_get_default(), text[i]);
    if (s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN) s = last;
    scripts[i] = s;
    if (s != HB_SCRIPT_INVALID) last = s;
  }
  // Neutral characters at the start take the first real script after them.
  hb_script_t next = HB_SCRIPT_LATIN;
  for (std::size_t i = text.size(); i-- > 0;) {
    if (scripts[i] == HB_SCRIPT_INVALID) scripts[i] = next;
    else next = scripts[i];
  }
  return scripts;
}

// Shapes [start, end), which must be non-empty and share one face, level and script, and appends
// its glyphs to the paragraph. Advances and offsets are scaled from font units to dots on the way.
void shape_run(ShapedParagraph& p, FontFace* face, std::size_t start, std::size_t end, hb_script_t script,
               float scale) {
  hb_buffer_t* buffer = hb_buffer_create();
  // The whole paragraph is passed with the run marked inside it, so HarfBuzz sees the letters on
  // either side and can join Arabic across a run boundary. Cluster values are then indices into
  // the full text as well.
  hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(p.text.data()), static_cast<int>(p.text.size()),
                      static_cast<unsigned>(start), static_cast<int>(end - start));
  const bool rtl = (p.levels[start] & 1) != 0;
  hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_script(buffer, script);
  hb_buffer_set_language(buffer, hb_language_get_default());
  int flags = HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES;
  if (start == 0) flags |= HB_BUFFER_FLAG_BOT;
  if (end == p.text.size()) flags |= HB_BUFFER_FLAG_EOT;
  hb_buffer_set_flags(buffer, static_cast<hb_buffer_flags_t>(flags));
  hb_shape(face->hb, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
  const std::size_t first = p.glyphs.size();
  for (unsigned i = 0; i < count; ++i) {
    const std::uint32_t cluster = std::min<std::uint32_t>(info[i].cluster, static_cast<std::uint32_t>(end - 1));
    p.glyphs.push_back({face, info[i].codepoint, cluster, pos[i].x_advance * scale, pos[i].x_offset * scale,
                        pos[i].y_offset * scale, p.levels[cluster]});
    // Added up rather than assigned, since one cluster may produce several glyphs, such as a
    // letter and its mark.
    p.advance[cluster] += pos[i].x_advance * scale;
    p.cluster_start[cluster] = true;
  }
  // HarfBuzz answers right-to-left runs in visual order; keep logical order
  // here and reorder whole lines later.
  if (rtl) std::reverse(p.glyphs.begin() + static_cast<std::ptrdiff_t>(first), p.glyphs.end());
  hb_buffer_destroy(buffer);
}

// The arrays are sized before shaping because shape_run writes into them by cluster. Without a
// primary face the paragraph comes back with no glyphs and zero advances, but it still yields
// lines.
ShapedParagraph shape_paragraph(FontSystem& fonts, std::u32string text, float size, bool bold) {
  ShapedParagraph p;
  p.text = std::move(text);
  p.advance.assign(p.text.size(), 0.0f);
  p.cluster_start.assign(p.text.size(), false);
  resolve_levels(p);
  if (p.text.empty() || fonts.primary(bold) == nullptr) return p;
  const std::vector<hb_script_t> scripts = resolve_scripts(p.text);
  std::vector<FontFace*> faces(p.text.size());
  for (std::size_t i = 0; i < p.text.size(); ++i) {
    const char32_t cp = p.text[i];
    // The order of the tests matters: a mark after a letter takes that letter's face, while one at
    // the very start has nothing to follow and gets the primary face.
    if (i > 0 && inherits_face(cp)) faces[i] = faces[i - 1];
    else if (is_space(cp) || inherits_face(cp)) faces[i] = fonts.primary(bold);
    else faces[i] = fonts.face_for(cp, bold);
  }
  std::size_t start = 0;
  // Runs one step past the last character so that the final run is shaped too. Two Latin letters
  // followed by two Arabic ones give the runs [0, 2) and [2, 4).
  for (std::size_t i = 1; i <= p.text.size(); ++i) {
    if (i < p.text.size() && faces[i] == faces[start] && p.levels[i] == p.levels[start] && scripts[i] == scripts[start])
      continue;
    // At size 20 and 1000 units per em the scale is 0.02, so an advance of 600 units becomes 12
    // dots.
    shape_run(p, faces[start], start, i, scripts[start], size / faces[start]->units_per_em);
    start = i;
  }
  return p;
}

// Line ranges [begin, end) of characters, chosen greedily: whole words while
// they fit (trailing spaces never count), a word alone wider than the column
// broken between clusters.
std::vector<std::pair<std::size_t, std::size_t>> break_lines(const ShapedParagraph& p, float width) {
  static std::once_flag init;
  // The library's tables need setting up once before use, and layouts may start on several
  // threads.
  std::call_once(init, [] { init_linebreak(); });
  const std::size_t n = p.text.size();
  std::vector<std::pair<std::size_t, std::size_t>> lines;
  // An empty paragraph still takes up one line.
  if (n == 0) return {{0, 0}};
  std::vector<char> breaks(n);
  // breaks[i] tells whether a line may or must end after character i.
  set_linebreaks_utf32(reinterpret_cast<const utf32_t*>(p.text.data()), n, nullptr, breaks.data());

  std::size_t line_start = 0;
  float used = 0;  // advance of the line so far, spaces included
  auto visible_end = [&](std::size_t from, std::size_t to) {
    while (to > from && is_space(p.text[to - 1])) --to;
    return to;
  };
  auto advance_of = [&](std::size_t from, std::size_t to) {
    float sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += p.advance[i];
    return sum;
  };
  std::size_t word_start = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const bool last = i + 1 == n;
    if (!last && breaks[i] != LINEBREAK_MUSTBREAK && breaks[i] != LINEBREAK_ALLOWBREAK) continue;
    const std::size_t word_end = i + 1;
    const float visible = advance_of(word_start, visible_end(word_start, word_end));
    const float whole = advance_of(word_start, word_end);
    // Only the visible part has to fit. With a width of 100 and 70 used, a word of 28 plus a space
    // of 5 stays, as 98 fits; `used` becomes 103, and the next visible word moves down.
    if (used + visible > width && word_start > line_start) {
      lines.emplace_back(line_start, word_start);
      line_start = word_start;
      used = 0;
    }
    if (visible > width && word_start == line_start) {
      // Too wide even alone: cut between clusters, at least one per line.
      float run = 0;
      for (std::size_t c = word_start; c < word_end; ++c) {
        // With a width of 100 and clusters of 40, the third would reach 120, so the cut falls
        // before it and `run` restarts. The test on line_start keeps at least one cluster on a
        // line, however narrow the column. Spaces do not cause a cut; they hang over the edge.
        if (p.cluster_start[c] && c > line_start && run + p.advance[c] > width && !is_space(p.text[c])) {
          lines.emplace_back(line_start, c);
          line_start = c;
          run = 0;
        }
        run += p.advance[c];
      }
      // What is left of the long word stays open, and the next word may join it on the line.
      used = run;
    } else {
      used += whole;
    }
    word_start = word_end;
    // A forced break on the last character adds no empty line after it.
    if (breaks[i] == LINEBREAK_MUSTBREAK && !last) {
      lines.emplace_back(line_start, word_end);
      line_start = word_end;
      used = 0;
    }
  }
  lines.emplace_back(line_start, n);
  return lines;
}

// Builds one line from the characters [begin, end): trims trailing space, picks the glyphs by
// cluster, orders them for display and aligns them. The baseline is measured from the line's own
// top.
LaidOutLine place_line(const ShapedParagraph& p, std::size_t begin, std::size_t end, FontFace* primary, float size,
                       float width, TextAlign align, float line_height) {
  LaidOutLine line;
  line.right_to_left = p.right_to_left;
  while (end > begin && (is_space(p.text[end - 1]) || p.text[end - 1] == U'\u2028')) --end;
  std::vector<const ShapedGlyph*> glyphs;
  for (const ShapedGlyph& g : p.glyphs)
    if (g.cluster >= begin && g.cluster < end) glyphs.push_back(&g);
  // Unicode rule L2: from the highest level down to the lowest odd one,
  // reverse every stretch at that level or above.
  int highest = 0, lowest_odd = 1;
  bool any_odd = false;
  for (const ShapedGlyph* g : glyphs) {
    highest = std::max(highest, int{g->level});
    if (g->level & 1) lowest_odd = any_odd ? std::min(lowest_odd, int{g->level}) : int{g->level}, any_odd = true;
  }
  // For levels 1 1 2 2 1 and glyphs A B 1 2 C, level 2 gives A B 2 1 C and level 1 then gives C 1
  // 2 B A, with the number still readable. A line holding only level 2 is reversed twice and ends
  // as it began.
  for (int level = highest; level >= lowest_odd && level > 0; --level) {
    for (std::size_t i = 0; i < glyphs.size();) {
      if (glyphs[i]->level < level) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < glyphs.size() && glyphs[j]->level >= level) ++j;
      std::reverse(glyphs.begin() + static_cast<std::ptrdiff_t>(i), glyphs.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }
  }
  float pen = 0, ascent = 0, descent = 0;
  for (const ShapedGlyph* g : glyphs) {
    // HarfBuzz offsets grow upwards while line positions grow downwards, hence the sign.
    line.glyphs.push_back({g->face, g->glyph_id, pen + g->x_offset, -g->y_offset});
    pen += g->advance;
    ascent = std::max(ascent, g->face->ascent_per_em * size);
    descent = std::max(descent, g->face->descent_per_em * size);
  }
  // A blank line has no glyphs to measure, so the primary face supplies the metrics for its
  // baseline.
  if (glyphs.empty() && primary != nullptr) {
    ascent = primary->ascent_per_em * size;
    descent = primary->descent_per_em * size;
  }
  line.width = pen;
  float offset = 0;
  switch (align) {
    case TextAlign::Left:
      offset = 0;
      break;
    case TextAlign::Right:
      offset = width - pen;
      break;
    case TextAlign::Center:
      offset = (width - pen) / 2.0f;
      break;
    case TextAlign::End:
      offset = p.right_to_left ? 0.0f : width - pen;
      break;
  }
  // A line wider than its column (one glyph too wide) starts at the edge.
  offset = std::max(offset, 0.0f);
  for (PlacedGlyph& g : line.glyphs) g.x += offset;
  line.height = line_height;
  // Centres the text's ascent and descent in the line height: with a height of 28, ascent 20 and
  // descent 5, the baseline lies 1.5 + 20 = 21.5 below the top.
  line.baseline = (line.height - (ascent + descent)) / 2.0f + ascent;  // relative; top added later
  return line;
}

}  // namespace

// The lowest line bottom, or 0 when there are no lines.
float LaidOutText::height() const {
  float h = 0;
  for (const LaidOutLine& line : lines) h = std::max(h, line.top + line.height);
  return h;
}

// Stacks the lines of all paragraphs from 0 downwards with no extra gap between paragraphs. A
// line_height of zero or less selects the default, 28 at size 20. Looking up faces can add to the
// maps in `fonts`, so two calls must not use it at the same time.
LaidOutText lay_out_text(FontSystem& fonts, std::string_view text, float size, bool bold, float width, TextAlign align,
                         float line_height) {
  if (line_height <= 0.0f) line_height = size * line_height_factor;
  LaidOutText out;
  out.size = size;
  float top = 0;
  for (std::u32string& paragraph : split_paragraphs(text)) {
    const ShapedParagraph shaped = shape_paragraph(fonts, std::move(paragraph), size, bold);
    for (const auto& [begin, end] : break_lines(shaped, width)) {
      LaidOutLine line = place_line(shaped, begin, end, fonts.primary(bold), size, width, align, line_height);
      line.top = top;
      line.baseline += top;
      top += line.height;
      out.lines.push_back(std::move(line));
    }
  }
  return out;
}

}  // namespace tivra::printing
