/*
 * Prints a text-mode test page and fires the cash drawer, each as one locked exchange with the
 * printer. A handler decodes the configuration, takes that printer's lock, opens a transport on
 * the blocking pool, writes the wrapped bytes and closes the transport. The test print also asks
 * for the printer's status before closing, to tell the page whether the device talks back. Opening
 * and writing failures become failure answers; a missing status reply does not.
 */
#include "printing/commands/device_commands.h"

#include "kernel/args.h"
#include "kernel/command_answer.h"
#include "printing/printer_lock/printer_lock.h"
#include "printing/record_args/record_args.h"
#include "printing/status/status_query.h"

namespace tivra::printing {
namespace {

std::string_view connection_word(ConnectionType type) {
  switch (type) {
    case ConnectionType::usb:
      return "Usb";
    case ConnectionType::serial:
      return "Serial";
    case ConnectionType::network:
      return "Network";
    case ConnectionType::bluetoothSpp:
      return "BluetoothSpp";
    case ConnectionType::bluetoothLe:
      return "BluetoothLe";
    case ConnectionType::system:
      return "System";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

asio::awaitable<till::Answer> test_print_command(asio::thread_pool& pool, till::Invoke invoke,
                                                 std::shared_ptr<const PrintTiming> timing) {
  const PrinterConfig config = decode_printer_config_arg(invoke, "printer");
  const auto job = wrap_job_payload(build_test_page(config));
  // Taken before the transport is opened and held until the coroutine ends, so the write and the
  // status query below belong to one exchange.
  AsyncGuard printer = co_await lock_printer(config);
  auto opened = co_await open_transport_on_pool(pool, config);
  if (!opened) co_return till::failure_answer(opened.error());
  Transport transport = std::move(opened).value();
  if (auto sent = co_await transport_write(pool, transport, job); !sent) co_return till::failure_answer(sent.error());
  TestPrintAnswer answer = TestPrintAnswer::cannotAnswer;
  // For a `system` connection no query is made and the initial `cannotAnswer` stands. For the
  // others a failed query gives `noAnswer`: the page was written all the same, so the command
  // still succeeds.
  if (config.connectionType != ConnectionType::system) {
    auto reply = co_await query_realtime_status(pool, transport, 1,
                                                static_cast<std::uint64_t>(timing->status_reply_limit.count()));
    answer = reply ? TestPrintAnswer::answered : TestPrintAnswer::noAnswer;
  }
  transport_close(transport);
  co_return till::Answer::value(json::string_literal(test_print_answer_text(answer)));
}

asio::awaitable<till::Answer> open_cash_drawer_command(asio::thread_pool& pool, till::Invoke invoke) {
  const PrinterConfig config = decode_printer_config_arg(invoke, "printer");
  AsyncGuard printer = co_await lock_printer(config);
  auto opened = co_await open_transport_on_pool(pool, config);
  if (!opened) co_return till::failure_answer(opened.error());
  Transport transport = std::move(opened).value();
  // The pulse goes through the same wrapping as a print job, since the transport is written with
  // wrapped payloads here.
  const auto job = wrap_job_payload(std::vector<std::uint8_t>(std::begin(drawer_pulse), std::end(drawer_pulse)));
  if (auto sent = co_await transport_write(pool, transport, job); !sent) co_return till::failure_answer(sent.error());
  transport_close(transport);
  co_return till::Answer::null();
}

}  // namespace

std::string_view test_print_answer_text(TestPrintAnswer answer) {
  switch (answer) {
    case TestPrintAnswer::answered:
      return "answered";
    case TestPrintAnswer::noAnswer:
      return "noAnswer";
    case TestPrintAnswer::cannotAnswer:
      return "cannotAnswer";
  }
  return "";
}

void text_separator_line(EscPosBuffer& buffer) {
  buffer.append(std::string(buffer.chars_per_line, '-'));
  buffer.append({0x0A});
}

std::vector<std::uint8_t> build_test_page(const PrinterConfig& config) {
  const bool narrow = config.paperWidth == PaperWidth::mm58;
  EscPosBuffer page(narrow ? chars_per_line_58mm : chars_per_line_80mm);
  // Reset, centre, double width and height, bold. The next control bytes undo the size and the
  // bold but not the centring, which lasts through the first separator line until ESC a 0.
  page.append({0x1B, 0x40, 0x1B, 0x61, 0x01, 0x1D, 0x21, 0x11, 0x1B, 0x45, 0x01});
  page.append("Tivra POS\n");
  page.append({0x1D, 0x21, 0x00, 0x1B, 0x45, 0x00});
  page.append("Test Print\n");
  text_separator_line(page);
  page.append({0x1B, 0x61, 0x00});
  page.append("If you can read this,\n");
  page.append("your printer is working!\n");
  text_separator_line(page);
  // The column counts in these words are fixed text, not taken from the `chars_per_line`
  // constants, so a change to one has to be made in the other.
  text_two_column_line(page, "Paper Width:", narrow ? "58mm (32 col)" : "80mm (48 col)");
  text_two_column_line(page, "Connection:", connection_word(config.connectionType));
  page.append({0x1B, 0x64, 0x04, 0x1D, 0x56, 0x42, 0x03});
  // A member is not moved implicitly on return; without the move the whole page would be copied.
  return std::move(page.data);
}

void register_device_commands(till::CommandTable& table, std::shared_ptr<const PrintTiming> timing,
                              const till::Services& services) {
  // Plain lambdas that hand their copies to the coroutine, which keeps them
  // in its own frame: a capture does not outlive the call.
  table.add_task("test_print", [timing, pool = services.blocking](till::App, till::Invoke invoke) {
    return test_print_command(*pool, std::move(invoke), timing);
  });
  table.add_task("open_cash_drawer", [pool = services.blocking](till::App, till::Invoke invoke) {
    return open_cash_drawer_command(*pool, std::move(invoke));
  });
}

}  // namespace tivra::printing
