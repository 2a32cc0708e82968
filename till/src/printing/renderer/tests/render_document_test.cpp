#include "printing/renderer/render_document.h"

#include <gtest/gtest.h>

#include <cmath>

#include "printing/bitmap/mono_bitmap.h"
#include "printing/renderer/canvas.h"
#include "test_fonts.h"
#include "text/font_face.h"
#include "text/text_layout.h"

namespace tivra::printing {
namespace {

using testing::test_font_state;

Outcome<MonoBitmap> render(PrintDocument doc, std::uint32_t dots = paper_80mm_dots) {
  FontState& fonts = test_font_state();
  return render_document(std::move(doc), dots, fonts.font_system.value, fonts.glyph_cache.value);
}

bool dot(const MonoBitmap& bm, int x, int y) {
  return (bm.bytes[static_cast<std::size_t>(y) * bm.width_bytes + x / 8] >> (7 - x % 8)) & 1;
}

// The left-most and right-most black columns of the bitmap, or -1.
std::pair<int, int> ink_columns(const MonoBitmap& bm) {
  int lo = -1, hi = -1;
  for (int y = 0; y < bm.height; ++y)
    for (int x = 0; x < bm.width_bytes * 8; ++x)
      if (dot(bm, x, y)) {
        if (lo < 0 || x < lo) lo = x;
        hi = std::max(hi, x);
      }
  return {lo, hi};
}

int ink_dots(const MonoBitmap& bm) {
  int n = 0;
  for (auto b : bm.bytes) n += __builtin_popcount(b);
  return n;
}

TEST(RenderDocument, EmptyDocumentIsSixteenWhiteRows) {
  for (std::uint32_t dots : {paper_80mm_dots, paper_58mm_dots}) {
    auto bm = render({}, dots);
    ASSERT_TRUE(bm.ok());
    EXPECT_EQ(bm.value().height, 16);
    EXPECT_EQ(bm.value().width_bytes, dots / 8);
    EXPECT_EQ(bm.value().bytes, std::vector<std::uint8_t>(dots / 8 * 16, 0));
  }
}

TEST(RenderDocument, SpaceAloneIsTwentyFourWhiteRows) {
  auto bm = render({Space{}});
  ASSERT_TRUE(bm.ok());
  EXPECT_EQ(bm.value().height, 24);
  EXPECT_EQ(ink_dots(bm.value()), 0);
}

TEST(RenderDocument, SeparatorDashesAlignOnMultiplesOfEight) {
  auto bm = render({Separator{}});
  ASSERT_TRUE(bm.ok());
  const MonoBitmap& b = bm.value();
  ASSERT_EQ(b.height, 34);
  for (int y = 0; y < 34; ++y)
    for (int x = 0; x < 576; ++x) {
      const bool expected = (y == 16 || y == 17) && x >= 28 && x <= 547 && (x & 4) == 0;
      ASSERT_EQ(dot(b, x, y), expected) << x << "," << y;
    }
  // 58mm: the rule starts with a dot at its inset 19 and ends at 364.
  auto narrow = render({Separator{}}, paper_58mm_dots);
  ASSERT_TRUE(narrow.ok());
  EXPECT_TRUE(dot(narrow.value(), 19, 16));
  EXPECT_FALSE(dot(narrow.value(), 18, 16));
  EXPECT_EQ(ink_columns(narrow.value()), std::make_pair(19, 363));
}

TEST(RenderDocument, OneLineIsOnePointFourTimesTheSizeTall) {
  for (float size : {18.0f, 24.0f, 28.0f, 32.0f, 40.0f, 48.0f}) {
    auto bm = render({TextBlock{{TextRun{"Total", size, true, TextAlign::Left}}}});
    ASSERT_TRUE(bm.ok());
    float y = 8.0f + size * 1.4f;
    EXPECT_EQ(bm.value().height, static_cast<int>(std::ceil(y + 8.0f))) << size;
    EXPECT_GT(ink_dots(bm.value()), 0);
  }
}

TEST(RenderDocument, TextBlockHeightsFollowParagraphsAndRuns) {
  const float line = 24.0f * 1.4f;
  struct Case {
    PrintDocument doc;
    float body;
  };
  const Case cases[] = {
      {{TextBlock{}}, 0.0f},                                           // no runs, no height
      {{TextBlock{{TextRun{"", 24, false, TextAlign::Left}}}}, line},  // empty text, one line box
      {{TextBlock{{TextRun{"one\ntwo", 24, false, TextAlign::Left}}}}, 2 * line},
      {{TextBlock{{TextRun{"a", 24, false, TextAlign::Left}, TextRun{"b", 24, false, TextAlign::Left}}}}, 2 * line},
      {{pair_row("left", "right", 24, false)}, line},
  };
  for (const Case& c : cases) {
    auto bm = render(c.doc);
    ASSERT_TRUE(bm.ok());
    float y = 8.0f + c.body;
    EXPECT_EQ(bm.value().height, static_cast<int>(std::ceil(y + 8.0f)));
  }
}

TEST(RenderDocument, HeightLimitIsEightThousandOneHundredNinetyTwoDots) {
  PrintDocument fits(1022, Space{});  // 8 + 8176 + 8
  auto ok = render(fits);
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(ok.value().height, 8192);

  PrintDocument too_tall(1021, Space{});
  too_tall.push_back(TextBlock{{TextRun{"", 8.0f / 1.4f + 0.5f, false, TextAlign::Left}}});  // 8.7 dots
  auto refused = render(too_tall);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().payload(), "Receipt too tall: 8193 dots exceeds maximum 8192");
  EXPECT_EQ(refused.error().message(), "Render error: Receipt too tall: 8193 dots exceeds maximum 8192");
}

// The pictures of a document, rendered with at most `rows` rows each.
std::vector<MonoBitmap> pictures(PrintDocument doc, std::uint32_t rows, std::uint32_t dots = paper_80mm_dots) {
  FontState& fonts = test_font_state();
  std::vector<MonoBitmap> out;
  auto done = render_document_pictures(
      std::move(doc), dots, fonts.font_system.value, fonts.glyph_cache.value,
      [&](const MonoBitmap& p) { out.push_back(p); }, rows);
  EXPECT_TRUE(done.ok()) << (done.ok() ? "" : done.error().message());
  return out;
}

bool white(const MonoBitmap& bm, int row) {
  for (int i = 0; i < bm.width_bytes; ++i)
    if (bm.bytes[static_cast<std::size_t>(row) * bm.width_bytes + i] != 0) return false;
  return true;
}

// Every kind of element, lines that wrap, Arabic and rules, about 1,700 dots.
PrintDocument mixed_document() {
  PrintDocument doc;
  for (int i = 0; i < 12; ++i) {
    doc.push_back(pair_row("فلافل Falafel wrap with a long name that wraps " + std::to_string(i), "10.00", 24, false));
    doc.push_back(TextBlock{{TextRun{"2 x 5.00", 18, false, TextAlign::Left},
                             TextRun{"بدون بصل\nextra garlic", 18, false, TextAlign::Right}}});
    if (i % 3 == 0) doc.emplace_back(std::in_place_type<Separator>);
    if (i % 4 == 0) doc.emplace_back(std::in_place_type<Space>);
  }
  doc.push_back(TextBlock{{TextRun{"شكرا لزيارتكم Thank you!", 40, true, TextAlign::Center}}});
  return doc;
}

TEST(RenderDocumentPictures, ADocumentThatFitsIsOnePictureAsBefore) {
  for (std::uint32_t dots : {paper_80mm_dots, paper_58mm_dots}) {
    auto whole = render(mixed_document(), dots);
    ASSERT_TRUE(whole.ok());
    const auto one = pictures(mixed_document(), MAX_RENDER_HEIGHT, dots);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].height, whole.value().height);
    EXPECT_TRUE(one[0].bytes == whole.value().bytes);
  }
}

