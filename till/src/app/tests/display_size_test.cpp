#include "app/display_size.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "app/menu_events.h"
#include "kernel/tests/fake_shell.h"
#include "platform/atomic_file.h"

namespace tivra::till {
namespace {

struct DisplaySizeTest : ::testing::Test {
  void SetUp() override {
    // The process id keeps two test processes apart. Tests of one process share the name, so the
    // folder is removed both before and after each.
    root = std::filesystem::temp_directory_path() / ("tivra-display-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    ::setenv("APPDATA", root.c_str(), 1);
    // The commands are given no path, so the tests look for their file here, under the APPDATA set
    // above. The folder is not made at this point.
    data = root / "com.grendlaft.tivra";
    register_display_size_commands(table, display);
    main = t.shell->add_window("main");
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  // A file that cannot be read gives empty text, so a missing file shows up as a failed
  // comparison.
  std::string saved() {
    return platform::read_file(data / "display-size.json").ok() ? *platform::read_file(data / "display-size.json") : "";
  }
  std::vector<std::string> size_events() {
    std::vector<std::string> out;
    for (auto& e : t.shell->events())
      if (e.name == "tivra://display-size") out.push_back(e.payload);
    return out;
  }

  std::filesystem::path root, data;
  testing::TestApp t;
  // Built from t.app, so it must stay declared after t: members are initialized in the order of
  // declaration.
  SharedDisplaySize display = std::make_shared<DisplaySizeState>(t.app.blocking());
  CommandTable table;
  std::shared_ptr<testing::FakeWindow> main;
};

TEST_F(DisplaySizeTest, StepsSetAndAnnounce) {
  struct Case {
    const char* command;
    const char* args;
    const char* answer;
  };
  // The rows run in order on one state, each starting from the size the row before it left: 100
  // steps to 110, then 125, and stays at 125. Setting 120, which is not a table size, answers 100
  // and not the nearest size. The step may be a plain string or an object with one key.
  const Case cases[] = {
      {"display_size_step", R"({"step":"larger"})", "110"},
      {"display_size_step", R"({"step":{"larger":null}})", "125"},
      {"display_size_step", R"({"step":"larger"})", "125"},
      {"display_size_set", R"({"percent":120})", "100"},
      {"display_size_set", R"({"percent":80})", "80"},
      {"display_size_step", R"({"step":"smaller"})", "80"},
      {"display_size_step", R"({"step":"reset"})", "100"},
      {"display_size_set", R"({"percent":110})", "110"},
      {"display_size_get", "{}", "110"},
  };
  for (const auto& c : cases) {
    const Answer a = t.call(table, c.command, c.args);
    EXPECT_TRUE(a.ok) << a.text;
    EXPECT_EQ(a.text, c.answer) << c.command << " " << c.args;
  }
  EXPECT_DOUBLE_EQ(main->zoom, 1.1);
  EXPECT_EQ(saved(), R"({"percent":110})");
  EXPECT_FALSE(std::filesystem::exists(data / "display-size.json.partial"));
  // Eight payloads for nine rows, as display_size_get announces nothing.
  const std::vector<std::string> expected = {"110", "125", "125", "100", "80", "80", "100", "110"};
  EXPECT_EQ(size_events(), expected);  // also at the ends of the table
}

TEST_F(DisplaySizeTest, BadArgumentsAnswerTheirTexts) {
  struct Case {
    const char* command;
    const char* args;
    const char* text;
  };
  // 110.0 is refused although its value is a table size: the number must be written as an integer.
  const Case cases[] = {
      {"display_size_set", "{}",
       "invalid args `percent` for command `display_size_set`: command display_size_set missing required key percent"},
      {"display_size_set", R"({"percent":110.0})",
       "invalid args `percent` for command `display_size_set`: invalid type: floating point `110.0`, expected u32"},
      {"display_size_step", R"({"step":"huge"})",
       "invalid args `step` for command `display_size_step`: unknown variant `huge`, expected one of `smaller`, "
       "`larger`, `reset`"},
      {"display_size_step", R"({"step":{"larger":null,"smaller":null}})",
       "invalid args `step` for command `display_size_step`: invalid value: map, expected map with a single key"},
  };
  for (const auto& c : cases) {
    const Answer a = t.call(table, c.command, c.args);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.text, c.text);
  }
  EXPECT_TRUE(size_events().empty());
}

TEST_F(DisplaySizeTest, NoWindowOrRefusedZoomChangesNothing) {
  main->zoom_error = "zoom refused";
  EXPECT_EQ(t.call(table, "display_size_step", R"({"step":"larger"})").text, "zoom refused");
  // The fixture still holds the window through `main`; the shell alone forgets it, so the command
  // finds none to zoom.
  t.shell->remove_window("main");
  EXPECT_EQ(t.call(table, "display_size_step", R"({"step":"larger"})").text, "the till window is not open");
  // Still the starting size: neither failed step may move the state to 110.
  EXPECT_EQ(t.call(table, "display_size_get", "{}").text, "100");
  EXPECT_FALSE(std::filesystem::exists(data / "display-size.json"));
  EXPECT_TRUE(size_events().empty());
}

TEST_F(DisplaySizeTest, SaveFailureStillAppliesAndAnswers) {
  std::filesystem::create_directories(root);
  // A plain file in the folder's place makes the save fail. Its parent has to exist first, hence
  // the line above.
  platform::write_file_atomic(data, "a file where the folder should be").ok();
  EXPECT_EQ(t.call(table, "display_size_step", R"({"step":"larger"})").text, "110");
  EXPECT_DOUBLE_EQ(main->zoom, 1.1);
}

TEST_F(DisplaySizeTest, RestoreReadsOnlyTableSizes) {
  struct Case {
    const char* file;
    double zoom;
    std::uint32_t current;
  };
  const Case cases[] = {
      {R"({"percent":125})", 1.25, 125},
      {R"({"percent":"125"})", 1.0, 100},
      {R"({"percent":120})", 1.0, 100},
      {"not json", 1.0, 100},
      {"", 1.0, 100},
  };
  // The sibling's 80 is itself a table size, so reading it by mistake would show as a zoom of 0.8.
  for (const auto& c : cases) {
    std::filesystem::create_directories(data);
    ASSERT_TRUE(platform::write_file_atomic(data / "display-size.json", c.file).ok());
    // A sibling left by an interrupted write is ignored.
    ASSERT_TRUE(
        platform::write_file_atomic(data / "display-size.json.partial", R"({"percent":80})", {.sibling_suffix = ".x"})
            .ok());
    restore_display_size(t.app, *display);
    EXPECT_DOUBLE_EQ(main->zoom, c.zoom) << c.file;
    EXPECT_EQ(display->current(), c.current) << c.file;
    // Put back by hand, so the 125 restored by the first row cannot show in the rows after it.
    display->set_current(100);
    main->zoom = 1.0;
  }
  EXPECT_TRUE(size_events().empty());  // the restore announces nothing
  auto damaged = read_saved_size(data);
  std::filesystem::create_directories(data);
  ASSERT_TRUE(platform::write_file_atomic(data / "display-size.json", std::string(100, 'x')).ok());
  // The error carries the start of the damaged text: 80 of its 100 bytes.
  EXPECT_EQ(read_saved_size(data).error().message(), std::string(80, 'x'));
}

TEST_F(DisplaySizeTest, MenuItemsStepAndAnnounce) {
  // At 125 a step up changes nothing, yet it must still be announced.
  display->set_current(125);
  handle_menu_event(t.app, "view-zoom-in", display);
  // The event may arrive after the handler returns, so the shell is pumped for up to 200 rounds of
  // 5 ms, about a second.
  for (int i = 0; i < 200 && size_events().empty(); ++i) t.shell->pump(std::chrono::milliseconds(5));
  EXPECT_EQ(size_events(), std::vector<std::string>{"125"});
  // Read without further waiting, so the file has to be written before the event goes out.
  EXPECT_EQ(saved(), R"({"percent":125})");
  handle_menu_event(t.app, "open-about", display);
  handle_menu_event(t.app, "view-reload", display);
  handle_menu_event(t.app, "unknown-item", display);
  on_second_instance(t.app);
  EXPECT_EQ(t.shell->events().back().name, "tivra://open-about");
  EXPECT_EQ(t.shell->events().back().payload, "null");
  // The reload gives the first of these calls and the second instance the other three. The unknown
  // item between them must add none.
  const std::vector<std::string> calls(main->calls.end() - 4, main->calls.end());
  EXPECT_EQ(calls, (std::vector<std::string>{"eval:window.location.reload()", "unminimize", "show", "set_focus"}));
}

}  // namespace
}  // namespace tivra::till
