/*
 * Drives the shell commands the way a page would: a JSON argument text and a window label go
 * through dispatch_command and come back as an Answer. The fixture wires a real MainLoopShell to
 * recording pages and windows, and replaces the URL launcher with a recorder whose result a test
 * can set. Tests then compare the answer's text with what the doubles noted, so they check both
 * the reply and its effect. Two callers are used, the main window and the customer display,
 * because the commands allowed differ between them.
 */
#include <gtest/gtest.h>

#include "core/json_write.h"
#include "kernel/dispatcher.h"
#include "shell/pages.h"
#include "shell/shell_commands.h"
#include "shell/tests/shell_test_support.h"

namespace tivra::till::shell {
namespace {

using testing::pump_until;
using testing::RecordingPage;
using testing::RecordingWindow;

// The shell's commands over a real MainLoopShell, called as a page calls
// them: from a page of a window, through the dispatcher.
class ShellCommands : public ::testing::Test {
 protected:
  ShellCommands()
      : shell(std::make_shared<MainLoopShell>()), runtime(std::make_shared<Runtime>(1, 1)), app(shell, runtime) {
    // No program is started: the launcher notes the URL and answers launch_result, which a test
    // may turn into an error.
    register_shell_commands(table, [this](const std::string& url) -> Result<void> {
      opened.push_back(url);
      return launch_result;
    });
    shell->add_window(main_window);
    shell->add_window(board_window);
    main_page_id = shell->pages().add(main_page);
    board_page_id = shell->pages().add(board_page);
  }

  Answer call(PageId page, std::string window, std::string command, std::string args = "{}") {
    auto parsed = json::parse(args);
    // EXPECT and not ASSERT, since gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(parsed.ok());
    // Holds a failure until the callback replaces it, so a command that does not answer cannot
    // pass for a success.
    Answer answer = Answer::failure("test.noAnswer", "no answer");
    bool answered = false;
    // Names the calling page while the command runs; the window label travels separately, inside
    // Invoke. Event commands need the page, window commands the label.
    CallingPage scope(page);
    dispatch_command(app, table, Invoke{std::move(command), *parsed, std::move(window)}, [&](Answer a) {
      answer = std::move(a);
      answered = true;
    });
    // The callback refers to locals of this function, so an answer that came after the return
    // would write to dead variables.
    EXPECT_TRUE(answered);  // every shell command answers on the main thread, at once
    return answer;
  }
  Answer from_main(std::string command, std::string args = "{}") {
    return call(main_page_id, "main", std::move(command), std::move(args));
  }