TEST(RenderDocumentPictures, ALongDocumentIsConsecutivePicturesBrokenBetweenLines) {
  auto whole = render(mixed_document());
  ASSERT_TRUE(whole.ok());
  for (std::uint32_t rows : {90u, 157u, 300u}) {
    const auto parts = pictures(mixed_document(), rows);
    ASSERT_GT(parts.size(), whole.value().height / rows) << rows;
    std::vector<std::uint8_t> paper;
    for (std::size_t k = 0; k < parts.size(); ++k) {
      const MonoBitmap& p = parts[k];
      EXPECT_LE(p.height, rows);
      EXPECT_GT(p.height, 0);
      // No ink crosses from one picture into the next.
      if (k + 1 < parts.size()) {
        EXPECT_TRUE(white(p, p.height - 1) || white(parts[k + 1], 0)) << rows << " " << k;
      }
      paper.insert(paper.end(), p.bytes.begin(), p.bytes.end());
    }
    // Laid one under the other they are the paper of one picture.
    EXPECT_TRUE(paper == whole.value().bytes) << rows;
  }
}

TEST(RenderDocumentPictures, OneLineTallerThanAPictureIsStillPrintedWhole) {
  PrintDocument doc{TextBlock{{TextRun{"█", 48, true, TextAlign::Center}}}, Separator{}};
  auto whole = render(doc);
  ASSERT_TRUE(whole.ok());
  std::vector<std::uint8_t> paper;
  for (const MonoBitmap& p : pictures(doc, 20)) paper.insert(paper.end(), p.bytes.begin(), p.bytes.end());
  EXPECT_TRUE(paper == whole.value().bytes);
}

