// A private CUPS scheduler for tests: its own ServerRoot, spool, state and
// log folders under a temporary folder, listening only on a Unix socket of
// its own, with raw queues added on demand. The client library of this
// process is pointed at it for the fixture's lifetime.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace tivra::testing {

class PrivateCupsd {
 public:
  PrivateCupsd();
  ~PrivateCupsd();
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;

  // True when cupsd started and answers; tests skip otherwise.
  bool ready() const { return ready_; }
  const std::string& why_not() const { return why_not_; }
  // Adds an enabled raw queue whose device is `device_uri`.
  bool add_raw_queue(const std::string& name, const std::string& device_uri);
  const std::filesystem::path& socket() const { return socket_; }

 private:
  std::filesystem::path dir_, socket_;
  pid_t pid_ = -1;
  bool ready_ = false;
  std::string why_not_;
};

}  // namespace tivra::testing
