/*
 * Turns the page's "save_download" call into a file: the name and the Base64 content are decoded,
 * the folder is asked for, and the name really used goes back as JSON. Bad arguments throw
 * ArgError before the folder is looked up; later failures are answered with a download code.
 */
#include "downloads/commands.h"

#include <fmt/format.h>

#include "core/json_write.h"
#include "core/utf8.h"
#include "downloads/downloads.h"
#include "kernel/args.h"

namespace tivra::till {

namespace {

using namespace tivra::downloads;

std::string decode_file_name(const Invoke& invoke) {
  std::string name = decode_string_arg(invoke, "fileName");
  // safe_file_name requires valid UTF-8, so the check comes before the name is passed on.
  if (!utf8::is_valid(name)) throw ArgError("fileName", "a file name must be UTF-8 text");
  return name;
}

std::string decode_data(const Invoke& invoke) {
  const std::string text = decode_string_arg(invoke, "data");
  // Worked out from the text's length, so an oversized text is refused before its bytes are built:
  // 8 characters count as 6 bytes.
  if (text.size() / 4 * 3 > max_download_bytes)
    throw ArgError("data", fmt::format("a file may hold at most {} MiB", max_download_bytes / (1024 * 1024)));
  auto bytes = decode_base64(text);
  if (!bytes) throw ArgError("data", "the file's content must be Base64 text");
  return std::move(*bytes);
}

std::string saved_json(const std::string& name) {
  std::string out;
  json::ObjectWriter w(out);
  w.string_field("fileName", name);
  w.close();
  return out;
}

Answer save(const DownloadsFolder& folder_of, const Invoke& invoke) {
  const std::string name = decode_file_name(invoke);
  const std::string bytes = decode_data(invoke);
  // Asked for on each call, so a folder that changes or goes away counts from the next save on.
  const auto folder = folder_of();
  if (!folder) return Answer::failure(download_code::no_folder, "This computer's user has no Downloads folder.");
  auto saved = save_download(*folder, name, bytes);
  if (!saved)
    return Answer::failure(static_cast<const Expected<std::string, Error>&>(saved).error().code(),
                           saved.error().message());
  return Answer::value(saved_json(*saved));
}

}  // namespace

void register_download_commands(CommandTable& table) { register_download_commands(table, &downloads_folder); }

void register_download_commands(CommandTable& table, DownloadsFolder folder) {
  constexpr bool loggable = false;
  table.add_pool(
      "save_download", [folder = std::move(folder)](App&, const Invoke& invoke) { return save(folder, invoke); },
      loggable);
}

}  // namespace tivra::till