TEST(RenderDocumentPictures, NoMorePaperThanOneRoll) {
  // 20,000 lines of 33.6 dots: about 84 m.
  std::string lines;
  for (int i = 0; i < 20'000; ++i) lines += "x\n";
  FontState& fonts = test_font_state();
  int taken = 0;
  auto refused =
      render_document_pictures({TextBlock{{TextRun{lines, 24, false, TextAlign::Left}}}}, paper_80mm_dots,
                               fonts.font_system.value, fonts.glyph_cache.value, [&](const MonoBitmap&) { ++taken; });
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message(),
            "Render error: Too long to print: more than 640000 dots, more paper than one roll holds (about 80 m)");
  EXPECT_EQ(taken, 0);  // found while laying out, before any picture is drawn

  auto empty = pictures({}, MAX_RENDER_HEIGHT);
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].height, 16);
}

// The strips of a document, for pictures of at most `picture_rows`.
std::vector<MonoBitmap> strips(PrintDocument doc, std::uint32_t strip_rows, std::uint32_t picture_rows,
                               std::uint32_t dots = paper_80mm_dots) {
  FontState& fonts = test_font_state();
  DocumentStrips source(std::move(doc), dots, strip_rows, picture_rows);
  EXPECT_TRUE(source.check_length(fonts.font_system.value).ok());
  std::vector<MonoBitmap> out;
  for (;;) {
    auto strip = source.next(fonts.font_system.value, fonts.glyph_cache.value);
    if (!strip.ok()) {
      ADD_FAILURE() << strip.error().message();
      break;
    }
    if (!strip.value()) break;
    out.push_back(std::move(*strip.value()));
  }
  return out;
}

// Each picture comes whole in strips of the asked rows from its top, only its
// last strip shorter: strips of whole bands then encode to its very bytes.
TEST(DocumentStrips, StripsCutEachPictureFromItsTop) {
  struct Case {
    std::uint32_t dots, picture_rows, strip_rows;
  };
  const Case cases[] = {{paper_80mm_dots, MAX_RENDER_HEIGHT, 240},
                        {paper_80mm_dots, MAX_RENDER_HEIGHT, 24},
                        {paper_80mm_dots, 300, 240},
                        {paper_80mm_dots, 157, 24},
                        {paper_58mm_dots, MAX_RENDER_HEIGHT, 252},
                        {paper_58mm_dots, 300, 36}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dots << " dots, pictures of " << c.picture_rows << ", strips of "
                                      << c.strip_rows);
    const auto whole = pictures(mixed_document(), c.picture_rows, c.dots);
    const auto parts = strips(mixed_document(), c.strip_rows, c.picture_rows, c.dots);
    std::size_t next = 0;
    for (const MonoBitmap& picture : whole) {
      std::vector<std::uint8_t> paper;
      while (paper.size() < picture.bytes.size() && next < parts.size()) {
        const MonoBitmap& strip = parts[next++];
        const bool picture_ends = paper.size() + strip.bytes.size() == picture.bytes.size();
        EXPECT_TRUE(strip.height == c.strip_rows || (picture_ends && strip.height < c.strip_rows)) << strip.height;
        paper.insert(paper.end(), strip.bytes.begin(), strip.bytes.end());
      }
      EXPECT_TRUE(paper == picture.bytes);
    }
    EXPECT_EQ(next, parts.size());
  }
}

