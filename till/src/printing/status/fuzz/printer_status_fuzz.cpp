// Arbitrary bytes as a printer's answers to the real-time status requests
// (DLE EOT 1 to 4), through the real query and decoder over a connection
// that answers from the input and times out when it runs out. Besides not
// crashing: the requests go out in order and stop at the first failure, a
// byte without the fixed status bits is refused with its own text, bits the
// decoder does not read change nothing, the severity agrees with the summary
// key, and the JSON form holds the twelve members in their order.
#include <algorithm>
#include <array>
#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "printing/status/status_query.h"
#include "tools/fuzz/fuzz_checks.h"

namespace tivra::printing {
namespace {

// The connection: this target links no transport, only these two.
std::string_view answers;
std::vector<std::uint8_t> requests;

}  // namespace

asio::awaitable<Outcome<void>> transport_write(asio::thread_pool&, Transport&, std::span<const std::uint8_t> bytes) {
  requests.insert(requests.end(), bytes.begin(), bytes.end());
  co_return Outcome<void>();
}

asio::awaitable<Outcome<std::uint8_t>> transport_read(asio::thread_pool&, Transport&, std::uint64_t) {
  if (answers.empty()) co_return PrinterError::timeout();
  const auto byte = static_cast<std::uint8_t>(answers.front());
  answers.remove_prefix(1);
  co_return byte;
}

namespace {

using fuzz::expect;
const auto noon = std::chrono::system_clock::time_point(std::chrono::seconds(1'800'000'000));

Outcome<PrinterStatus> query(std::string_view printer_answers) {
  static asio::io_context context;
  static asio::thread_pool blocking(1);
  answers = printer_answers;
  requests.clear();
  std::optional<Outcome<PrinterStatus>> result;
  Transport transport = NetworkTransport{"192.0.2.1:9100", nullptr};
  // Through an optional: co_spawn makes an empty answer for a query that
  // throws, and an Outcome has none.
  auto kept =
      [](asio::awaitable<Outcome<PrinterStatus>> query) -> asio::awaitable<std::optional<Outcome<PrinterStatus>>> {
    co_return co_await std::move(query);
  };
  asio::co_spawn(context, kept(query_printer_status(blocking, transport, noon)),
                 [&](std::exception_ptr thrown, std::optional<Outcome<PrinterStatus>> r) {
                   expect(!thrown, "the status query threw");
                   result = std::move(r);
                 });
  context.restart();
  context.run();
  expect(result.has_value(), "the status query never finished");
  return std::move(*result);
}

// DLE EOT 1, 2, ... up to the request whose answer failed.
void expect_requests(std::size_t asked) {
  std::vector<std::uint8_t> expected;
  for (std::uint8_t n = 1; n <= asked; ++n) expected.insert(expected.end(), {0x10, 0x04, n});
  expect(requests == expected, "the requests are not DLE EOT 1 to 4 in order, stopping at the first failure");
}

void expect_failure(std::string_view input, const PrinterError& failure) {
  std::size_t asked = 0;
  while (asked < input.size() && is_status_byte(static_cast<std::uint8_t>(input[asked]))) ++asked;
  expect(asked < 4, "four status bytes were answered, yet the query failed");
  expect_requests(asked + 1);
  if (asked == input.size()) {
    expect(failure.kind() == PrinterErrorKind::Timeout, "a connection's time-out did not pass through");
    return;
  }
  const auto refused = static_cast<std::uint8_t>(input[asked]);
  expect(
      failure.kind() == PrinterErrorKind::ConnectionFailed &&
          failure.payload() == fmt::format("Invalid DLE EOT response: 0x{:02X} for request n={}", refused, asked + 1),
      "a byte without the fixed status bits is refused with another error", failure.payload());
}

// Severity follows from the key that names what matters most.
void expect_consistent(const PrinterStatus& s) {
  static constexpr std::array<std::string_view, 5> errors = {"offline", "paperOut", "coverOpen", "cutterError",
                                                             "error"};
  const bool error_key = std::find(errors.begin(), errors.end(), s.summaryKey) != errors.end();
  const bool warning_key = s.summaryKey == "paperLow" || s.summaryKey == "warning";
  expect(error_key || warning_key || s.summaryKey == "ready", "an unknown summary key", s.summaryKey);
  const StatusSeverity expected = error_key     ? StatusSeverity::error
                                  : warning_key ? StatusSeverity::warning
                                                : StatusSeverity::ok;
  expect(s.severity == expected, "the severity disagrees with the summary key", s.summaryKey);
  expect(s.reachable && s.lastUpdated.has_value(), "a status read from the printer is not reachable or has no time");
}

// Of each byte the decoder reads only these bits; the rest of a status byte
// (bits 0, 1, 4 and 7 are fixed) must change nothing.
constexpr std::array<std::uint8_t, 4> read_bits = {0x0C, 0x64, 0x28, 0x6C};
constexpr std::uint8_t free_bits = 0x6C;

void expect_unread_bits_ignored(const std::array<std::uint8_t, 4>& b, const PrinterStatus& s) {
  for (std::size_t i = 0; i < 4; ++i) {
    std::array<std::uint8_t, 4> flipped = b;
    flipped[i] ^= free_bits & static_cast<std::uint8_t>(~read_bits[i]);
    if (flipped[i] == b[i]) continue;
    expect(decode_printer_status(flipped[0], flipped[1], flipped[2], flipped[3], noon) == s,
           "a bit the status does not read changed the status");
  }
}

void expect_json_form(const PrinterStatus& s) {
  std::string text;
  write_printer_status(s, text);
  const auto parsed = nlohmann::ordered_json::parse(text, nullptr, false);
  expect(!parsed.is_discarded() && parsed.is_object(), "the status is not written as a JSON object", text);
  static constexpr std::array<std::string_view, 12> keys = {
      "reachable",   "online",           "coverOpen",          "paperNearEnd", "paperPresent", "drawerOpen",
      "cutterError", "recoverableError", "unrecoverableError", "severity",     "summaryKey",   "lastUpdated"};
  std::vector<std::string_view> written;
  for (const auto& member : parsed.items()) written.push_back(member.key());
  expect(std::equal(written.begin(), written.end(), keys.begin(), keys.end()),
         "the status members are not the twelve in order", text);
  const std::pair<const char*, bool> flags[] = {{"reachable", s.reachable},
                                                {"online", s.online},
                                                {"coverOpen", s.coverOpen},
                                                {"paperNearEnd", s.paperNearEnd},
                                                {"paperPresent", s.paperPresent},
                                                {"drawerOpen", s.drawerOpen},
                                                {"cutterError", s.cutterError},
                                                {"recoverableError", s.recoverableError},
                                                {"unrecoverableError", s.unrecoverableError}};
  for (const auto& [key, value] : flags) expect(parsed[key] == value, "the JSON form does not hold a flag", text);
  expect(parsed["severity"] == status_severity_text(s.severity) && parsed["summaryKey"] == s.summaryKey,
         "the JSON form does not hold the severity and key", text);
}

}  // namespace
}  // namespace tivra::printing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tivra::printing;
  const std::string_view input = tivra::fuzz::bytes_of(data, size);
  auto result = query(input);
  if (!result) {
    expect_failure(input, result.error());
    return 0;
  }
  const auto& status = *result;
  expect_requests(4);
  std::array<std::uint8_t, 4> bytes{};
  for (std::size_t i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(input[i]);
  expect(status == decode_printer_status(bytes[0], bytes[1], bytes[2], bytes[3], noon),
         "the query's status is not the decoding of the four answers");
  expect_consistent(status);
  expect_unread_bits_ignored(bytes, status);
  expect_json_form(status);
  return 0;
}
