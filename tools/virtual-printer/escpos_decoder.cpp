/*
 * Turns a stream of printer commands into a DecodedJob: counters, events in words and a picture of
 * the paper. feed queues bytes in pending_ and calls step until the bytes run out or step answers
 * 0, meaning the next command is still incomplete. Printable bytes gather in line_ until some
 * command prints them, and everything is drawn at row y_, which moves down as things are printed.
 * Justification and barcode settings stay in force between commands. finish moves the job out, so
 * it must be the last call on a decoder.
 */
#include "escpos_decoder.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace vprinter {

namespace {

constexpr std::uint8_t NUL = 0x00, HT = 0x09, LF = 0x0A, CR = 0x0D, DLE = 0x10, ESC = 0x1B, FS = 0x1C, GS = 0x1D;
constexpr std::uint32_t line_spacing = 30;  // ESC 2, the default 1/6 inch
constexpr std::uint32_t font_a_width = 12, font_a_height = 24;
constexpr const char* text_font = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

std::string hex(std::uint8_t b) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X", b);
  return text;
}

// Text of the printer's font as UTF-8; bytes that do not form UTF-8 show as "?".
std::u32string decode_text(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The high bits of the first byte give the sequence length: 0xC3 >> 5 is 6, so two bytes. A
    // continuation byte such as 0xA9 matches no pattern and gives 0.
    int n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // A sequence cut short by the end of the text also becomes "?", and only one byte is skipped,
    // so the bytes after it are looked at on their own.
    if (n == 0 || i + n > s.size()) {
      out.push_back(U'?');
      ++i;
      continue;
    }
    // The mask drops the length bits: for 0xC3 0xA9, 0xC3 & 0x1F is 3, and 3 << 6 | 0x29 gives
    // U+00E9.
    char32_t cp = n == 1 ? b : b & (0x7F >> n);
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += n;
  }
  return out;
}

}  // namespace

// Adds white rows at the bottom and never shrinks. Rows lie one after another, so the dots already
// drawn keep their place only while width stays the same.
void Paper::grow_to(std::uint32_t rows) {
  if (rows <= height) return;
  dots.resize(static_cast<std::size_t>(width) * rows, 255);
  height = rows;
}

// Dots beyond the right edge are dropped, while a dot below the last row makes the paper longer.
void Paper::set(std::uint32_t x, std::uint32_t y, std::uint8_t grey) {
  if (x >= width) return;
  grow_to(y + 1);
  dots[static_cast<std::size_t>(y) * width + x] = grey;
}

// Holds the FreeType library and the face for the decoder's lifetime. Either may stay null when
// loading fails; draw then falls back to a plain mark, so decoding works without the font.
struct Decoder::Glyphs {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  Glyphs() {
    if (FT_Init_FreeType(&library) != 0) {
      library = nullptr;
      return;
    }
    if (FT_New_Face(library, text_font, 0, &face) != 0) face = nullptr;
    else FT_Set_Pixel_Sizes(face, 0, 20);
  }
  // The face goes first, because closing the library also destroys the faces that belong to it.
  ~Glyphs() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
  // Draws one character into its font-A cell; a box when no face is there.
  void draw(Paper& paper, std::uint32_t x, std::uint32_t y, char32_t cp) {
    if (cp == U' ') return;
    if (face == nullptr || FT_Load_Char(face, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
      for (std::uint32_t k = 2; k < font_a_width - 2; ++k) paper.set(x + k, y + 4, 0), paper.set(x + k, y + 20, 0);
      return;
    }
    const FT_Bitmap& bm = face->glyph->bitmap;
    // bitmap_top counts upwards from the baseline, which is put at row 19 of the cell: a glyph
    // with bitmap_top 15 starts at row 4.
    const int left = face->glyph->bitmap_left, top = 19 - face->glyph->bitmap_top;
    for (unsigned r = 0; r < bm.rows; ++r)
      for (unsigned c = 0; c < bm.width; ++c) {
        // FreeType packs mono glyphs eight dots to a byte, leftmost dot in the high bit: column 10
        // is bit 5 of byte 1 in its row.
        const bool on = (bm.buffer[r * bm.pitch + c / 8] >> (7 - c % 8)) & 1;
        const int px = static_cast<int>(x) + left + static_cast<int>(c),
                  py = static_cast<int>(y) + top + static_cast<int>(r);
        // The signs are checked before the casts: row -2 made unsigned would ask the paper to grow
        // by billions of rows.
        if (on && px >= 0 && py >= 0) paper.set(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py), 0);
      }
  }
};

