// Arbitrary bytes as the stored text of a PIN verifier record, which the till
// and the recovery tool both read and rewrite: the reader may refuse anything
// but must say why, and a record it accepts must be stored as a text that
// reads back to the same record, or the next read would delete it.
#include "pin_store/record.h"
#include "tools/fuzz/fuzz_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tivra::offline_unlock;
  auto read = [](std::string_view text) -> std::optional<Record> {
    auto record = parse_record(text);
    if (!record.ok()) {
      tivra::fuzz::expect_reason(record.error().message());
      return std::nullopt;
    }
    return *record;
  };
  tivra::fuzz::expect_round_trip(tivra::fuzz::bytes_of(data, size), read, serialize_record);
  return 0;
}
