/*
 * Reads a document print request from JSON, as an object with named members or as an array,
 * through one field table that serves both forms.
 */
#include "printing/records/document_args.h"

#include "printing/records/read_rules.h"

namespace tivra::printing {

namespace {

using namespace read_rules;

// The order of the rows is the element order of the array form, so moving one changes what callers
// must send there, while the object form goes by key.
constexpr std::array document_args_fields = {
    required<&PrintDocumentArgs::html>("html"),
    defaulted<&PrintDocumentArgs::copies>("copies"),
    optional<&PrintDocumentArgs::printerName>("printerName", ArrayEnd::may_leave_off),
    defaulted<&PrintDocumentArgs::showDialog>("showDialog"),
};

}  // namespace

Result<PrintDocumentArgs> document_args_from_object(const json::Value& object) {
  return read_object(object, document_args_fields);
}
Result<PrintDocumentArgs> document_args_from_array(const json::Value& array) {
  return read_array(array, document_args_fields, "struct PrintDocumentArgs with 4 elements");
}
Result<PrintDocumentArgs> document_args_from_json(const json::Value& v) {
  return read_record<PrintDocumentArgs>(v, document_args_from_object, document_args_from_array,
                                        "struct PrintDocumentArgs");
}

}  // namespace tivra::printing