Decoder::Decoder(std::uint32_t paper_dots) : glyphs_(new Glyphs) { job_.paper.width = paper_dots; }
// Glyphs is complete only in this file, so the delete has to stand here and not in the header.
Decoder::~Decoder() { delete glyphs_; }

// Left edge for something `width` dots wide. On 576 dots of paper a 384-dot image starts at 96
// when centred and at 192 when right-aligned. Anything as wide as the paper starts at 0, which
// also keeps the unsigned subtraction from wrapping.
std::uint32_t Decoder::justified_x(std::uint32_t width) const {
  const std::uint32_t paper = job_.paper.width;
  if (width >= paper || justification_ == 0) return 0;
  return justification_ == 1 ? (paper - width) / 2 : paper - width;
}

// Growing the paper here makes blank feeds count towards the height of the picture.
void Decoder::feed_dots(std::uint32_t dots) {
  y_ += dots;
  job_.paper.grow_to(y_);
}

// Prints line_ and feeds one line. An empty line_ still feeds 30 dots, as a bare LF needs, so
// callers that only want waiting text out of the way test line_ first.
void Decoder::print_text_line() {
  if (!line_.empty()) {
    job_.text_lines.push_back(line_);
    job_.events.push_back("text \"" + line_ + "\"");
    const std::u32string chars = decode_text(line_);
    // The width is counted in decoded characters, not bytes, so a two-byte letter takes one 12-dot
    // cell.
    const std::uint32_t x0 = justified_x(static_cast<std::uint32_t>(chars.size()) * font_a_width);
    for (std::size_t i = 0; i < chars.size(); ++i)
      glyphs_->draw(job_.paper, x0 + static_cast<std::uint32_t>(i) * font_a_width, y_, chars[i]);
    line_.clear();
  }
  feed_dots(line_spacing);
}

// Set bits become black dots, the high bit leftmost. `rows` must hold width_bytes * height bytes,
// which step makes sure of before calling.
void Decoder::draw_raster(std::span<const std::uint8_t> rows, std::uint32_t width_bytes, std::uint32_t height) {
  const std::uint32_t x0 = justified_x(width_bytes * 8);
  job_.paper.grow_to(y_ + height);
  for (std::uint32_t r = 0; r < height; ++r)
    for (std::uint32_t b = 0; b < width_bytes; ++b) {
      const std::uint8_t byte = rows[static_cast<std::size_t>(r) * width_bytes + b];
      for (int bit = 0; bit < 8; ++bit)
        if ((byte >> (7 - bit)) & 1) job_.paper.set(x0 + b * 8 + static_cast<std::uint32_t>(bit), y_ + r, 0);
    }
  y_ += height;
}

