/*
 * Turns the page's receipts, labels, kitchen tickets and reports into ESC/POS bytes and runs them
 * as print jobs. A receipt is rendered lazily: its job object makes pieces when the pipeline asks
 * for them. The other three share one templated path that renders the document once on the
 * blocking pool, adds a tail and repeats the bytes for the copies. Both paths end in the same job
 * run, which lives in the command's coroutine frame. The shared state is built once and copied
 * into the callbacks, and its copies point to the same fonts, jobs and caches.
 */
#include "printing/commands/print_commands.h"

#include <algorithm>

#include "kernel/args.h"
#include "kernel/command_answer.h"
#include "printing/ble/ble_connection.h"
#include "printing/commands/device_commands.h"
#include "printing/commands/status_monitor.h"
#include "printing/document_html/html_print.h"
#include "printing/escpos/receipt_stream.h"
#include "printing/jobs/job_manager.h"
#include "printing/jobs/print_pipeline.h"
#include "printing/layouts/ticket_layouts.h"
#include "printing/logo/logo_cache.h"
#include "printing/raster/raster_bands.h"
#include "printing/record_args/record_args.h"
#include "printing/renderer/render_document.h"
#include "printing/transport/blocking.h"

namespace tivra::printing {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Renders on the blocking pool: the font locks are ordinary mutexes held for
// a whole render, and no runtime thread should wait on them.
// (A plain function: the work is moved straight into the pool's job.)
inline Outcome<Bytes> render_joined(PrinterError e) { return Outcome<Bytes>(std::move(e)); }

template <class Work>
asio::awaitable<Outcome<Bytes>> render_off_runtime(asio::thread_pool& pool, Work work) {
  return on_blocking_pool<Outcome<Bytes>>(pool, std::move(work), &render_joined);
}

// The logo is read on the blocking pool too; one whose read threw is none.
inline std::optional<MonoBitmap> no_logo(const PrinterError&) { return std::nullopt; }

template <class Work>
asio::awaitable<std::optional<MonoBitmap>> load_off_runtime(asio::thread_pool& pool, Work work) {
  return on_blocking_pool<std::optional<MonoBitmap>>(pool, std::move(work), &no_logo);
}

// Takes the run by reference, so the caller has to keep it alive until this is finished; the
// commands do so by awaiting it in their own frame.
asio::awaitable<till::Answer> print_job(PrintRun& run) {
  auto printed = co_await run_print_job(run);
  co_return till::answer_of(printed);
}

// A receipt job's bytes, made as they are sent: each copy's pieces in turn,
// the copy rendered again for each (one strip at a time is all it holds).
class ReceiptJob final : public JobBytes {
 public:
  ReceiptJob(ReceiptPayload receipt, ReceiptTemplateConfig layout, std::shared_ptr<FontState> fonts,
             std::optional<MonoBitmap> logo, std::uint32_t copies)
      : receipt_(std::move(receipt)),
        layout_(std::move(layout)),
        fonts_(std::move(fonts)),
        renderer_(font_renderer(*fonts_)),
        logo_(std::move(logo)),
        copies_(copies) {}

  // Begins again at the first copy and drops a half-sent one, so the next call to `next()` yields
  // the job's opening bytes.
  void restart() override {
    copy_ = 0;
    pieces_.reset();
  }

  Outcome<std::optional<Bytes>> next() override {
    // An empty piece ends a copy, and an empty result ends the job. With two copies, the first
    // copy's empty piece raises `copy_` to 1 and the loop goes straight on to the second copy's
    // first piece; after the second, `copy_` is 2 and the empty result is returned. With zero
    // copies the job is empty at once.
    while (copy_ < copies_) {
      // The logo is passed as a pointer into this object, or null when there is none, so the
      // pieces must not outlive the job.
      if (!pieces_) pieces_.emplace(receipt_, layout_, renderer_, logo_ ? &*logo_ : nullptr);
      auto piece = pieces_->next();
      // Errors and real pieces both go to the caller. Neither moves `copy_`, so only a successful
      // empty piece counts a copy as done.
      if (!piece || piece.value()) return piece;
      pieces_.reset();
      ++copy_;
    }
    return std::optional<Bytes>{};
  }

