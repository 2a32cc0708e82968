#include "shell/bridge/bridge_info.h"

#include <fmt/format.h>

#include "core/json_write.h"
#include "platform/atomic_file.h"

namespace tivra::till::shell {

std::string bridge_info_json(std::uint16_t port, const BridgeTokens& tokens) {
  const std::string origin = fmt::format("http://127.0.0.1:{}", port);
  std::string out;
  json::ObjectWriter w(out);
  w.string_field("origin", origin);
  w.u64_field("port", port);
  w.string_field("url", fmt::format("{}/?token={}", origin, tokens.token_of("main").value_or("")));
  json::ObjectWriter labels(w.key("tokens"));
  for (const auto& entry : tokens.all()) labels.string_field(entry.label, entry.token);
  labels.close();
  w.close();
  return out;
}

Result<void> write_bridge_info(const std::filesystem::path& file, std::uint16_t port, const BridgeTokens& tokens) {
  // A sibling left by an earlier start would keep its own mode through the
  // rewrite; the tokens must only ever sit in a file of this user's.
  std::error_code ignored;
  std::filesystem::remove(file.string() + ".partial", ignored);
  platform::AtomicWriteOptions options;
  options.mode = 0600;
  return platform::write_file_atomic(file, bridge_info_json(port, tokens), options);
}

}  // namespace tivra::till::shell
