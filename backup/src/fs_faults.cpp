// The planned failures and the call hook of the backup library's file
// calls, the same on every system.
#include "backup/src/fs_faults.h"

#include <array>
#include <cstring>
#include <mutex>

namespace tivra::backup::fs {
namespace {

// Relies on `mutation` being the last Op; a kind added after it would index past the arrays below.
constexpr std::size_t op_count = static_cast<std::size_t>(Op::mutation) + 1;

struct Plan {
  unsigned first = 0;  // the call number that fails first; 0 = none
  unsigned last = 0;
  int code = 0;
};

struct Faults {
  std::mutex mutex;
  std::array<unsigned, op_count> calls{};
  std::array<Plan, op_count> plans{};
  std::function<void(Op, const std::filesystem::path&)> hook;
};

Faults& faults() {
  static Faults f;
  return f;
}

// The caller must hold the mutex. The count rises even when no failure is planned, since fail_nth
// starts from it.
int count(Faults& f, Op op) {
  const auto i = static_cast<std::size_t>(op);
  const unsigned n = ++f.calls[i];
  const Plan& p = f.plans[i];
  return (p.first != 0 && n >= p.first && n <= p.last) ? p.code : 0;
}

bool mutates(Op op) {
  switch (op) {
    case Op::write:
    case Op::sync:
    case Op::rename:
    case Op::remove:
    case Op::remove_dir:
    case Op::make_dir:
      return true;
    default:
      return false;
  }
}

}  // namespace

int injected(Op op, const std::filesystem::path& path, bool creates) {
  Faults& f = faults();
  std::function<void(Op, const std::filesystem::path&)> hook;
  int own = 0, any = 0;
  {
    std::lock_guard lock(f.mutex);
    own = count(f, op);
    // One call can advance two counters: a write counts as a write and as a mutation. If both have
    // a failure planned, the kind's own errno is answered.
    any = (creates || mutates(op)) ? count(f, Op::mutation) : 0;
    hook = f.hook;
  }
  // Run from a copy after the lock is released, so the hook may itself make file calls or plan
  // failures without deadlock. This call's answer is already settled by then.
  if (hook) hook(op, path);
  return own != 0 ? own : any;
}

std::string SysError::message() const {
  if (!own_text.empty()) return own_text;
  return std::strerror(code);
}

void fail_nth(Op op, unsigned nth, int code, unsigned times) {
  Faults& f = faults();
  std::lock_guard lock(f.mutex);
  const auto i = static_cast<std::size_t>(op);
  // Turns the relative number into absolute ones: after 5 calls, `nth` 2 with `times` 3 fails
  // calls 7 to 9. A `times` of 0 acts as 1, and a new plan replaces the former one for that kind.
  f.plans[i] = Plan{f.calls[i] + nth, f.calls[i] + nth + (times == 0 ? 0 : times - 1), code};
}

void clear_faults() {
  Faults& f = faults();
  std::lock_guard lock(f.mutex);
  f.calls = {};
  f.plans = {};
  f.hook = nullptr;
}

void set_call_hook(std::function<void(Op, const std::filesystem::path&)> hook) {
  Faults& f = faults();
  std::lock_guard lock(f.mutex);
  f.hook = std::move(hook);
}

unsigned calls(Op op) {
  Faults& f = faults();
  std::lock_guard lock(f.mutex);
  return f.calls[static_cast<std::size_t>(op)];
}

}  // namespace tivra::backup::fs