 private:
  const ReceiptPayload receipt_;
  const ReceiptTemplateConfig layout_;
  // Has to stay declared before `renderer_`: members are initialised in declaration order, and the
  // renderer is made from the fonts this pointer holds.
  const std::shared_ptr<FontState> fonts_;
  const ReceiptRenderer renderer_;
  const std::optional<MonoBitmap> logo_;
  const std::uint32_t copies_;
  std::uint32_t copy_ = 0;
  // Empty between copies. Being declared last, it is destroyed first, before the receipt, layout,
  // renderer and logo it was made from.
  std::optional<ReceiptCopyPieces> pieces_;
};

asio::awaitable<till::Answer> print_receipt_command(till::Invoke invoke, PrintingState state) {
  ReceiptPayload receipt = decode_receipt_arg(invoke, "receipt");
  ReceiptTemplateConfig layout = decode_receipt_template_arg(invoke, "template");
  PrinterConfig printer = decode_printer_config_arg(invoke, "printer");
  (void)decode_string_arg(invoke, "locale");  // required, and changes nothing in the job
  auto& pool = *state.services.blocking;
  // A missing logo never fails the receipt: it is logged and left out. It is
  // read (or fetched) before the printer is opened, so that a download never
  // keeps a printer waiting for the rest of its job.
  auto cache = state.logos;
  // Captures copies of the receipt and layout, because the originals are moved into the job
  // further down while this work runs on a pool thread.
  auto load = [cache, receipt, layout] { return load_logo_bitmap(*cache, receipt, layout); };
  auto logo = co_await load_off_runtime(pool, std::move(load));
  // Built before the receipt is moved away on the next statement.
  std::string description = "Receipt #" + receipt.transactionNumber;
  auto bytes = std::make_unique<ReceiptJob>(std::move(receipt), std::move(layout), state.fonts, std::move(logo),
                                            bounded_copies(printer.copies));
  PrintRun run{pool, state.jobs, printer, std::move(bytes), std::move(description)};
  co_return co_await print_job(run);
}

// The shape the label, kitchen ticket and report commands share.
template <class Payload>
struct DocumentKind {
  const char* argument;
  Payload (*decode)(const till::Invoke&, std::string_view);
  PrintDocument (*build)(const Payload&);
  std::string (*describe)(const Payload&);
  // Read only on the label path; for the other payloads the value has no effect.
  bool barcode;
};

// What follows the picture of each label: the barcode block if asked for, then feed and cut, so
// that every copy is cut off by itself.
Bytes document_copy_tail(const LabelPayload& label, PaperWidth paper, bool barcode) {
  Bytes tail = barcode ? label_barcode_block(label, paper) : Bytes{};
  tail.insert(tail.end(), std::begin(feed_and_cut), std::end(feed_and_cut));
  return tail;
}

// Renders one copy and repeats its bytes, where a receipt is rendered anew for each. `kind` is a
// reference held across awaits, which works because the kinds passed in are namespace-level
// constants; a temporary would be gone by the first resumption.
template <class Payload>
asio::awaitable<till::Answer> print_document_command(till::Invoke invoke, PrintingState state,
                                                     const DocumentKind<Payload>& kind) {
  Payload payload = kind.decode(invoke, kind.argument);
  PrinterConfig printer = decode_printer_config_arg(invoke, "printer");
  auto fonts = state.fonts;
  auto jobs = state.jobs;

  PrintDocument document = kind.build(payload);
  const PaperWidth paper = printer.paperWidth;
  auto render = [document, paper, fonts] { return print_rendered_document(document, paper, *fonts); };
  auto& pool = *state.services.blocking;
  auto copy = co_await render_off_runtime(pool, std::move(render));
  // A failed render ends the command before a `PrintRun` exists, so the printer is not reached.
  if (!copy) co_return till::failure_answer(copy.error());
  Bytes one = std::move(copy).value();
  Bytes tail;
  // The branch has to be chosen at compile time: `document_copy_tail` takes a `LabelPayload` and
  // would not compile for the other payloads.
  if constexpr (std::is_same_v<Payload, LabelPayload>) tail = document_copy_tail(payload, paper, kind.barcode);
  else tail.assign(std::begin(feed_and_cut), std::end(feed_and_cut));
  one.insert(one.end(), tail.begin(), tail.end());
  // The tail is already part of `one`, so three copies give reset, pictures, tail three times
  // over.
  Bytes bytes = repeat_copies(one, bounded_copies(printer.copies));
  PrintRun run{pool, jobs, printer, whole_job(std::move(bytes)), kind.describe(payload)};
  co_return co_await print_job(run);
}

// The describing lambdas capture nothing, which is what lets them convert to the plain function
// pointer in `DocumentKind`.
const DocumentKind<LabelPayload> label_kind{"label", decode_label_arg, build_label_document,
                                            [](const LabelPayload& p) { return "Label: " + p.name; }, true};
const DocumentKind<KitchenTicketPayload> kitchen_kind{
    "ticket", decode_kitchen_ticket_arg, build_kitchen_document,
    [](const KitchenTicketPayload& p) { return "Kitchen ticket: " + p.orderReference; }, false};
const DocumentKind<ReportPayload> report_kind{"report", decode_report_arg, build_report_document,
                                              [](const ReportPayload& p) { return "Report: " + p.title; }, false};

}  // namespace

