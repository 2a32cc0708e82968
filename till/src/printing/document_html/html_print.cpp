/*
 * Prints an HTML document through the shell's print surface. The command stores the text under a
 * fresh key and has the surface open an address that carries this key; the scheme handler then
 * hands the text out of the store. The surface reports loading and the print's end through
 * callbacks, which set shared flags that the waiting coroutine polls. The store is one for the
 * whole process and is locked at each access. The text must be stored before the surface is
 * created, and its entry is removed when the print has ended.
 */
#include "printing/document_html/html_print.h"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <fmt/format.h>
#include <openssl/rand.h>

#include <map>
#include <mutex>

#include "core/utf8.h"
#include "printing/jobs/print_pipeline.h"
#include "printing/jobs/print_timing.h"
#include "printing/record_args/record_args.h"

namespace tivra::printing {
namespace {

struct DocumentStore {
  std::mutex mutex;
  std::map<std::string, std::string> documents;
};

// Created at first use, which the language makes safe even when two threads come first together.
DocumentStore& store() {
  static DocumentStore instance;
  return instance;
}

// How one print ended: printed, cancelled in its dialog, or failed and why.
struct PrintEnd {
  SurfacePrintEnd end = SurfacePrintEnd::printed;
  std::string error;
  bool failed() const { return end == SurfacePrintEnd::failed; }
};

PrintEnd print_failed(std::string error) { return {SurfacePrintEnd::failed, std::move(error)}; }

// The outcome of one print, handed from the main thread to the waiting task.
struct PrintOutcome {
  std::mutex mutex;
  bool done = false;
  PrintEnd end;
};

// Starts one print and polls for its end every 25 ms. The outcome is shared with the callback, so
// a report that arrives after the wait was given up still writes to live memory.
asio::awaitable<PrintEnd> print_on_surface(PrintSurfaceHost& host, const std::string& key, std::uint32_t copies,
                                           const PrintDocumentArgs& args, std::shared_ptr<const PrintTiming> timing) {
  auto outcome = std::make_shared<PrintOutcome>();
  auto done = [outcome](SurfacePrintEnd end, std::string error) {
    std::lock_guard l(outcome->mutex);
    // The first report stands; a later one for the same print is ignored.
    if (outcome->done) return;
    outcome->done = true;
    outcome->end = PrintEnd{end, std::move(error)};
  };
  auto started = host.print(key, copies, args.printerName, args.showDialog, std::move(done));
  if (!started.ok()) co_return print_failed("Could not reach the print surface: " + started.error().message());
  // A dialog stays open as long as the user needs it; a silent print gets 60 s.
  const auto limit = args.showDialog ? std::chrono::hours(24) : std::chrono::milliseconds(60000);
  // Counts nominal steps, not the clock: a silent print gets 60000 / 25 = 2400 polls.
  for (std::chrono::milliseconds waited{0}; waited < limit; waited += std::chrono::milliseconds(25)) {
    {
      // The lock ends with this block, before the wait below: held across a suspension it would
      // keep the callback from reporting.
      std::lock_guard l(outcome->mutex);
      if (outcome->done) co_return outcome->end;
    }
    co_await print_wait(timing, "html-outcome", std::chrono::milliseconds(25));
  }
  co_return print_failed("The print operation did not finish in time");
}

asio::awaitable<PrintEnd> print_stored(PrintSurfaceHost& host, const std::string& key, const PrintDocumentArgs& args,
                                       std::shared_ptr<const PrintTiming> timing) {
  auto loaded = std::make_shared<std::atomic<bool>>(false);
  // The path of this address is a slash and the key, which serve_document_scheme turns back into
  // the key.
  auto created = host.create(key, fmt::format("{}://localhost/{}", "tivra-doc", key), [loaded] { *loaded = true; });
  if (!created.ok()) co_return print_failed("Could not create the print surface: " + created.error().message());
  // Runs for `waited` from 0 to 4975, that is 200 waits of 25 ms or 5 s. A surface that has not
  // loaded by then is not given up: the attempts below find out.
  for (int waited = 0; !*loaded && waited <= 4999; waited += 25)
    co_await print_wait(timing, "html-load", std::chrono::milliseconds(25));
  co_await print_wait(timing, "html-settle", std::chrono::milliseconds(250));
  const std::uint32_t copies = bounded_copies(args.copies);
  PrintEnd last;
  for (int attempt = 1; attempt <= 25; ++attempt) {
    co_await print_wait(timing, "html-attempt", std::chrono::milliseconds(200));
    last = co_await print_on_surface(host, key, copies, args, timing);
    // Tries again only when the error says the document did not load. Any other failure, a timeout
    // included, ends the loop, since a repeat could print the document twice.
    if (!last.failed() || last.error.find("the document did not load") == std::string::npos) break;
  }
  host.close(key);
  co_return last;
}

asio::awaitable<till::Answer> print_document_html_command(till::Invoke invoke,
                                                          std::shared_ptr<const PrintSurfaceSlot> surfaces,
                                                          std::shared_ptr<const PrintTiming> timing) {
  const PrintDocumentArgs args = decode_print_document_args(invoke, "args");
  // Both refusals come before the document is stored, so these early returns leave nothing to
  // remove.
  if (utf8::is_blank(args.html))
    co_return till::Answer::failure(print_code::empty_document, "Nothing to print: the document was empty");
  auto host = surfaces->host();
  if (!host)
    co_return till::Answer::failure(print_code::no_surface,
                                    "Could not create the print surface: this shell has no print surface");
  const std::string key = new_document_key();
  document_store_put(key, args.html);
  PrintEnd ended;
  try {
    // Host, key and arguments are passed by reference, which holds because this frame keeps them
    // until the awaited coroutine has ended.
    ended = co_await print_stored(*host, key, args, timing);
  } catch (const std::exception& e) {
    // An exception becomes an ordinary failure here, so that the removal below is still reached.
    ended = print_failed(e.what());
  }
  document_store_remove(key);
  if (ended.failed()) co_return till::Answer::failure(print_code::failed, ended.error);
  // Closing the dialog is the user's choice and no error: the page gets a successful answer with
  // its own outcome.
  if (ended.end == SurfacePrintEnd::cancelled) co_return till::Answer::value(R"({"outcome":"cancelled"})");
  co_return till::Answer::value(R"({"outcome":"printed"})");
}

}  // namespace

void document_store_put(const std::string& key, std::string html) {
  std::lock_guard l(store().mutex);
  store().documents[key] = std::move(html);
}

// Returns a copy, valid after the lock is released. A document already served gives an empty
// string, an unknown key nullopt.
std::optional<std::string> document_store_get(const std::string& key) {
  std::lock_guard l(store().mutex);
  auto it = store().documents.find(key);
  if (it == store().documents.end()) return std::nullopt;
  return it->second;
}

void document_store_remove(const std::string& key) {
  std::lock_guard l(store().mutex);
  store().documents.erase(key);
}

std::string new_document_key() {
  unsigned char r[16];
  // RAND_bytes returns 1 on success; anything else throws, as the buffer would then not hold
  // random bytes.
  if (RAND_bytes(r, sizeof r) != 1) throw std::runtime_error("no random bytes for a document key");
  // Shapes the bytes as a version 4 UUID: the high half of byte 6 becomes 4 (0xAB gives 0x4B) and
  // the top bits of byte 8 become 10 (0xFF gives 0xBF). The hyphens below make the groups
  // 8-4-4-4-12.
  r[6] = static_cast<unsigned char>((r[6] & 0x0F) | 0x40);
  r[8] = static_cast<unsigned char>((r[8] & 0x3F) | 0x80);
  std::string hex;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) hex += '-';
    hex += fmt::format("{:02x}", r[i]);
  }
  return fmt::format("{}-{}", "tivra-print-surface", hex);
}

