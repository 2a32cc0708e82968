#include "printing/commands/print_commands.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/json_read.h"
#include "kernel/tests/fake_shell.h"
#include "printing/escpos/escpos_commands.h"
#include "printing/escpos/receipt_stream.h"
#include "printing/jobs/job_manager.h"
#include "printing/jobs/print_timing.h"
#include "printing/jobs/tests/scripted_printer.h"
#include "printing/jobs/tests/virtual_printer_run.h"
#include "printing/logo/logo_cache.h"

namespace tivra::printing {
namespace {

using testing::VirtualPrinterRun;
using till::testing::TestApp;

std::shared_ptr<FontState> shared_fonts() {
  static std::shared_ptr<FontState> fonts = [] {
    ::setenv("FONTCONFIG_FILE", TIVRA_TEST_FONTCONFIG, 1);
    return std::shared_ptr<FontState>(new_font_state());
  }();
  return fonts;
}

struct CommandFixture {
  TestApp t;
  till::CommandTable table;
  std::shared_ptr<PrintJobManagerState> jobs = std::make_shared<PrintJobManagerState>();
  std::shared_ptr<PrintTiming> timing = std::make_shared<PrintTiming>();
  CommandFixture() {
    timing->scale = 0.001;
    // The virtual printer answers every status it is asked for (or hangs up);
    // on a loaded machine not always within the real half second, which
    // would pass a job unasked.
    timing->status_reply_limit = std::chrono::seconds(60);
    jobs->timing = timing;
    jobs->emit = t.services().emit;
    auto cache = std::make_shared<LogoCache>();
    cache->folder = std::filesystem::temp_directory_path() / ("tivra-logos-" + std::to_string(::getpid()));
    register_document_print_commands(
        table, PrintingState{shared_fonts(), std::make_shared<PrinterState>(), jobs, cache, nullptr, nullptr,
                             std::make_shared<PrintSurfaceSlot>(), timing, t.services()});
  }
  std::string printer(const VirtualPrinterRun& p, int copies) const {
    return fmt::format(R"("printer":{{"connectionType":"network","address":"{}","paperWidth":"80mm","copies":{}}})",
                       p.config().address, copies);
  }
  std::string description() const { return jobs->value ? jobs->value->jobs.back().description : ""; }
};

TEST(PrintLabel, CopiesInOneJobEachWithBarcodeAndCut) {
  CommandFixture f;
  VirtualPrinterRun printer("ok");
  auto reply =
      f.t.call(f.table, "print_label",
               R"({"label":{"name":"Tea","code":"4006381333931","price":"2.50"},)" + f.printer(printer, 3) + "}",
               "main", std::chrono::seconds(30));
  EXPECT_TRUE(reply.ok) << reply.text;
  EXPECT_EQ(reply.text, "null");
  auto job = printer.job(1);
  EXPECT_EQ(job["cuts"], 3);
  EXPECT_EQ(job["barcodes"].size(), 3u);
  EXPECT_EQ(f.description(), "Label: Tea");
}

TEST(PrintKitchenTicket, CopiesAreBoundedAndTheJobIsNamed) {
  CommandFixture f;
  VirtualPrinterRun printer("ok");
  auto reply =
      f.t.call(f.table, "print_kitchen_ticket",
               R"({"ticket":{"orderReference":"42","firedAt":"09:30","items":[]},)" + f.printer(printer, 25) + "}",
               "main", std::chrono::seconds(30));
  EXPECT_TRUE(reply.ok) << reply.text;
  EXPECT_EQ(printer.job(1)["cuts"], 10);
  EXPECT_EQ(f.description(), "Kitchen ticket: 42");
}

TEST(PrintReceipt, NeedsALocaleAndPrintsEveryCopyWithItsCut) {
  CommandFixture f;
  VirtualPrinterRun printer("ok");
  const std::string receipt =
      R"("receipt":{"transactionNumber":"A-17","date":"2026-12-15 09:30","items":[],"subtotal":"0.00","total":"0.00"},"template":{"paperWidth":"80mm"},)";
  auto without_locale = f.t.call(f.table, "print_receipt", "{" + receipt + f.printer(printer, 1) + "}");
  EXPECT_FALSE(without_locale.ok);
  EXPECT_EQ(without_locale.text,
            "invalid args `locale` for command `print_receipt`: command print_receipt missing required key locale");
  EXPECT_FALSE(f.jobs->value.has_value());  // nothing was recorded

  auto reply = f.t.call(f.table, "print_receipt", "{" + receipt + f.printer(printer, 3) + R"(,"locale":"fr"})", "main",
                        std::chrono::seconds(30));
  EXPECT_TRUE(reply.ok) << reply.text;
  EXPECT_EQ(printer.job(1)["cuts"], 3);
  EXPECT_EQ(f.description(), "Receipt #A-17");
}

// The receipt goes out as it is rendered, and the printer gets the very
// bytes of the receipt made whole: the prefix, then each copy's stream.
TEST(PrintReceipt, TheBytesOnTheWireAreTheWholeReceiptsCopiesBehindThePrefix) {
  std::string items;
  for (int i = 1; i <= 60; ++i)
    items += fmt::format(R"({}{{"name":"{} {}","quantity":2,"price":"4.50","total":"9.00"{}}})", i > 1 ? "," : "",
                         i % 2 ? "فلافل Falafel wrap" : "Fresh orange juice", i,
                         i % 4 ? "" : R"(,"modifiers":["بدون بصل","extra sauce"])");
  const std::string receipt = R"({"transactionNumber":"D-9","date":"2026-12-15 09:30","items":[)" + items +
                              R"(],"subtotal":"540.00","total":"540.00","barcode":"D-9"})";
  for (const char* paper : {"80mm", "58mm"}) {
    SCOPED_TRACE(paper);
    const std::string layout = fmt::format(R"({{"paperWidth":"{}","showBarcode":true,"businessName":"Cedar"}})", paper);
    CommandFixture f;
    testing::ScriptedPrinter printer({});
    const std::string printer_arg =
        fmt::format(R"("printer":{{"connectionType":"network","address":"{}","paperWidth":"{}","copies":2}})",
                    printer.config().address, paper);
    auto reply =
        f.t.call(f.table, "print_receipt",
                 R"({"receipt":)" + receipt + R"(,"template":)" + layout + "," + printer_arg + R"(,"locale":"ar"})",
                 "main", std::chrono::seconds(30));
    ASSERT_TRUE(reply.ok) << reply.text;

    auto payload = receipt_payload_from_json(json::parse(receipt).value());
    auto config = template_from_json(json::parse(layout).value());
    ASSERT_TRUE(payload.ok() && config.ok());
    auto copy = build_receipt_escpos(payload.value(), config.value(), *shared_fonts(), std::nullopt);
    ASSERT_TRUE(copy.ok());
    const auto whole = wrap_job_payload(repeat_copies(copy.value(), 2));
    const std::string received = printer.received();
    const std::vector<std::uint8_t> wire(received.begin(), received.end());
    // What follows the job is the check of the printer's status.
    ASSERT_GE(wire.size(), whole.size());
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), wire.begin())) << "the bytes differ";
    EXPECT_EQ(received.substr(whole.size()), std::string("\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04", 12));
  }
}

