// Keeps a decoded job as "job-NNNN.png" (the paper) and "job-NNNN.json" (its
// summary) in the output folder.
#pragma once

#include <filesystem>
#include <string>

#include "escpos_decoder.h"

namespace vprinter {

std::string job_summary_json(const DecodedJob& job, int number);
// Writes both files; false with `error` filled when a file cannot be written.
bool write_job_files(const std::filesystem::path& folder, int number, const DecodedJob& job, std::string& error);
bool write_png(const std::filesystem::path& path, const Paper& paper, std::string& error);

}  // namespace vprinter