// A barcode is drawn as a field of bars of its module width with its
// human-readable text below; the summary carries the exact data.
void Decoder::draw_barcode(const Barcode& code) {
  // An estimate of 11 modules a character, three extra characters and 2 modules more: 10 data
  // bytes give 145 modules, or 435 dots at module width 3.
  const auto modules = static_cast<std::uint32_t>((code.data.size() + 3) * 11 + 2);
  const std::uint32_t width = std::min(job_.paper.width, modules * static_cast<std::uint32_t>(barcode_module_));
  const std::uint32_t x0 = justified_x(width);
  const auto h = static_cast<std::uint32_t>(barcode_height_);
  job_.paper.grow_to(y_ + h);
  for (std::uint32_t x = 0; x < width; ++x) {
    // Each block of 11 modules takes its pattern from one data byte, starting over when the data
    // runs out. The max keeps the remainder from dividing by zero on empty data.
    const std::uint8_t ch =
        static_cast<std::uint8_t>(code.data[(x / (11 * barcode_module_)) % std::max<std::size_t>(1, code.data.size())]);
    // Even modules are black whatever the data; odd ones depend on the byte. For 'A' (65), module
    // 5 is black since 5 * 7 + 65 is 100, but module 1 gives 72 and stays white.
    const bool bar = ((x / barcode_module_) % 2 == 0) || (((x / barcode_module_) * 7 + ch) % 5 == 0);
    if (bar)
      for (std::uint32_t y = 0; y < h; ++y) job_.paper.set(x0 + x, y_ + y, 0);
  }
  y_ += h;
  if (hri_position_ == 2 || hri_position_ == 3) {
    // line_ is borrowed for the readable text, so text waiting in it must have been printed before
    // this method is called.
    line_ = code.data.rfind("{B", 0) == 0 ? code.data.substr(2) : code.data;
    // The printer shows a doubled brace once.
    for (std::size_t at = line_.find("{{"); at != std::string::npos; at = line_.find("{{", at + 1)) line_.erase(at, 1);
    print_text_line();
    // The text belongs to the barcode, which step has already recorded, so it must not also count
    // as a printed text line. Its drawing stays on the paper.
    job_.text_lines.pop_back();
    job_.events.pop_back();
  }
}

// Commands may be split anywhere between calls: after 1B 61 both bytes wait in pending_, and a
// following 01 completes the justify command.
std::vector<int> Decoder::feed(std::span<const std::uint8_t> bytes) {
  job_.bytes += bytes.size();
  pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  std::vector<int> status;
  std::size_t at = 0;
  while (at < pending_.size()) {
    const std::size_t used = step(std::span(pending_).subspan(at), status);
    if (used == 0) break;
    at += used;
  }
  // Erased only after the loop, because the spans given to step point into pending_.
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
  return status;
}

