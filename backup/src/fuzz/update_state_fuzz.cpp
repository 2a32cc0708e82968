// Arbitrary bytes as the update-state document (state.json), which both
// programs read and which a cut-off write or another program may have left in
// any state: the reader may refuse anything but must say why, and a document
// it accepts must be written back as one it reads to the same state, or the
// next transaction would set the till's own document aside as damaged.
#include "backup/src/state_doc.h"
#include "tools/fuzz/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tivra::backup;
  auto read = [](std::string_view text) {
    StateParse parsed = parse_state_file(text);
    if (!parsed.state) tivra::fuzz::expect_reason(parsed.error);
    return parsed.state;
  };
  tivra::fuzz::expect_round_trip(tivra::fuzz::bytes_of(data, size), read, write_state_json);
  return 0;
}
