// Printing an HTML document the page has laid out: the document is kept in
// memory under an unguessable key that the "tivra-doc" scheme serves, a
// hidden print surface of the shell loads it, prints it (silently to a named
// printer, or through the print dialog) and is closed; the document is
// removed on every path. The shell supplies the surface through
// PrintSurfaceHost, which it puts in the PrintSurfaceSlot the command was
// handed.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/result.h"
#include "kernel/dispatcher.h"
#include "printing/jobs/print_timing.h"

namespace tivra::printing::print_code {
// The kinds of an HTML print's failure apart from the printer's own.
inline constexpr const char* empty_document = "print.emptyDocument";
inline constexpr const char* no_surface = "print.noSurface";
inline constexpr const char* failed = "print.failed";
}  // namespace tivra::printing::print_code

namespace tivra::printing {

// The documents of the calls in progress.
void document_store_put(const std::string& key, std::string html);
std::optional<std::string> document_store_get(const std::string& key);
void document_store_remove(const std::string& key);

// "tivra-print-surface-" and a random version-4 UUID.
std::string new_document_key();

struct SchemeResponse {
  int status = 404;
  std::string content_type;  // empty for 404
  std::string body;
};
// The answer to a "tivra-doc" request for `path` (leading "/" removed, not
// percent-decoded). Each stored document is served once: a second request
// for the same key, by a page or anyone else, gets 404. The answer carries a
// policy that runs no script and loads nothing from elsewhere.
SchemeResponse serve_document_scheme(const std::string& path);
inline constexpr const char* document_content_security_policy =
    "default-src 'none'; img-src data:; style-src 'unsafe-inline'; font-src data:";

// How one print on a surface ended. A print dialog closed without printing
// is cancelled: nothing went to a printer.
enum class SurfacePrintEnd { printed, cancelled, failed };
using SurfacePrintDone = std::function<void(SurfacePrintEnd, std::string error)>;

// What the shell offers for one print surface. `create` makes a hidden web
// view with scripts off, no bridge and no navigation away from `url`,
// calling `loaded` when its page finished loading. `print` starts the print
// on the main thread and calls `done` once with how it ended and, when it
// failed, the error text; in dialog mode only when the dialog has closed.
class PrintSurfaceHost {
 public:
  virtual ~PrintSurfaceHost() = default;
  virtual Result<void> create(const std::string& label, const std::string& url, std::function<void()> loaded) = 0;
  virtual Result<void> print(const std::string& label, std::uint32_t copies, const std::optional<std::string>& printer,
                             bool show_dialog, SurfacePrintDone done) = 0;
  virtual void close(const std::string& label) = 0;
};

// Where the shell puts its print surfaces once it has made them, before any
// page can call; a shell without them (the browser bridge) leaves it empty.
// Any thread may read it.
class PrintSurfaceSlot {
 public:
  void offer(std::shared_ptr<PrintSurfaceHost> host);
  // The shell's surfaces, or null.
  std::shared_ptr<PrintSurfaceHost> host() const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<PrintSurfaceHost> host_;
};

// print_document_html, on the surfaces of `surfaces`, waiting by `timing`.
// It answers {"outcome":"printed"}, or {"outcome":"cancelled"} when the
// person closed the print dialog without printing.
void register_html_print_commands(till::CommandTable& table, std::shared_ptr<const PrintSurfaceSlot> surfaces,
                                  std::shared_ptr<const PrintTiming> timing);

}  // namespace tivra::printing