// A receipt longer than a roll is refused before any of it is drawn: the
// printer has had the job's prefix, which prints nothing, and no more.
TEST(PrintReceipt, OneLongerThanARollPrintsNothing) {
  CommandFixture f;
  testing::ScriptedPrinter printer({});
  std::string items;
  for (int i = 1; i <= 11'500; ++i)  // two lines each, 58.8 dots: about 85 m
    items += fmt::format(R"({}{{"name":"x","quantity":1,"price":"1","total":"1"}})", i > 1 ? "," : "");
  const std::string receipt = R"("receipt":{"transactionNumber":"E-1","date":"2026-12-15","items":[)" + items +
                              R"(],"subtotal":"0","total":"0"},"template":{"paperWidth":"80mm"},)";
  const std::string printer_arg = fmt::format(
      R"("printer":{{"connectionType":"network","address":"{}","paperWidth":"80mm"}})", printer.config().address);
  auto reply = f.t.call(f.table, "print_receipt", "{" + receipt + printer_arg + R"(,"locale":"en"})", "main",
                        std::chrono::seconds(60));
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.text,
            "Render error: Too long to print: more than 640000 dots, more paper than one roll holds (about 80 m)");
  EXPECT_EQ(f.jobs->value->jobs.back().state.status, PrintJobState::Status::failed);
  ASSERT_TRUE(printer.hung_up());
  const auto prefix = wrap_job_payload({});
  EXPECT_EQ(printer.received(), std::string(prefix.begin(), prefix.end()));
}

