// An HTML document to print through the web view's own printing: the page's
// request as it arrives (the HTML is not looked into here).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json_read.h"
#include "core/result.h"

namespace tivra::printing {

struct PrintDocumentArgs {
  std::string html;
  std::uint32_t copies = 1;                // 0 accepted here; the command bounds it
  std::optional<std::string> printerName;  // none: the default printer
  bool showDialog = false;

  bool operator==(const PrintDocumentArgs&) const = default;
};

Result<PrintDocumentArgs> document_args_from_object(const json::Value& object);
Result<PrintDocumentArgs> document_args_from_array(const json::Value& array);
Result<PrintDocumentArgs> document_args_from_json(const json::Value& v);

}  // namespace tivra::printing
