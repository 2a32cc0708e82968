// HTML documents printed through a hidden view and GTK into a private CUPS
// scheduler whose raw queue sends to a listener of the test.
#include "shell/window/print_surface.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <atomic>
#include <thread>

#include "shell/pages.h"
#include "shell/tests/shell_test_support.h"
#include "tests/support/loopback_catcher.h"
#include "tests/support/private_cupsd.h"

namespace tivra::till::shell {
namespace {

TEST(PrintSurface, PrintsTheStoredDocumentToANamedQueueAndRefusesAnUnknownOne) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "no display (run under xvfb-run)";
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  // The private scheduler keeps the jobs away from the machine's own queues; where it can't start,
  // the test is skipped rather than failed.
  tivra::testing::PrivateCupsd cupsd;
  if (!cupsd.ready()) GTEST_SKIP() << cupsd.why_not();
  tivra::testing::LoopbackCatcher printer;
  ASSERT_TRUE(cupsd.add_raw_queue("Office", "socket://127.0.0.1:" + std::to_string(printer.port())));

  register_document_scheme();
  auto shell = std::make_shared<MainLoopShell>();
  auto runtime = std::make_shared<Runtime>(1, 2);
  App app(shell, runtime);
  auto surfaces = make_print_surfaces(app);

  const std::string key = printing::new_document_key();
  printing::document_store_put(
      key, "<html><body><h1>Invoice 42</h1><script>window.location='https://x'</script></body></html>");
  std::atomic<bool> loaded{false};
  // Created from another thread, as the print command's task does.
  std::thread creator(
      [&] { ASSERT_TRUE(surfaces->create(key, "tivra-doc://localhost/" + key, [&] { loaded = true; }).ok()); });
  // Pumping comes before the join: the surface is built on the main thread, which is this one, so
  // a join first could leave both threads waiting on each other.
  ASSERT_TRUE(testing::pump_until([&] { return loaded.load(); }, std::chrono::seconds(60)));
  creator.join();
  // Served once: a second request for the key finds nothing.
  EXPECT_EQ(printing::serve_document_scheme(key).status, 404);

  std::atomic<bool> done{false};
  printing::SurfacePrintEnd ended = printing::SurfacePrintEnd::failed;
  std::string outcome = "not yet";
  // `done` is set last, so once the pump sees it, `ended` and `outcome` already hold this job's
  // result.
  const auto note = [&](printing::SurfacePrintEnd end, std::string error) {
    ended = end;
    outcome = std::move(error);
    done = true;
  };
  ASSERT_TRUE(surfaces->print(key, 2, std::string("Office"), false, note).ok());
  ASSERT_TRUE(testing::pump_until([&] { return done.load(); }, std::chrono::seconds(60)));
  EXPECT_EQ(ended, printing::SurfacePrintEnd::printed);
  EXPECT_EQ(outcome, "");
  // The end of the print job and the arrival of its bytes are separate events, so the listener is
  // awaited too; over 100 bytes is enough for the header check below.
  ASSERT_TRUE(testing::pump_until([&] { return printer.bytes().size() > 100; }, std::chrono::seconds(60)));
  const std::string sent = printer.bytes();
  EXPECT_TRUE(sent.starts_with("%PDF") || sent.starts_with("%!")) << sent.substr(0, 16);

  // `note` is shared by both prints: without this reset the next pump would return at once with
  // the first job's result.
  done = false;
  // An unknown queue is no error of the call itself: `print` answers ok and the failure comes
  // through `note`.
  ASSERT_TRUE(surfaces->print(key, 1, std::string("Nowhere"), false, note).ok());
  ASSERT_TRUE(testing::pump_until([&] { return done.load(); }, std::chrono::seconds(60)));
  EXPECT_EQ(ended, printing::SurfacePrintEnd::failed);
  EXPECT_EQ(outcome, "The printer is unavailable");
  // The close runs on the main thread, so the loop is pumped once more before the document is
  // removed.
  surfaces->close(key);
  testing::pump_ready();
  printing::document_store_remove(key);
}

}  // namespace
}  // namespace tivra::till::shell