  // shell and runtime stand before app because members are built in the order of declaration and
  // app is built from both.
  std::shared_ptr<MainLoopShell> shell;
  std::shared_ptr<Runtime> runtime;
  App app;
  CommandTable table;
  std::vector<std::string> opened;
  Result<void> launch_result;
  std::shared_ptr<RecordingWindow> main_window = std::make_shared<RecordingWindow>("main");
  std::shared_ptr<RecordingWindow> board_window = std::make_shared<RecordingWindow>("customer-display");
  std::shared_ptr<RecordingPage> main_page = std::make_shared<RecordingPage>("main");
  std::shared_ptr<RecordingPage> board_page = std::make_shared<RecordingPage>("customer-display");
  PageId main_page_id = 0;
  PageId board_page_id = 0;
};

TEST_F(ShellCommands, ListenSubscribesTheCallingPageUntilUnlisten) {
  Answer listened = from_main("plugin:event|listen", R"({"event":"tivra://display-size","handler":3})");
  ASSERT_TRUE(listened.ok) << listened.text;
  // The event reaches the page through the main loop, hence the pump before looking at what was
  // heard.
  ASSERT_TRUE(app.emit("tivra://display-size", "110").ok());
  ASSERT_TRUE(pump_until([&] { return !main_page->heard.empty(); }));
  EXPECT_EQ(main_page->heard, std::vector<std::string>{"tivra://display-size 110"});
  EXPECT_TRUE(board_page->heard.empty());

  // The answer to listen is the subscription id as JSON text, so it is spliced in unquoted: an
  // answer of 5 gives "eventId":5.
  Answer unlistened =
      from_main("plugin:event|unlisten", R"({"event":"tivra://display-size","eventId":)" + listened.text + "}");
  ASSERT_TRUE(unlistened.ok) << unlistened.text;
  EXPECT_EQ(unlistened.text, "null");
  EXPECT_FALSE(shell->pages().subscribed(main_page_id, "tivra://display-size"));
}

TEST_F(ShellCommands, EventCommandsRefuseBadCallsWithTheirTexts) {
  const struct {
    std::string command;
    std::string args;
    std::string text;
  } cases[] = {
      {"plugin:event|listen", "{}",
       "invalid args `event` for command `plugin:event|listen`: command plugin:event|listen missing required key "
       "event"},
      {"plugin:event|listen", R"({"event":7})",
       "invalid args `event` for command `plugin:event|listen`: invalid type: integer `7`, expected a string"},
      {"plugin:event|listen", R"({"event":"a b"})",
       "invalid args `event` for command `plugin:event|listen`: an event name holds only letters, digits and the "
       "characters - / : _"},
      {"plugin:event|unlisten", R"({"event":"a"})",
       "invalid args `eventId` for command `plugin:event|unlisten`: command plugin:event|unlisten missing required "
       "key eventId"},
  };
  for (const auto& c : cases) {
    Answer answer = from_main(c.command, c.args);
    EXPECT_FALSE(answer.ok) << c.command << c.args;
    EXPECT_EQ(answer.text, c.text);
  }
  // The customer display may not listen at all.
  Answer refused = call(board_page_id, "customer-display", "plugin:event|listen", R"({"event":"a"})");
  // The arguments are valid here, so the refusal can come only from the window's label.
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.text, "plugin:event|listen not allowed on window customer-display");
}

// The refused addresses each probe one rule: http fails though its host is allowed, and
// tivra.app.evil.example fails though its text begins with an allowed address, so a bare prefix
// match would not do. A space or a line break refuses an address that would otherwise match.
TEST_F(ShellCommands, OpenUrlOpensOnlyAddressesOfTheAllowList) {
  const struct {
    std::string url;
    bool allowed;
  } cases[] = {
      {"https://wa.me/96170123456", true}, {"mailto:help@tivra.app", true}, {"https://tivra.app/pricing", true},
      {"http://tivra.app/", false},        {"tel:+96170123456", false},     {"https://tivra.app.evil.example/", false},
      {"https://example.com/", false},     {"https://tivra.app/ x", false}, {"https://tivra.app/\nx", false},
  };
  for (const auto& c : cases) {
    // Emptied each round so that the count below belongs to this URL alone.
    opened.clear();
    // string_literal escapes the line break of the last case; put in raw, it would make the JSON
    // invalid and the command would not see the URL.
    Answer answer = from_main("plugin:opener|open_url", "{\"url\":" + json::string_literal(c.url) + "}");
    EXPECT_EQ(answer.ok, c.allowed) << c.url << ": " << answer.text;
    EXPECT_EQ(opened.size(), c.allowed ? 1u : 0u) << c.url;
    if (!c.allowed) {
      EXPECT_EQ(answer.text, "Not allowed to open url " + c.url);
    }
  }
  // An allowed address can still fail to open; the launcher's own text then becomes the answer.
  launch_result = error("no program handles it");
  Answer failed = from_main("plugin:opener|open_url", R"({"url":"mailto:a@b.c"})");
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.text, "no program handles it");
}

TEST_F(ShellCommands, WindowCommandsActOnTheCallingPagesWindow) {
  for (std::string op :
       {"minimize", "toggle_maximize", "internal_toggle_maximize", "set_focus", "start_dragging", "close", "destroy"})
    EXPECT_EQ(from_main("plugin:window|" + op).text, "null") << op;
  // Both toggle commands end in the same window method, hence toggle_maximize twice. The two calls
  // cancel out, false to true to false, which is why is_maximized answers false next.
  EXPECT_EQ(main_window->calls, (std::vector<std::string>{"minimize", "toggle_maximize", "toggle_maximize", "set_focus",
                                                          "start_dragging", "close", "destroy"}));

  EXPECT_EQ(from_main("plugin:window|is_maximized").text, "false");
  EXPECT_EQ(from_main("plugin:window|set_fullscreen", R"({"value":true})").text, "null");
  EXPECT_EQ(from_main("plugin:window|is_fullscreen").text, "true");
  Answer missing = from_main("plugin:window|set_fullscreen");
  EXPECT_NE(missing.text.find("missing required key value"), std::string::npos) << missing.text;
  EXPECT_EQ(from_main("plugin:window|get_all_windows").text, R"(["customer-display","main"])");

  // The customer display closes itself, and only itself.
  EXPECT_EQ(call(board_page_id, "customer-display", "plugin:window|close").text, "null");
  // No label was given, so the window of the caller is the target.
  EXPECT_EQ(board_window->calls, std::vector<std::string>{"close"});
  EXPECT_EQ(call(board_page_id, "customer-display", "plugin:window|minimize").text,
            "plugin:window|minimize not allowed on window customer-display");

  // A label names the window to act on: the main window may bring the board
  // forward, the board may not act on the main window.
  EXPECT_EQ(from_main("plugin:window|set_focus", R"({"label":"customer-display"})").text, "null");
  EXPECT_EQ(board_window->calls, (std::vector<std::string>{"close", "set_focus"}));
  // close is a command the board may call, so this refusal comes from the target window, unlike
  // minimize above, which is refused as a command.
  EXPECT_EQ(call(board_page_id, "customer-display", "plugin:window|close", R"({"label":"main"})").text,
            "window customer-display may act only on itself, not on window main");
  EXPECT_EQ(call(board_page_id, "customer-display", "plugin:window|close", R"({"label":"customer-display"})").text,
            "null");
  EXPECT_EQ(from_main("plugin:window|set_focus", R"({"label":"nowhere"})").text, "window nowhere not found");

  // Makes each recorded operation of the double fail with this text, which must reach the page
  // unchanged.
  main_window->failure = "window main is closed";
  EXPECT_EQ(from_main("plugin:window|minimize").text, "window main is closed");
  // The fixture still owns the window object, but the shell no longer finds it by label, so the
  // answer changes from the window's own failure to "not found".
  shell->remove_window("main");
  EXPECT_EQ(from_main("plugin:window|minimize").text, "window main not found");
}

TEST_F(ShellCommands, CreateWebviewWindowOpensTheBoardOnceAndPrintsTheCallingView) {
  // The fixture starts with a board open; without this the first call would only bring that one
  // forward.
  shell->remove_window("customer-display");
  std::vector<std::string> asked;
  shell->set_window_opener([&](const std::string& label, const std::string& path) -> Result<void> {
    asked.push_back(label + " " + path);
    // The opener has to add the window itself: the second call finds the open board by its label.
    shell->add_window(std::make_shared<RecordingWindow>(label));
    return {};
  });
  // The label "x" has no effect: the command opens customer-display at /display whatever the page
  // asks for.
  EXPECT_EQ(from_main("plugin:webview|create_webview_window", R"({"options":{"label":"x"}})").text, "null");
  EXPECT_EQ(asked, std::vector<std::string>{"customer-display /display"});
  // Asked again: the open board comes forward, no second one.
  EXPECT_EQ(from_main("plugin:webview|create_webview_window").text, "null");
  EXPECT_EQ(asked.size(), 1u);
  // This is the window the opener made, not the fixture's board_window. It shows no call from its
  // opening, only the two from the second request.
  auto board = std::dynamic_pointer_cast<RecordingWindow>(shell->shell_window("customer-display"));
  EXPECT_EQ(board->calls, (std::vector<std::string>{"show", "set_focus"}));

  EXPECT_EQ(from_main("plugin:webview|print").text, "null");
  EXPECT_EQ(main_window->calls, std::vector<std::string>{"print"});
}

}  // namespace
}  // namespace tivra::till::shell
