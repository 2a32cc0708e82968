// ESC/POS blocks of the job stream that are not raster: the job prefix, the
// CODE128 block, text-mode two-column lines, and the command buffer they are
// written into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tivra::printing {

// One band header plus MAX_BAND_BYTES: enough zeros to finish any raster band
// a printer may still be waiting for from an interrupted job.
inline constexpr std::size_t JOB_PREFIX_ZEROS = 1736;

// Command bytes for text-mode output with the line width of the paper.
struct EscPosBuffer {
  std::vector<std::uint8_t> data;
  std::size_t chars_per_line = 48;

  explicit EscPosBuffer(std::size_t chars) : chars_per_line(chars) { data.reserve(4096); }
  void append(std::initializer_list<std::uint8_t> bytes) { data.insert(data.end(), bytes); }
  void append(std::string_view text) { data.insert(data.end(), text.begin(), text.end()); }
};

inline constexpr std::size_t chars_per_line_58mm = 32;
inline constexpr std::size_t chars_per_line_80mm = 48;

// JOB_PREFIX_ZEROS zero bytes, ESC @, then the payload unchanged.
std::vector<std::uint8_t> wrap_job_payload(const std::vector<std::uint8_t>& payload);

// GS h 50, GS w 2, GS H 2, GS k 73 n "{B" data: printable ASCII only, "{"
// doubled, at most 255 data bytes, never ending inside a doubled "{".
void append_code128(EscPosBuffer& buffer, std::string_view value);

// The left text at the start and the right text ending at column
// chars_per_line (lengths in UTF-8 bytes; the left text is shortened on a
// character boundary when needed), then LF.
void text_two_column_line(EscPosBuffer& buffer, std::string_view left, std::string_view right);

// ESC @, ESC a 1, then the code as CODE128 when it is printable ASCII, else
// as text in the printer's font followed by LF. The code is trimmed of white
// space first; nothing follows the five bytes when it is empty. The text form
// never carries control bytes, so a code cannot smuggle printer commands.
std::vector<std::uint8_t> code_block_for_label(std::string_view code, std::size_t chars_per_line);

// Trims Unicode white space from both ends of UTF-8 text.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace tivra::printing
