/*
 * Drives print_document_html through a real command table against a scripted surface, and tests
 * the document scheme directly. Each print goes from the fixture to the registered command and on
 * to FakeSurfaces, which fetches the document inside create, as a loading page would, and ends the
 * print with its next scripted outcome. The fake records its calls, the served body and the number
 * of prints, so tests can check the order of surface calls as well as the answer. That record
 * lasts for the whole test, across several prints.
 */
#include "printing/document_html/html_print.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "kernel/tests/fake_shell.h"
#include "printing/jobs/print_timing.h"

namespace tivra::printing {
namespace {

using till::testing::TestApp;

// How a print on the fake surface ends: printed, cancelled in its dialog, or
// failed with these words.
struct Scripted {
  SurfacePrintEnd end = SurfacePrintEnd::printed;
  std::string error;
  Scripted() = default;
  // This constructor and the next are implicit so that a test can assign bare enum values or
  // strings to outcomes.
  Scripted(SurfacePrintEnd e) : end(e) {}
  Scripted(const char* failure) : end(SurfacePrintEnd::failed), error(failure) {}
};

// A print surface that loads at once (or never), records what it was asked
// and answers each print with the next scripted outcome.
struct FakeSurfaces : PrintSurfaceHost {
  bool loads = true;
  std::vector<Scripted> outcomes{Scripted()};
  std::vector<std::string> calls;
  std::string served;  // what the scheme served when the surface loaded
  std::size_t prints = 0;

  Result<void> create(const std::string& /*label*/, const std::string& url, std::function<void()> loaded) override {
    // The first 31 characters end at "/tivra-pri", before the random part of the key, so the call
    // can be compared with fixed text.
    calls.push_back("create " + url.substr(0, 31));
    // Dropping the 21 characters of scheme and host leaves "/" and the key. This request uses up
    // the key's single serving.
    served = serve_document_scheme(url.substr(std::string("tivra-doc://localhost").size())).body;
    // The callback runs before create returns, as done does in print, so the command has to accept
    // an answer that arrives during the call.
    if (loads) loaded();
    return {};
  }
  Result<void> print(const std::string&, std::uint32_t copies, const std::optional<std::string>& printer, bool dialog,
                     SurfacePrintDone done) override {
    calls.push_back(fmt::format("print {} {} {}", copies, printer.value_or("-"), dialog));
    // Once the list runs out, its last outcome repeats. The list must not be empty, or size() - 1
    // would wrap around.
    const Scripted& next = outcomes[std::min(prints++, outcomes.size() - 1)];
    done(next.end, next.error);
    return {};
  }
  void close(const std::string&) override { calls.push_back("close"); }
};

struct HtmlFixture {
  TestApp t;
  till::CommandTable table;
  std::shared_ptr<FakeSurfaces> surfaces = std::make_shared<FakeSurfaces>();
  HtmlFixture() {
    auto timing = std::make_shared<PrintTiming>();
    timing->scale = 0.001;
    auto slot = std::make_shared<PrintSurfaceSlot>();
    slot->offer(surfaces);
    register_html_print_commands(table, slot, timing);
  }
  till::Answer print(const std::string& args) {
    return t.call(table, "print_document_html", R"({"args":)" + args + "}");
  }
};

TEST(PrintDocumentHtml, ServesTheDocumentPrintsAndCloses) {
  HtmlFixture f;
  // The 25 copies asked for reach the surface as 10, the upper limit.
  auto reply = f.print(R"({"html":"<p>Hi</p>","copies":25,"printerName":"Front Desk","showDialog":false})");
  EXPECT_TRUE(reply.ok) << reply.text;
  EXPECT_EQ(reply.text, R"({"outcome":"printed"})");
  EXPECT_EQ(f.surfaces->served, "<p>Hi</p>");
  EXPECT_EQ(f.surfaces->calls,
            (std::vector<std::string>{"create tivra-doc://localhost/tivra-pri", "print 10 Front Desk false", "close"}));
}

// A dialog closed without printing printed nothing: the page is told so, and
// the surface is closed as after a print.
TEST(PrintDocumentHtml, ACancelledDialogIsAnsweredAsCancelled) {
  HtmlFixture f;
  f.surfaces->outcomes = {SurfacePrintEnd::cancelled};
  auto reply = f.print(R"({"html":"<p>Hi</p>","showDialog":true})");
  EXPECT_TRUE(reply.ok) << reply.text;
  EXPECT_EQ(reply.text, R"({"outcome":"cancelled"})");
  EXPECT_EQ(f.surfaces->prints, 1u);
  EXPECT_EQ(f.surfaces->calls.back(), "close");
}

TEST(PrintDocumentHtml, FailuresAndRetriesOfADocumentThatDidNotLoad) {
  HtmlFixture f;
  // Blank is any Unicode white space: no-break and ideographic spaces too.
  for (const char* blank : {R"({"html":"  \n\t "})", R"({"html":"\u00a0\u00a0"})", R"({"html":"\u3000 \u3000"})"})
    EXPECT_EQ(f.print(blank).text, "Nothing to print: the document was empty") << blank;
  // A blank document is refused before any surface is created.
  EXPECT_TRUE(f.surfaces->calls.empty());

  // A load failure is retried: the second print succeeds and the page sees only success. The 0
  // copies are raised to 1.
  f.surfaces->outcomes = {"Print failed: the document did not load", Scripted()};
  EXPECT_TRUE(f.print(R"({"html":"<p>x</p>","copies":0})").ok);
  EXPECT_EQ(f.surfaces->prints, 2u);
  EXPECT_EQ(f.surfaces->calls[1], "print 1 - false");

  // The count restarts so that the check below proves this other failure was printed once, without
  // a retry.
  f.surfaces->prints = 0;
  f.surfaces->outcomes = {"The printer is unavailable"};
  EXPECT_EQ(f.print(R"({"html":"<p>x</p>"})").text, "The printer is unavailable");
  EXPECT_EQ(f.surfaces->prints, 1u);
  EXPECT_EQ(f.surfaces->calls.back(), "close");
}

TEST(DocumentScheme, ServesAStoredKeyOnceAndNothingElse) {
  const auto key = new_document_key();
  EXPECT_EQ(key.size(), std::string("tivra-print-surface-").size() + 36);
  // The prefix takes 20 characters, and index 14 of a UUID, after 8-4- and a hyphen, is its
  // version digit.
  EXPECT_EQ(key[20 + 14], '4');
  EXPECT_NE(key, new_document_key());
  document_store_put(key, "<b>doc</b>");
  // Several leading slashes are removed, not just one.
  auto first = serve_document_scheme("///" + key);
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.content_type, "text/html; charset=utf-8");
  EXPECT_EQ(first.body, "<b>doc</b>");
  EXPECT_EQ(serve_document_scheme("/" + key).status, 404);
  EXPECT_EQ(serve_document_scheme("/not-a-key").status, 404);
  document_store_remove(key);
  EXPECT_FALSE(document_store_get(key));
}

}  // namespace
}  // namespace tivra::printing