Outcome<Bytes> print_rendered_document(PrintDocument document, PaperWidth paper, FontState& fonts) {
  // Takes both mutexes together without risk of deadlock, whatever order other code locks them in,
  // and holds them for the whole render since the font system and glyph cache are both in use
  // throughout.
  std::scoped_lock locks(fonts.font_system.mutex, fonts.glyph_cache.mutex);
  Bytes out{0x1B, 0x40};
  auto rendered = render_document_pictures(
      std::move(document), paper, fonts.font_system.value, fonts.glyph_cache.value, [&out](const MonoBitmap& picture) {
        // Each picture is converted and appended as the renderer delivers it, so the bytes keep
        // the document's order. If rendering fails later, what has been gathered is dropped.
        auto raster = raster_to_escpos(picture.bytes, picture.width_bytes, picture.height);
        out.insert(out.end(), raster.begin(), raster.end());
      });
  if (!rendered) return rendered.error();
  return out;
}

Bytes repeat_copies(const Bytes& copy, std::uint32_t copies) {
  Bytes out;
  // One allocation for the full size: a copy of 100 bytes printed 3 times reserves 300. Zero
  // copies give an empty result.
  out.reserve(copy.size() * copies);
  for (std::uint32_t i = 0; i < copies; ++i) out.insert(out.end(), copy.begin(), copy.end());
  return out;
}

PrintingState new_printing_state(till::Services services) {
  auto jobs = std::make_shared<PrintJobManagerState>();
  // Has to come before the return value is assembled, as `services` is moved into the state there.
  jobs->emit = services.emit;
  PrintingState state{new_font_state(),
                      std::make_shared<PrinterState>(),
                      std::move(jobs),
                      std::make_shared<LogoCache>(),
                      std::make_shared<BleAdapterState>(),
                      std::make_shared<BleConnectionManager>(),
                      std::make_shared<PrintSurfaceSlot>(),
                      real_print_timing(),
                      std::move(services)};
  lend_ble_links_from(state.ble_connections);
  return state;
}

void register_document_print_commands(till::CommandTable& table, const PrintingState& state) {
  // Plain lambdas that hand their copy of the state to the coroutine, which
  // keeps it in its own frame: a capture does not outlive the call.
  table.add_task("print_receipt",
                 [state](till::App, till::Invoke invoke) { return print_receipt_command(std::move(invoke), state); });
  table.add_task("print_label", [state](till::App, till::Invoke invoke) {
    return print_document_command(std::move(invoke), state, label_kind);
  });
  table.add_task("print_kitchen_ticket", [state](till::App, till::Invoke invoke) {
    return print_document_command(std::move(invoke), state, kitchen_kind);
  });
  table.add_task("print_report", [state](till::App, till::Invoke invoke) {
    return print_document_command(std::move(invoke), state, report_kind);
  });
}

// The registrars receive shared pointers, so what is filled into a state such as `surfaces` after
// registration is still seen by the commands.
void register_print_commands(till::CommandTable& table, const PrintingState& state) {
  register_document_print_commands(table, state);
  register_job_history_commands(table, state.jobs);
  register_status_commands(table, state.printers, state.timing, state.services);
  register_device_commands(table, state.timing, state.services);
  register_html_print_commands(table, state.surfaces, state.timing);
}

}  // namespace tivra::printing
