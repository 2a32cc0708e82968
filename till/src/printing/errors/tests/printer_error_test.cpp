/*
 * Pins down the texts, numbers, codes and retry classes of PrinterError, which come from a table
 * indexed by kind. The first test compares sample errors with exact wording, while the other two
 * walk through all 16 kinds by number. Together they catch a row that is out of order, a
 * duplicated code, or a message that could be mistaken for a partly printed job.
 */
#include "printing/errors/printer_error.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tivra::printing {

TEST(PrinterError, MessagesCodesAndRetryClasses) {
  struct Case {
    PrinterError e;
    // The expected number() of the kind, not the text that code() returns.
    int code;
    const char* message;
    RetryClass retry;
  };
  const Case cases[] = {
      {PrinterError::not_found("USB device 04b8:0202"), 0, "Printer not found: USB device 04b8:0202", RetryClass::none},
      {PrinterError::connection_failed("refused"), 1, "Connection failed: refused", RetryClass::transient},
      {PrinterError::usb_transfer(UsbTransferFailure::stall), 3, "USB transfer error: endpoint STALL condition",
       RetryClass::none},
      {PrinterError::serial("no such port"), 4, "Serial port error: no such port", RetryClass::transient},
      {PrinterError::timeout(), 8, "Timeout waiting for printer response", RetryClass::transient},
      {PrinterError::busy(), 9, "Printer busy", RetryClass::busy},
      {PrinterError::stopped_mid_job("the printer ran out of paper"), 10,
       "The printer stopped partway through this job (the printer ran out of paper). Part of it may already be on "
       "paper: check it, and reprint only if it did not finish.",
       RetryClass::none},
      {PrinterError::config("Network address is empty"), 12, "Configuration error: Network address is empty",
       RetryClass::none},
      {PrinterError::render("Empty receipt"), 14, "Render error: Empty receipt", RetryClass::none},
      {PrinterError::render("{} braces stay"), 14, "Render error: {} braces stay", RetryClass::none},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.e.number(), c.code);
    EXPECT_EQ(c.e.message(), c.message);
    EXPECT_EQ(c.e.retry_class(), c.retry);
  }
  EXPECT_EQ(PrinterError::timeout().diagnostic(), "Timeout");
  // The quotes belong to the diagnostic; a kind without a payload, as above, has no parentheses
  // either.
  EXPECT_EQ(PrinterError::config("x").diagnostic(), "Config(\"x\")");
}

TEST(PrinterError, EachKindHasACodeOfItsOwnThatTheWordsDoNotChange) {
  EXPECT_STREQ(PrinterError::stopped_mid_job("the printer ran out of paper").code(), "printer.stoppedPartway");
  EXPECT_STREQ(PrinterError::stopped_mid_job("reset").code(), "printer.stoppedPartway");
  // The payload copies the opening words of another kind's message, yet the code follows the kind
  // alone.
  EXPECT_STREQ(PrinterError::connection_failed("The printer stopped partway through this job").code(),
               "printer.connectionFailed");
  EXPECT_STREQ(PrinterError::timeout().code(), "printer.timeout");
  const auto codes = printer_error_codes();
  // Stops the test here if the table and the 16 kinds disagree in number, since the loop turns
  // each index into a kind.
  ASSERT_EQ(codes.size(), 16u);
  for (std::size_t k = 0; k < codes.size(); ++k) {
    EXPECT_EQ(PrinterError(static_cast<PrinterErrorKind>(k)).code(), codes[k]);
    EXPECT_TRUE(codes[k].starts_with("printer.")) << codes[k];
    // A count of 1 means the code was found only at its own index.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), codes[k]), 1) << codes[k];
  }
}

TEST(PrinterError, OnlyStoppedMidJobOpensWithItsWords) {
  for (int k = 0; k < 16; ++k) {
    // Timeout and PrinterBusy accept the payload "p" too and leave it out of their message.
    const PrinterError e(static_cast<PrinterErrorKind>(k), "p");
    EXPECT_EQ(e.message().starts_with(stopped_mid_job_opening), k == 10) << k;
  }
}

}  // namespace tivra::printing