TEST(PrintCommands, AGroceryBasketAndABigOrderPrintWhole) {
  CommandFixture f;
  // The virtual printer decodes 4 MB of raster as it reads; on a loaded
  // machine it may take no byte for seconds, which this test is not about.
  f.timing->sent_limit = std::chrono::seconds(60);
  VirtualPrinterRun printer("ok");
  std::string items;
  for (int i = 1; i <= 1000; ++i)
    items += fmt::format(R"({}{{"name":"Item {}","quantity":1,"price":"1.00","total":"1.00"}})", i > 1 ? "," : "", i);
  const std::string receipt = R"("receipt":{"transactionNumber":"B-1","date":"2026-12-15 09:30","items":[)" + items +
                              R"(],"subtotal":"1000.00","total":"1000.00"},"template":{"paperWidth":"80mm"},)";
  auto basket = f.t.call(f.table, "print_receipt", "{" + receipt + f.printer(printer, 1) + R"(,"locale":"en"})", "main",
                         std::chrono::seconds(60));
  EXPECT_TRUE(basket.ok) << basket.text;
  // The virtual printer reads nothing while it keeps a job: the next job
  // waits until the basket's 59,000-row picture is saved.
  ASSERT_TRUE(printer.job(1).is_object());

  std::string dishes;
  for (int i = 1; i <= 150; ++i)
    dishes += fmt::format(R"({}{{"name":"Dish {}","quantity":2,"category":"Grill"}})", i > 1 ? "," : "", i);
  auto order = f.t.call(
      f.table, "print_kitchen_ticket",
      R"({"ticket":{"orderReference":"42","firedAt":"09:30","items":[)" + dishes + "]}," + f.printer(printer, 1) + "}",
      "main", std::chrono::seconds(60));
  EXPECT_TRUE(order.ok) << order.text;

  // Each item takes two lines (58.8 dots), each dish a line and a rule (62.8):
  // many pictures of at most 8,192 rows, laid one under the other, one cut.
  const std::pair<int, int> least_height[] = {{1, 1000 * 58}, {2, 150 * 62}};
  for (auto [number, least] : least_height) {
    auto job = printer.job(number);
    ASSERT_TRUE(job.is_object()) << number;
    EXPECT_EQ(job["cuts"], 1) << number;
    EXPECT_TRUE(job["problems"].empty()) << job["problems"].dump();
    EXPECT_GT(job["heightDots"].get<int>(), least) << number;
  }
}