// `in` must not be empty. The length is checked before a command takes effect, because after a 0
// the same bytes are parsed again from the start and would otherwise count twice.
std::size_t Decoder::step(std::span<const std::uint8_t> in, std::vector<int>& status) {
  const std::size_t n = in.size();
  const std::uint8_t b = in[0];
  auto need = [&](std::size_t k) { return n >= k; };
  if (b == NUL) {
    if (!any_command_) ++job_.leading_zeros;
    return 1;
  }
  any_command_ = true;
  if (b == LF) {
    print_text_line();
    return 1;
  }
  if (b == CR) return 1;
  if (b == HT) {
    line_ += "    ";
    return 1;
  }
  if (b == DLE) {
    if (!need(3)) return 0;
    if (in[1] == 0x04) {
      status.push_back(in[2]);
      job_.status_requests.push_back(in[2]);
      job_.events.push_back("status request " + std::to_string(in[2]));
      return 3;
    }
    if (in[1] == 0x05) return 3;                // DLE ENQ n
    if (in[1] == 0x14) return need(5) ? 5 : 0;  // DLE DC4 fn m t
    job_.problems.push_back("unknown DLE " + hex(in[1]));
    return 2;
  }
  if (b == ESC) {
    if (!need(2)) return 0;
    switch (in[1]) {
      case '@':
        // Waiting text is printed before the reset so that it still gets the old justification.
        if (!line_.empty()) print_text_line();
        ++job_.initialisations;
        justification_ = 0;
        barcode_height_ = 162, barcode_module_ = 3, hri_position_ = 0;
        job_.events.push_back("initialise");
        return 2;
      case 'a':
        if (!need(3)) return 0;
        // The parameter counts both as a number and as an ASCII digit; other values mean left.
        justification_ = in[2] == 1 || in[2] == '1' ? 1 : in[2] == 2 || in[2] == '2' ? 2 : 0;
        job_.events.push_back("justify " + std::string(justification_ == 1   ? "centre"
                                                       : justification_ == 2 ? "right"
                                                                             : "left"));
        return 3;
      case 'd':
        if (!need(3)) return 0;
        // Printing the text already feeds one line, so only n - 1 more follow: n = 3 gives 90 dots
        // with or without waiting text.
        if (!line_.empty()) {
          print_text_line();
          feed_dots(line_spacing * (in[2] > 0 ? in[2] - 1u : 0u));
        } else feed_dots(line_spacing * in[2]);
        job_.feeds.push_back(in[2]);
        job_.events.push_back("feed " + std::to_string(in[2]) + " lines");
        return 3;
      case 'J':
        if (!need(3)) return 0;
        feed_dots(in[2]);
        job_.events.push_back("feed " + std::to_string(in[2]) + " dots");
        return 3;
      case 'p':
        if (!need(5)) return 0;
        ++job_.drawer_kicks;
        job_.events.push_back("drawer kick pin " + std::to_string(in[2] & 1 ? 5 : 2) + " on " +
                              std::to_string(in[3] * 2) + " ms off " + std::to_string(in[4] * 2) + " ms");
        return 5;
      case '2':
        return 2;
      // These settings do not change the picture, but their parameters must be consumed with them
      // or they would be read as text or as new commands.
      case '!':
      case 'E':
      case '-':
      case '3':
      case 'M':
      case 't':
      case 'R':
      case 'G':
      case 'V':
      case '{':
      case 'r':
      case 'c':
        if (!need(3)) return 0;
        return in[1] == 'c' ? (need(4) ? 4 : 0) : 3;
      default:
        job_.problems.push_back("unknown ESC " + hex(in[1]));
        return 2;
    }
  }
  if (b == GS) {
    if (!need(2)) return 0;
    switch (in[1]) {
      case 'v': {
        if (!need(8)) return 0;
        if (in[2] != '0') {
          job_.problems.push_back("unknown GS v " + hex(in[2]));
          return 3;
        }
        // Sizes come low byte first, and the width is in bytes: 48 00 is 72 bytes, or 576 dots.
        const std::uint32_t w = in[4] | (in[5] << 8), h = in[6] | (in[7] << 8);
        const std::size_t data = static_cast<std::size_t>(w) * h;
        if (!need(8 + data)) return 0;
        if (!line_.empty()) print_text_line();
        draw_raster(in.subspan(8, data), w, h);
        ++job_.raster_bands;
        job_.events.push_back("raster " + std::to_string(w * 8) + "x" + std::to_string(h) +
                              (in[3] & 3 ? " scaled mode " + std::to_string(in[3]) : ""));
        return 8 + data;
      }
      case 'V': {
        if (!need(3)) return 0;
        const std::uint8_t m = in[2];
        // These modes carry a fourth byte, the dots to feed before the cut.
        const bool with_feed = m == 65 || m == 66 || m == 97 || m == 98 || m == 103 || m == 104;
        if (with_feed && !need(4)) return 0;
        if (!line_.empty()) print_text_line();
        if (with_feed) feed_dots(in[3]);
        // The cut takes three rows, with every second dot of the middle one in grey 128.
        job_.paper.grow_to(y_ + 3);
        for (std::uint32_t x = 0; x < job_.paper.width; x += 2) job_.paper.set(x, y_ + 1, 128);
        feed_dots(3);
        ++job_.cuts;
        const bool partial = m == 1 || m == 49 || m == 66 || m == 98 || m == 104;
        job_.events.push_back(std::string(partial ? "partial" : "full") + " cut" +
                              (with_feed ? " after feeding " + std::to_string(in[3]) : ""));
        return with_feed ? 4 : 3;
      }
      case 'h':
        if (!need(3)) return 0;
        barcode_height_ = std::max(1, int{in[2]});
        return 3;
      case 'w':
        if (!need(3)) return 0;
        barcode_module_ = std::clamp(int{in[2]}, 1, 6);
        return 3;
      case 'H':
        if (!need(3)) return 0;
        // The mask takes 2 and ASCII '2' (0x32) alike.
        hri_position_ = in[2] & 3;
        return 3;
      case 'f':
      case '!':
      case 'B':
      case 'b':
      case 'r':
      case 'a':
        return need(3) ? 3 : 0;
      case 'L':
      case 'W':
        return need(4) ? 4 : 0;
      case '(': {
        if (!need(5)) return 0;
        const std::size_t len = in[3] | (in[4] << 8);
        return need(5 + len) ? 5 + len : 0;
      }
      case 'k': {
        if (!need(3)) return 0;
        const std::uint8_t m = in[2];
        static const char* names_a[] = {"UPC-A", "UPC-E", "EAN13", "EAN8", "CODE39", "ITF", "CODABAR"};
        static const char* names_b[] = {"UPC-A", "UPC-E",   "EAN13",  "EAN8",   "CODE39",
                                        "ITF",   "CODABAR", "CODE93", "CODE128"};
        Barcode code;
        std::size_t used = 0;
        // Two forms: systems 0 to 6 end their data with a NUL, while 65 to 73 give a length byte
        // first, so system 73 with 10 data bytes uses 14 bytes in all.
        if (m <= 6) {
          const auto end = std::find(in.begin() + 3, in.end(), NUL);
          if (end == in.end()) return 0;
          code.symbology = names_a[m];
          code.data.assign(in.begin() + 3, end);
          used = static_cast<std::size_t>(end - in.begin()) + 1;
        } else if (m >= 65 && m <= 73) {
          if (!need(4) || !need(4 + in[3])) return 0;
          code.symbology = names_b[m - 65];
          code.data.assign(in.begin() + 4, in.begin() + 4 + in[3]);
          used = 4 + in[3];
        } else {
          job_.problems.push_back("unknown barcode system " + std::to_string(m));
          return 3;
        }
        if (!line_.empty()) print_text_line();
        job_.barcodes.push_back(code);
        job_.events.push_back("barcode " + code.symbology + " \"" + code.data + "\"");
        draw_barcode(code);
        return used;
      }
      default:
        job_.problems.push_back("unknown GS " + hex(in[1]));
        return 2;
    }
  }
  if (b == FS) return need(2) ? 2 : 0;
  if (b < 0x20 || b == 0x7F) {
    job_.problems.push_back("stray control byte " + hex(b));
    return 1;
  }
  // Bytes from 0x80 up also land here, so UTF-8 text is kept as sent and decoded only when the
  // line is printed.
  line_ += static_cast<char>(b);
  return 1;
}

DecodedJob Decoder::finish() {
  if (!pending_.empty())
    job_.problems.push_back("the job ended inside a command (" + std::to_string(pending_.size()) + " bytes left)");
  if (!line_.empty()) print_text_line();
  return std::move(job_);
}

// Only "paper-out" and "cover-open" change the answer; other states give 0x12. With the paper out,
// n = 1 gives 0x1A, n = 2 gives 0x32 and n = 4 gives 0x7E.
std::uint8_t status_byte(const std::string& state, int n) {
  std::uint8_t b = 0x12;  // the fixed bits of every status answer
  const bool paper_out = state == "paper-out", cover_open = state == "cover-open";
  switch (n) {
    case 1:
      if (paper_out || cover_open) b |= 0x08;
      break;  // off line
    case 2:
      if (cover_open) b |= 0x04;
      if (paper_out) b |= 0x20;
      break;
    case 3:
      break;
    case 4:
      if (paper_out) b |= 0x60 | 0x0C;
      break;  // paper end and near end
    default:
      break;
  }
  return b;
}

}  // namespace vprinter
