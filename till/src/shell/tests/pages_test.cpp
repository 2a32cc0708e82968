/*
 * Checks how PageRegistry books subscriptions by page id and event, and how MainLoopShell carries
 * work and events onto the GLib main loop. RecordingPage stands in for a web page and keeps what
 * it was told as "event payload". The registry tests call deliver directly and read its count of
 * pages told. The shell tests must pump the main context before they see a result, since posted
 * work and emitted events wait for it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "shell/pages.h"
#include "shell/tests/shell_test_support.h"

namespace tivra::till::shell {
namespace {

using testing::pump_ready;
using testing::pump_until;
using testing::RecordingPage;

TEST(PageRegistry, DeliversOnlyToPagesSubscribedToTheEvent) {
  PageRegistry pages;
  auto main = std::make_shared<RecordingPage>("main");
  // The same label as the first page on purpose: subscriptions belong to the PageId, so this page
  // must not hear what the first one subscribed to.
  auto other_main = std::make_shared<RecordingPage>("main");
  auto board = std::make_shared<RecordingPage>("customer-display");
  PageId a = pages.add(main);
  PageId b = pages.add(other_main);
  PageId c = pages.add(board);
  ASSERT_TRUE(pages.listen(a, "tivra://display-size").ok());
  auto twice = pages.listen(a, "tivra://display-size");  // a second handler of the same page
  ASSERT_TRUE(pages.listen(b, "print-job-update").ok());
  (void)c;

  EXPECT_EQ(pages.deliver("tivra://display-size", "110"), 1u);
  EXPECT_EQ(pages.deliver("printer-alert", "{}"), 0u);
  // One delivery per page, however many handlers it has: the page's own
  // script fans it out.
  EXPECT_EQ(main->heard, std::vector<std::string>{"tivra://display-size 110"});
  EXPECT_TRUE(other_main->heard.empty());
  EXPECT_TRUE(board->heard.empty());

  // The page stays subscribed until its last subscription ends.
  pages.unlisten(a, "tivra://display-size", *twice);
  EXPECT_TRUE(pages.subscribed(a, "tivra://display-size"));
  EXPECT_NE(*twice, 0u);
}

// Covers the three ways a subscription ends, from narrow to wide: one id, all of a page's ids, and
// the page itself.
TEST(PageRegistry, UnlistenReloadAndLeavingEndSubscriptions) {
  PageRegistry pages;
  auto page = std::make_shared<RecordingPage>("main");
  PageId id = pages.add(page);
  auto first = pages.listen(id, "a");
  auto second = pages.listen(id, "b");
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_NE(*first, *second);

  pages.unlisten(id, "a", *first);
  pages.unlisten(id, "a", 999);    // unknown: no error
  pages.unlisten(id + 7, "b", 1);  // unknown page: no error
  EXPECT_FALSE(pages.subscribed(id, "a"));
  EXPECT_TRUE(pages.subscribed(id, "b"));

  // The page stays registered and only its subscriptions go, unlike remove below, after which find
  // answers null and listen fails.
  pages.forget_subscriptions(id);  // a new document
  EXPECT_FALSE(pages.subscribed(id, "b"));
  EXPECT_EQ(pages.deliver("b", "1"), 0u);

  pages.remove(id);
  EXPECT_EQ(pages.find(id), nullptr);
  auto gone = pages.listen(id, "a");
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().message(), "the page that asked to listen is gone");
}

// The callback removes the page and adds a subscribed one while deliver is still running. That
// works only if deliver does not hold the registry's lock while it calls a page. The count of 1
// also shows that the page added meanwhile is not told of the event under way.
TEST(PageRegistry, APageMayLeaveWhileItIsTold) {
  PageRegistry pages;
  auto page = std::make_shared<RecordingPage>("main");
  PageId id = pages.add(page);
  ASSERT_TRUE(pages.listen(id, "e").ok());
  page->on_deliver = [&] {
    pages.remove(id);  // takes the registry's lock again
    (void)pages.listen(pages.add(std::make_shared<RecordingPage>("main")), "e");
  };
  EXPECT_EQ(pages.deliver("e", "null"), 1u);
  EXPECT_EQ(page->heard.size(), 1u);
}

TEST(MainLoopShell, PostsToTheMainLoopAndEmitsToSubscribedPages) {
  auto shell = std::make_shared<MainLoopShell>();
  EXPECT_TRUE(shell->on_main_thread());

  // Posted work waits for the loop, even when posted on the main thread.
  bool ran = false;
  shell->post_main([&] { ran = true; });
  EXPECT_FALSE(ran);
  pump_ready();
  EXPECT_TRUE(ran);

  // Atomic because the worker thread writes off_main.
  std::atomic<bool> ran_on_main{false};
  std::atomic<bool> off_main{false};
  std::thread worker([&] {
    off_main = !shell->on_main_thread();
    shell->post_main([&] { ran_on_main = shell->on_main_thread(); });
  });
  // Joined before the loop is pumped: if post_main waited for its task to run, this join would
  // hang. The emitter below relies on the same of emit.
  worker.join();
  EXPECT_TRUE(off_main);
  EXPECT_TRUE(pump_until([&] { return ran_on_main.load(); }));

  auto page = std::make_shared<RecordingPage>("main");
  PageId id = shell->pages().add(page);
  ASSERT_TRUE(shell->pages().listen(id, "tivra://open-about").ok());
  std::thread emitter([&] { EXPECT_TRUE(shell->emit("tivra://open-about", "null").ok()); });
  emitter.join();
  EXPECT_TRUE(pump_until([&] { return !page->heard.empty(); }));
  EXPECT_EQ(page->heard, std::vector<std::string>{"tivra://open-about null"});

  // A failing task does not take the loop down.
  shell->post_main([] { throw std::runtime_error("boom"); });
  bool after = false;
  // Queued behind the throwing task, so it runs only if the exception was caught before it could
  // leave the loop.
  shell->post_main([&] { after = true; });
  pump_ready();
  EXPECT_TRUE(after);
}

TEST(MainLoopShell, KnowsItsWindowsByLabel) {
  auto shell = std::make_shared<MainLoopShell>();
  shell->add_window(std::make_shared<testing::RecordingWindow>("main"));
  shell->add_window(std::make_shared<testing::RecordingWindow>("customer-display"));
  EXPECT_NE(shell->window("main"), nullptr);
  EXPECT_EQ(shell->window("other"), nullptr);
  // Sorted by label, not by the order of adding: "main" was added first.
  EXPECT_EQ(shell->window_labels(), (std::vector<std::string>{"customer-display", "main"}));
  shell->remove_window("customer-display");
  EXPECT_EQ(shell->window_labels(), std::vector<std::string>{"main"});
  // No window opener was set on this shell, so opening is an error and not a silent success.
  auto opened = shell->open_window("customer-display", "/display");
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error().message(), "this shell cannot open further windows");
}

}  // namespace
}  // namespace tivra::till::shell