// The virtual printer's close-mid-job mode keeps the first 4,096 bytes and
// drops the connection, like a printer switched off mid-job. Every kind of
// job, small enough to fit the socket buffers or not, answers the partial
// print, and the paper has no cut.
TEST(PrintCommands, APrinterSwitchedOffMidJobIsNeverReportedPrinted) {
  std::string items;
  for (int i = 1; i <= 40; ++i)
    items += fmt::format(R"({}{{"name":"Item {}","quantity":1,"price":"1.00","total":"1.00"}})", i > 1 ? "," : "", i);
  const std::pair<const char*, std::string> jobs[] = {
      {"print_label", R"("label":{"name":"Tea","code":"4006381333931","price":"2.50"})"},
      {"print_kitchen_ticket",
       R"("ticket":{"orderReference":"42","firedAt":"09:30","items":[{"name":"Soup","quantity":2}]})"},
      {"print_receipt", R"("receipt":{"transactionNumber":"C-3","date":"2026-12-15","items":[)" + items +
                            R"(],"subtotal":"40.00","total":"40.00"},"template":{"paperWidth":"80mm"},"locale":"en")"},
  };
  for (const auto& [command, document] : jobs) {
    SCOPED_TRACE(command);
    CommandFixture f;
    VirtualPrinterRun printer("close-mid-job");
    // The check after sending begins once the printer has hung up.
    f.timing->on_wait = [&](std::string_view purpose, std::chrono::milliseconds) {
      if (purpose == "status-settle") (void)printer.job(1);
    };
    auto reply = f.t.call(f.table, command, "{" + document + "," + f.printer(printer, 1) + "}", "main",
                          std::chrono::seconds(30));
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.text.rfind(stopped_mid_job_opening, 0), 0u) << reply.text;
    EXPECT_EQ(reply.code, "printer.stoppedPartway");
    EXPECT_EQ(printer.job(1)["bytes"], 4096);
    EXPECT_EQ(printer.job(1)["cuts"], 0);
  }
}

TEST(PrintCommands, APrinterErrorIsTheAnswerAndTheJobFails) {
  CommandFixture f;
  VirtualPrinterRun printer("paper-out");
  auto reply = f.t.call(f.table, "print_label", R"({"label":{"name":"Tea"},)" + f.printer(printer, 1) + "}", "main",
                        std::chrono::seconds(30));
  EXPECT_FALSE(reply.ok);
  EXPECT_EQ(reply.text.rfind("The printer stopped partway through this job (the printer ran out of paper)", 0), 0u);
  EXPECT_EQ(f.jobs->value->jobs.back().state.status, PrintJobState::Status::failed);
}

}  // namespace
}  // namespace tivra::printing

namespace tivra::printing {
namespace {

// The job history is made before the shell: the events of its jobs go
// through the services the start-up hands the printing state.
TEST(NewPrintingState, TheJobHistoryTellsThePagesThroughTheServicesItIsHanded) {
  (void)shared_fonts();  // the test fonts' configuration, for the state's own fonts
  TestApp t;
  const PrintingState state = new_printing_state(t.services());
  till::CommandTable table;
  register_print_commands(table, state);
  ASSERT_EQ(t.call(table, "get_recent_print_jobs").text, "[]");  // makes the history's manager
  const std::string id = create_print_job(*state.jobs->value, "Receipt #7");

  const auto events = t.shell->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "print-job-update");
  EXPECT_NE(events[0].payload.find(R"("id":")" + id + R"(")"), std::string::npos) << events[0].payload;
  EXPECT_EQ(state.services.blocking, &t.runtime->blocking());
}

TEST(RegisterPrintCommands, EveryPrintCommandRunsAsATask) {
  till::CommandTable table;
  register_print_commands(table, PrintingState{});
  for (const char* name : {"print_receipt", "print_label", "print_kitchen_ticket", "print_report",
                           "print_document_html", "get_recent_print_jobs", "test_print", "open_cash_drawer",
                           "get_printer_status", "start_status_monitor", "stop_status_monitor"}) {
    const auto* command = table.find(name);
    ASSERT_NE(command, nullptr) << name;
    EXPECT_EQ(command->kind, till::RunKind::task) << name;
  }
}

}  // namespace
}  // namespace tivra::printing