SchemeResponse serve_document_scheme(const std::string& path) {
  std::string_view key = path;
  while (!key.empty() && key.front() == '/') key.remove_prefix(1);
  std::lock_guard l(store().mutex);
  auto it = store().documents.find(std::string(key));
  // An unknown key and a document already handed out get the same default response.
  if (it == store().documents.end() || it->second.empty()) return {};
  SchemeResponse answer{200, "text/html; charset=utf-8", std::move(it->second)};
  // Needed after the move, which leaves the string in an unspecified state: the check above relies
  // on its being empty.
  it->second.clear();  // served once; the entry stays until the call ends
  return answer;
}

void PrintSurfaceSlot::offer(std::shared_ptr<PrintSurfaceHost> host) {
  std::lock_guard l(mutex_);
  host_ = std::move(host);
}

// The caller shares ownership, so a print under way keeps its host even if another is offered
// meanwhile.
std::shared_ptr<PrintSurfaceHost> PrintSurfaceSlot::host() const {
  std::lock_guard l(mutex_);
  return host_;
}

void register_html_print_commands(till::CommandTable& table, std::shared_ptr<const PrintSurfaceSlot> surfaces,
                                  std::shared_ptr<const PrintTiming> timing) {
  // A plain lambda that hands its copies to the coroutine, which keeps them
  // in its own frame: a capture does not outlive the call.
  table.add_task("print_document_html", [surfaces, timing](till::App, till::Invoke invoke) {
    // The slot is passed on, not a host: it is asked at each call, so a host offered after
    // registration is found.
    return print_document_html_command(std::move(invoke), surfaces, timing);
  });
}

}  // namespace tivra::printing
