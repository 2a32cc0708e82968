#include "kernel/services.h"

#include <gtest/gtest.h>

#include "kernel/tests/fake_shell.h"

namespace tivra::till {
namespace {

std::vector<std::string> heard(const testing::FakeShell& shell) {
  std::vector<std::string> out;
  for (const auto& e : shell.events()) out.push_back(e.name + " " + e.payload);
  return out;
}

// The states are made before the shell: what they send before the setup
// joins the events, or after the application has gone, reaches nobody and
// fails nothing.
TEST(PageEvents, ReachThePagesOnlyWhileJoinedToALiveApplication) {
  auto shell = std::make_shared<testing::FakeShell>();
  auto runtime = std::make_shared<Runtime>(1, 1);
  auto events = std::make_shared<PageEvents>();
  const Services services = services_of(*runtime, events);

  services.emit("print-job-update", R"({"early":true})");
  {
    App app(shell, runtime);
    events->join(app);
    services.emit("print-job-update", R"({"id":"a"})");
  }
  services.emit("printer-alert", R"({"late":true})");

  EXPECT_EQ(heard(*shell), std::vector<std::string>{R"(print-job-update {"id":"a"})"});
  EXPECT_EQ(services.blocking, &runtime->blocking());
  runtime->stop();
}

}  // namespace
}  // namespace tivra::till
