// Arbitrary bytes as the restore journal (restore-journal.json): while it
// reads as a journal, every restore but its own is refused and the till
// hands over to the recovery tool, so a journal the reader accepts must be
// written back as one it reads to the same marker.
#include "backup/src/journal.h"
#include "tools/fuzz/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tivra::backup;
  auto read = [](std::string_view text) {
    std::string error;
    std::optional<Marker> marker = parse_marker(text, &error);
    if (!marker) tivra::fuzz::expect_reason(error);
    return marker;
  };
  tivra::fuzz::expect_round_trip(tivra::fuzz::bytes_of(data, size), read, marker_json);
  return 0;
}