TEST(DocumentStrips, ADocumentLongerThanARollIsRefusedBeforeAnyStrip) {
  // 25,000 lines of 33.6 dots, each an element of its own: about 105 m.
  PrintDocument doc(25'000, TextBlock{{TextRun{"x", 24, false, TextAlign::Left}}});
  FontState& fonts = test_font_state();
  const std::string refusal =
      "Render error: Too long to print: more than 640000 dots, more paper than one roll holds (about 80 m)";
  DocumentStrips checked(doc, paper_80mm_dots, 240);
  auto refused = checked.check_length(fonts.font_system.value);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message(), refusal);

  // Unchecked, the strips that fit come first.
  DocumentStrips unchecked(doc, paper_80mm_dots, 240);
  int taken = 0;
  for (;;) {
    auto strip = unchecked.next(fonts.font_system.value, fonts.glyph_cache.value);
    if (!strip.ok()) {
      EXPECT_EQ(strip.error().message(), refusal);
      break;
    }
    ASSERT_TRUE(strip.value()) << "ended without the refusal";
    ++taken;
  }
  EXPECT_GT(taken, 100);
}

TEST(BlendGlyphPixel, HalfCoveredPixelsMeetTheThreshold) {
  struct Case {
    std::uint32_t coverage;
    std::uint8_t channel;
    bool printed;
  };
  const Case cases[] = {{127, 127, true}, {126, 129, false}, {128, 126, true}, {255, 0, true}, {0, 255, false}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> canvas(4, 255);
    blend_glyph_pixel(canvas.data(), canvas.size(), 1, 0, 0, c.coverage << 24);
    EXPECT_EQ(canvas[0], c.channel) << c.coverage;
    EXPECT_EQ(canvas[3], 255);
    const std::uint8_t grey = rgba_to_grey(canvas[0], canvas[1], canvas[2], canvas[3]);
    EXPECT_EQ(grey < 128, c.printed) << c.coverage;
  }
}

TEST(BlendGlyphPixel, PixelsOutsideTheCanvasAreDropped) {
  std::vector<std::uint8_t> canvas(2 * 2 * 4, 255);
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}})
    blend_glyph_pixel(canvas.data(), canvas.size(), 2, x, y, 0xFF000000u);
  EXPECT_EQ(canvas, std::vector<std::uint8_t>(16, 255));
  blend_glyph_pixel(canvas.data(), canvas.size(), 2, 1, 1, 0xFF000000u);
  EXPECT_EQ(canvas[12], 0);
}

TEST(RenderDocument, RightColumnAlignsByReadingDirection) {
  // Digits and punctuation: a left-to-right paragraph, flush right.
  auto digits = render({pair_row("", "12.50", 24, false)});
  ASSERT_TRUE(digits.ok());
  auto [dlo, dhi] = ink_columns(digits.value());
  EXPECT_GE(dlo, 346);
  EXPECT_GE(dhi, 570);
  // Arabic: a right-to-left paragraph, flush with the column's left edge.
  auto arabic = render({pair_row("", "المجموع", 24, false)});
  ASSERT_TRUE(arabic.ok());
  auto [alo, ahi] = ink_columns(arabic.value());
  EXPECT_GE(alo, 346);
  EXPECT_LE(alo, 350);
  EXPECT_LT(ahi, 500);
}

