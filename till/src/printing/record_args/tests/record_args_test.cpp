// The print records as command arguments: the form chosen by JSON type, the
// dispatcher's wrapping of the readers' texts, and input that must be refused
// before it reaches a reader.
#include <gtest/gtest.h>

#include <string>

#include "printing/record_args/record_args.h"

#include "kernel/args.h"
#include "kernel/tests/fake_shell.h"

namespace tivra::printing {
namespace {

using till::Answer;
using till::CommandTable;
using till::Invoke;

// Commands of the real names that only read their records, so the texts the
// page receives can be checked without printing.
CommandTable reading_commands() {
  CommandTable table;
  table.add_main("print_receipt", [](till::App&, const Invoke& invoke) {
    const auto printer = decode_printer_config_arg(invoke, "printer");
    const auto receipt = decode_receipt_arg(invoke, "receipt");
    const auto layout = decode_receipt_template_arg(invoke, "template");
    return Answer::value(json::string_literal(receipt.transactionNumber + "/" + printer.address + "/" +
                                              std::string(paper_width_text(layout.paperWidth))));
  });
  table.add_main("print_label", [](till::App&, const Invoke& invoke) {
    return Answer::value(json::string_literal(decode_label_arg(invoke, "label").name));
  });
  table.add_main("print_document_html", [](till::App&, const Invoke& invoke) {
    return Answer::value(std::to_string(decode_print_document_args(invoke, "args").copies));
  });
  table.add_main("print_report", [](till::App&, const Invoke& invoke) {
    return Answer::value(json::string_literal(decode_report_arg(invoke, "report").title));
  });
  table.add_main("print_kitchen_ticket", [](till::App&, const Invoke& invoke) {
    return Answer::value(json::string_literal(decode_kitchen_ticket_arg(invoke, "ticket").orderReference));
  });
  return table;
}

constexpr const char* printer =
    R"("printer":{"connectionType":"network","address":"10.0.0.5:9100","paperWidth":"80mm"})";
constexpr const char* layout = R"("template":{"paperWidth":"58mm"})";

struct Call {
  const char* command;
  std::string args;
  bool ok;
  std::string answer;  // JSON value when ok, else the error text
};

TEST(RecordArguments, DispatcherWrapsReaderTexts) {
  till::testing::TestApp app;
  const CommandTable table = reading_commands();
  const std::string p = printer, t = layout;
  const Call calls[] = {
      {"print_receipt", "{" + p + "," + t + R"(,"receipt":{}})", false,
       "invalid args `receipt` for command `print_receipt`: missing field `transactionNumber`"},
      {"print_receipt",
       "{" + p + "," + t +
           R"(,"receipt":{"transactionNumber":"1042","date":"d","items":[],"subtotal":"s","total":"t"}})",
       true, R"("1042/10.0.0.5:9100/58mm")"},
      {"print_receipt", "{" + p + "," + t + R"(,"receipt":[1,2,3]})", false,
       "invalid args `receipt` for command `print_receipt`: invalid type: integer `1`, expected a string"},
      {"print_receipt", "{" + p + "," + t + R"(,"receipt":["1",null,null]})", false,
       "invalid args `receipt` for command `print_receipt`: invalid length 5, expected struct ReceiptPayload with 52 "
       "elements"},
      {"print_receipt", "{" + p + "," + t + R"(,"receipt":"1042"})", false,
       "invalid args `receipt` for command `print_receipt`: invalid type: string \"1042\", expected struct "
       "ReceiptPayload"},
      {"print_receipt", R"({"printer":"usb"})", false,
       "invalid args `printer` for command `print_receipt`: invalid type: string \"usb\", expected struct "
       "PrinterConfig"},
      {"print_receipt", R"({"printer":["usb","x","80mm"],"template":null,"receipt":{}})", false,
       "invalid args `receipt` for command `print_receipt`: missing field `transactionNumber`"},
      {"print_receipt",
       "{" + p +
           R"(,"template":null,"receipt":{"transactionNumber":"1","date":"d","items":[],"subtotal":"s","total":"t"}})",
       false,
       "invalid args `template` for command `print_receipt`: invalid type: null, expected struct "
       "ReceiptTemplateConfig"},
      {"print_receipt",
       "{" + p + R"(,"receipt":{"transactionNumber":"1","date":"d","items":[],"subtotal":"s","total":"t"}})", false,
       "invalid args `template` for command `print_receipt`: command print_receipt missing required key template"},
      {"print_label", R"({"label":["Tea"]})", true, R"("Tea")"},
      {"print_label", R"({"label":1.0})", false,
       "invalid args `label` for command `print_label`: invalid type: floating point `1.0`, expected struct "
       "LabelPayload"},
      {"print_document_html", R"({"args":{"html":"<p></p>","copies":3}})", true, "3"},
      {"print_document_html", R"({"args":false})", false,
       "invalid args `args` for command `print_document_html`: invalid type: boolean `false`, expected struct "
       "PrintDocumentArgs"},
      {"print_report", R"({"report":{"title":"Z","sections":[{"title":"S","rows":[{"type":"x"}]}]}})", false,
       "invalid args `report` for command `print_report`: unknown variant `x`, expected one of `labelValue`, "
       "`separator`, `subtotal`, `tableHeader`, `table`"},
      {"print_report", R"({"report":null})", false,
       "invalid args `report` for command `print_report`: invalid type: null, expected struct ReportPayload"},
      {"print_kitchen_ticket", R"({"ticket":[false,"T4",null,"f",null,[]]})", true, R"("T4")"},
      {"print_kitchen_ticket", R"({"ticket":"T4"})", false,
       "invalid args `ticket` for command `print_kitchen_ticket`: invalid type: string \"T4\", expected struct "
       "KitchenTicketPayload"},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(call.args);
    const Answer answer = app.call(table, call.command, call.args);
    EXPECT_EQ(answer.ok, call.ok);
    EXPECT_EQ(answer.text, call.answer);
  }
}

std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A page must not be able to crash the till with what it sends: deep nesting
// is refused before any value is built, the readers never descend into what
// they do not read, and a number no double can hold is a parse error.
TEST(RecordArguments, DeepOrOverflowingInputIsRefusedNotACrash) {
  const std::string deep = R"({"receipt":{"transactionNumber":"1","date":"d","subtotal":"s","total":"t","items":)" +
                           nested_arrays(200000) + "}}";
  auto refused = json::parse(deep);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().message().find("nested deeper"), std::string::npos) << refused.error().message();

  till::testing::TestApp app;
  const Answer answer = app.call(reading_commands(), "print_receipt", deep);
  EXPECT_FALSE(answer.ok);

  // A number beyond any double is refused as bad JSON too.
  auto overflow = json::parse(R"({"receipt":{"total":1e999}})");
  ASSERT_FALSE(overflow.ok());
  EXPECT_NE(overflow.error().message().find("number overflow"), std::string::npos) << overflow.error().message();

  // Within the bound, deep values under unknown keys or in the wrong field are
  // refused or passed over by their kind alone.
  const std::string fields = R"("transactionNumber":"1","date":"d","items":[],"subtotal":"s","total":"t")";
  auto passed_over = json::parse("{" + fields + R"(,"zzz":)" + nested_arrays(100) + "}");
  ASSERT_TRUE(passed_over.ok());
  EXPECT_TRUE(receipt_payload_from_object(*passed_over).ok());
  auto wrong = json::parse("{" + fields + R"(,"barcode":)" + nested_arrays(100) + "}");
  ASSERT_TRUE(wrong.ok());
  auto read = receipt_payload_from_object(*wrong);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().message(), "invalid type: sequence, expected a string");
}

}  // namespace
}  // namespace tivra::printing
