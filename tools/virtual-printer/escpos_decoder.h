// The virtual printer's reading of an ESC/POS byte stream, written from the
// command set (not from the till's encoder, so that it checks it): raster
// bit images, text lines, feeds, cuts, CODE128 and other barcodes, drawer
// kicks and real-time status requests, laid out on a paper of fixed width.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vprinter {

// The paper so far: one grey byte a dot (0 black, 255 white, 128 a cut mark).
struct Paper {
  std::uint32_t width = 576;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> dots;

  void grow_to(std::uint32_t rows);
  void set(std::uint32_t x, std::uint32_t y, std::uint8_t grey);
};

struct Barcode {
  std::string symbology;  // "CODE128", "EAN13", ...
  std::string data;       // the data bytes as sent, code-set prefix included
};

struct DecodedJob {
  std::size_t bytes = 0;
  std::size_t leading_zeros = 0;  // NUL bytes before the first command
  int initialisations = 0;        // ESC @
  int raster_bands = 0;
  int cuts = 0;
  int drawer_kicks = 0;
  std::vector<int> feeds;  // lines of each ESC d
  std::vector<Barcode> barcodes;
  std::vector<std::string> text_lines;
  std::vector<int> status_requests;   // n of each DLE EOT n
  std::vector<std::string> events;    // every command in order, in words
  std::vector<std::string> problems;  // unknown or malformed commands
  Paper paper;
};

class Decoder {
 public:
  explicit Decoder(std::uint32_t paper_dots);
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Takes the next bytes of the stream; answers the n of every DLE EOT n
  // completed by them, in order, so the caller can answer in real time.
  std::vector<int> feed(std::span<const std::uint8_t> bytes);
  // Ends the job: an unfinished command is reported, pending text printed.
  DecodedJob finish();

 private:
  // Parses one command at the start of `in`; 0 when it is not complete yet.
  std::size_t step(std::span<const std::uint8_t> in, std::vector<int>& status);
  void print_text_line();
  void feed_dots(std::uint32_t dots);
  void draw_raster(std::span<const std::uint8_t> rows, std::uint32_t width_bytes, std::uint32_t height);
  void draw_barcode(const Barcode& code);
  std::uint32_t justified_x(std::uint32_t width) const;

  struct Glyphs;
  Glyphs* glyphs_;
  std::vector<std::uint8_t> pending_;
  std::string line_;
  DecodedJob job_;
  std::uint32_t y_ = 0;
  int justification_ = 0;  // 0 left, 1 centre, 2 right
  int barcode_height_ = 162;
  int barcode_module_ = 3;
  int hri_position_ = 0;
  bool any_command_ = false;
};

// The status byte a printer answers to DLE EOT n in the given state: "ok",
// "paper-out" or "cover-open".
std::uint8_t status_byte(const std::string& state, int n);

}  // namespace vprinter