// An Arabic amount as the page formats it leads with a right-to-left mark, a
// strong right-to-left character: alone it makes the amount a right-to-left
// paragraph, which `End` puts at the column's left. Isolated, the paragraph
// has no strong character of its own, reads left to right and ends at the
// paper's right edge, while the amount inside keeps its own order.
TEST(RenderDocument, AnIsolatedArabicAmountEndsAtThePapersRightEdge) {
  const std::string amount = "\u200F\u0661\u0663\u066B\u0660\u0660\u00A0US$";
  auto marked = render({pair_row("المجموع", amount, 24, false)});
  ASSERT_TRUE(marked.ok());
  auto isolated = render({pair_row("المجموع", "\u2068" + amount + "\u2069", 24, false)});
  ASSERT_TRUE(isolated.ok());
  // The amount's own ink, right of the label's column.
  auto amount_columns = [](const MonoBitmap& bm) {
    int lo = -1, hi = -1;
    for (int y = 0; y < bm.height; ++y)
      for (int x = 346; x < 576; ++x)
        if (dot(bm, x, y)) {
          if (lo < 0 || x < lo) lo = x;
          hi = std::max(hi, x);
        }
    return std::make_pair(lo, hi);
  };
  auto [mlo, mhi] = amount_columns(marked.value());
  EXPECT_LE(mlo, 350);
  EXPECT_LT(mhi, 500);
  auto [ilo, ihi] = amount_columns(isolated.value());
  EXPECT_GE(ihi, 570);
  // The same glyphs in the same visual order, only moved.
  EXPECT_EQ(ihi - ilo, mhi - mlo);
  FontSystem& fonts = test_font_state().font_system.value;
  auto glyph_ids = [&](const std::string& text) {
    std::vector<std::uint32_t> ids;
    // The layout is held here: a loop over a member of a temporary would
    // outlive the temporary.
    const auto layout = lay_out_text(fonts, text, 24, false, 230, TextAlign::End);
    for (const PlacedGlyph& g : layout.lines.at(0).glyphs) ids.push_back(g.glyph_id);
    return ids;
  };
  EXPECT_EQ(glyph_ids("\u2068" + amount + "\u2069"), glyph_ids(amount));
}

TEST(RenderDocument, LongRightTextWrapsInsideItsColumn) {
  auto bm = render({pair_row("Item", "a very long right hand side text that cannot fit", 24, false)});
  ASSERT_TRUE(bm.ok());
  EXPECT_GT(bm.value().height, static_cast<int>(std::ceil(8 + 24 * 1.4f + 8)));
  EXPECT_GE(ink_columns(bm.value()).second, 346);
  // Nothing of the right text reaches into the left column past "Item".
  auto lone = render({pair_row("", "a very long right hand side text that cannot fit", 24, false)});
  EXPECT_GE(ink_columns(lone.value()).first, 346);
}

TEST(RenderDocument, InvisibleIsolatesDrawNothing) {
  auto bm = render({TextBlock{{TextRun{"\u2066\u2069", 24, false, TextAlign::Center}}}});
  ASSERT_TRUE(bm.ok());
  EXPECT_EQ(ink_dots(bm.value()), 0);
}

TEST(RenderDocument, AlignmentsPlaceALineInItsColumn) {
  auto columns = [](TextAlign align, const char* text) {
    return ink_columns(render({TextBlock{{TextRun{text, 24, false, align}}}}).value());
  };
  EXPECT_LT(columns(TextAlign::Left, "abc").first, 4);
  EXPECT_GT(columns(TextAlign::Right, "abc").second, 568);
  auto [clo, chi] = columns(TextAlign::Center, "abc");
  EXPECT_NEAR((clo + chi) / 2.0, 288, 4);
  EXPECT_GT(columns(TextAlign::End, "abc").second, 568);  // left to right: right edge
  EXPECT_LT(columns(TextAlign::End, "سلام").first, 4);    // right to left: left edge
  EXPECT_LT(columns(TextAlign::Left, "سلام").first, 4);
  EXPECT_GT(columns(TextAlign::Right, "سلام").second, 568);
}

// Shaping facts, read from the laid-out glyphs rather than their pixels.
TEST(TextLayout, ArabicIsJoinedAndRunsRightToLeft) {
  FontSystem& fonts = test_font_state().font_system.value;
  auto glyphs = [&](const char* text) {
    return lay_out_text(fonts, text, 24, false, 576, TextAlign::Left).lines.at(0).glyphs;
  };
  // Lam-alef becomes one ligature glyph.
  EXPECT_EQ(glyphs("لا").size(), 1u);
  // A beh between two others takes its medial form, not the isolated one.
  const auto isolated = glyphs("ب").at(0).glyph_id;
  const auto joined = glyphs("ببب");
  ASSERT_EQ(joined.size(), 3u);
  EXPECT_NE(joined[1].glyph_id, isolated);
  // Visual order: the first letter typed is the right-most glyph.
  const auto pair = glyphs("ب ت");
  ASSERT_EQ(pair.size(), 3u);
  EXPECT_EQ(pair.back().glyph_id, isolated);
  EXPECT_EQ(pair.front().glyph_id, glyphs("ت").at(0).glyph_id);
  EXPECT_LT(pair.front().x, pair.back().x);
}

TEST(TextLayout, MixedDirectionsFollowTheFirstStrongCharacter) {
  FontSystem& fonts = test_font_state().font_system.value;
  FontFace* face = fonts.primary(false);
  auto gid = [&](char32_t cp) {
    hb_codepoint_t g = 0;
    hb_font_get_nominal_glyph(face->hb, cp, &g);
    return g;
  };
  // Left to right (the "x" comes first): "2 x" at the left, the Arabic word
  // after it, its first letter (isolated alef) at its right end.
  const auto ltr = lay_out_text(fonts, "2 x اب", 24, false, 576, TextAlign::Left).lines.at(0);
  EXPECT_FALSE(ltr.right_to_left);
  EXPECT_EQ(ltr.glyphs.front().glyph_id, gid(U'2'));
  EXPECT_EQ(ltr.glyphs.back().glyph_id, gid(U'ا'));
  // Right to left (Arabic first): the Arabic word at the right, the Latin
  // word at the left, still read left to right.
  const auto rtl = lay_out_text(fonts, "اب ab", 24, false, 576, TextAlign::Left).lines.at(0);
  EXPECT_TRUE(rtl.right_to_left);
  EXPECT_EQ(rtl.glyphs.front().glyph_id, gid(U'a'));
  EXPECT_EQ(rtl.glyphs[1].glyph_id, gid(U'b'));
  EXPECT_EQ(rtl.glyphs.back().glyph_id, gid(U'\u0627'));
}

TEST(TextLayout, MissingCharactersComeFromAnInstalledFace) {
  FontSystem& fonts = test_font_state().font_system.value;
  FontFace* star = fonts.face_for(U'\u2726', false);
  ASSERT_NE(star, nullptr);
  EXPECT_NE(star, fonts.primary(false));
  EXPECT_FALSE(star->embedded);
  EXPECT_EQ(fonts.face_for(U'A', true), fonts.primary(true));
  const auto line = lay_out_text(fonts, "\u2726 Powered", 18, false, 576, TextAlign::Left).lines.at(0);
  EXPECT_EQ(line.glyphs.front().face, star);
  EXPECT_NE(line.glyphs.front().glyph_id, 0u);
}

TEST(TextLayout, WordsWrapAndAnOverlongWordBreaksBetweenGlyphs) {
  FontSystem& fonts = test_font_state().font_system.value;
  const auto words = lay_out_text(fonts, "alpha beta gamma delta", 24, false, 120, TextAlign::Left);
  EXPECT_GT(words.lines.size(), 1u);
  for (const auto& line : words.lines) EXPECT_LE(line.width, 120.0f);
  const auto word = lay_out_text(fonts, "abcdefghijklmnopqrstuvwxyz", 24, false, 100, TextAlign::Left);
  EXPECT_GT(word.lines.size(), 2u);
  std::size_t total = 0;
  for (const auto& line : word.lines) {
    EXPECT_LE(line.width, 100.0f);
    total += line.glyphs.size();
  }
  EXPECT_EQ(total, 26u);  // nothing cut off
}

}  // namespace
}  // namespace tivra::printing
