// The pieces of the browser bridge that need no server: tokens and the
// request checks, the page messages, the injected script tag and the info file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "core/json_read.h"
#include "platform/atomic_file.h"
#include "shell/bridge/bridge.h"
#include "shell/bridge/bridge_access.h"
#include "shell/bridge/bridge_info.h"
#include "shell/bridge/bridge_ipc.h"
#include "shell/bridge/bridge_page.h"

namespace tivra::till::shell {
namespace {

// Draws two sets for the same two labels, so tokens can be compared between sets as well as within
// one.
TEST(BridgeTokens, AreFreshHexPerLabelAndNameTheirLabel) {
  auto one = BridgeTokens::generate({"main", "customer-display"});
  auto two = BridgeTokens::generate({"main", "customer-display"});
  ASSERT_TRUE(one && two);
  std::set<std::string> seen;
  for (const auto* tokens : {&*one, &*two})
    for (const auto& entry : tokens->all()) {
      EXPECT_EQ(entry.token.size(), 64u);
      EXPECT_EQ(entry.token.find_first_not_of("0123456789abcdef"), std::string::npos);
      seen.insert(entry.token);
      EXPECT_EQ(tokens->label_of(entry.token), entry.label);
    }
  // Two sets of two labels make four tokens; the set drops repeats, so a repeated token would
  // leave fewer.
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(one->label_of(""), std::nullopt);
  // A token is matched whole: its first 63 of 64 characters name no label, and neither does a
  // token from another set.
  EXPECT_EQ(one->label_of(one->token_of("main")->substr(0, 63)), std::nullopt);
  EXPECT_EQ(one->label_of(*two->token_of("main")), std::nullopt);
}

// A host passes only as one of two loopback names with exactly the bridge's port; an origin must
// add the http scheme to the very host the request named.
TEST(BridgeAccess, HostAndOriginMustNameTheBridgeItself) {
  EXPECT_TRUE(host_is_bridge("127.0.0.1:4100", 4100));
  EXPECT_TRUE(host_is_bridge("localhost:4100", 4100));
  // Near misses: 41000 begins with 4100, and one longer host begins with the full right one, so a
  // comparison of prefixes would let both in. The name in capitals and the IPv6 loopback are
  // refused too.
  for (const char* host : {"", "127.0.0.1", "127.0.0.1:41000", "evil.example:4100", "127.0.0.1:4100.evil.example",
                           "[::1]:4100", "LOCALHOST:4100"})
    EXPECT_FALSE(host_is_bridge(host, 4100)) << host;

  EXPECT_TRUE(origin_is_bridge("http://127.0.0.1:4100", "127.0.0.1:4100", 4100));
  EXPECT_TRUE(origin_is_bridge("http://localhost:4100", "localhost:4100", 4100));
  // The origin must be the one of the page's own host, not merely a loopback one.
  EXPECT_FALSE(origin_is_bridge("http://localhost:4100", "127.0.0.1:4100", 4100));
  for (const char* origin : {"null", "", "https://127.0.0.1:4100", "http://127.0.0.1:4100/", "http://evil.example"})
    EXPECT_FALSE(origin_is_bridge(origin, "127.0.0.1:4100", 4100)) << origin;
}

TEST(BridgeAccess, CookieAndQueryValuesAreFoundByExactName) {
  EXPECT_EQ(cookie_value("a=1; tivra_bridge=abc; b=2", "tivra_bridge"), "abc");
  // The longer name comes first here, so a search that stops at the first text beginning with the
  // name would not answer y.
  EXPECT_EQ(cookie_value("tivra_bridge2=x;tivra_bridge=y", "tivra_bridge"), "y");
  EXPECT_EQ(cookie_value("xtivra_bridge=x", "tivra_bridge"), std::nullopt);
  EXPECT_EQ(cookie_value("", "tivra_bridge"), std::nullopt);
  EXPECT_EQ(query_value("x=1&token=abc&y", "token"), "abc");
  // A bare name without an equals sign is no pair, so it reads as absent and not as empty.
  EXPECT_EQ(query_value("token", "token"), std::nullopt);
  EXPECT_EQ(query_value("mytoken=abc", "token"), std::nullopt);
}

TEST(BridgeMessages, PageCallsAreReadOrRefusedWithTheirId) {
  // `id` is the id a call carries or the one its refusal must give back; `error_part` is looked at
  // only for refusals.
  struct Case {
    std::string text;
    bool ok;
    std::optional<std::uint64_t> id;
    std::string error_part;
  };
  // A refusal gives the id back once it could be read, so a missing or numeric `cmd` still answers
  // 9, while -1 and 1.5 are no unsigned integers and give none. The 200 nested brackets are
  // well-formed but too deep, and are refused in the same words as broken text.
  const std::vector<Case> cases = {
      {R"({"id":7,"cmd":"display_size_step","args":{"step":"larger"}})", true, 7, ""},
      {R"({"id":8,"cmd":"display_size_get"})", true, 8, ""},
      {"not json", false, std::nullopt, "not JSON"},
      {"[1,2]", false, std::nullopt, "not a JSON object"},
      {R"({"cmd":"x"})", false, std::nullopt, "`id`"},
      {R"({"id":-1,"cmd":"x"})", false, std::nullopt, "`id`"},
      {R"({"id":1.5,"cmd":"x"})", false, std::nullopt, "`id`"},
      {R"({"id":9})", false, 9, "`cmd`"},
      {R"({"id":9,"cmd":42})", false, 9, "`cmd`"},
      {std::string(200, '[') + std::string(200, ']'), false, std::nullopt, "not JSON"},
  };
  for (const auto& c : cases) {
    auto read = read_page_call(c.text);
    if (c.ok) {
      ASSERT_TRUE(read.ok()) << c.text;
      EXPECT_EQ(read->id, *c.id);
    } else {
      ASSERT_FALSE(read.ok()) << c.text;
      EXPECT_EQ(read.error().id, c.id) << c.text;
      EXPECT_NE(read.error().message().find(c.error_part), std::string::npos) << read.error().message();
    }
  }
  auto with_args = read_page_call(R"({"id":1,"cmd":"c","args":{"percent":110}})").value();
  EXPECT_EQ(with_args.command, "c");
  EXPECT_EQ(with_args.args.dump(), R"({"percent":110})");
  // Arguments that are no object read as none, so each command names what it lacks.
  EXPECT_EQ(read_page_call(R"({"id":1,"cmd":"c","args":[1]})").value().args.dump(), "{}");
}

// A value and a payload go in as JSON text and stand unquoted in the message, while an error is
// plain text and gets escaped. A missing id and an empty payload both become null.
TEST(BridgeMessages, AnswersEventsAndControlsAreCompactJson) {
  EXPECT_EQ(answer_message(3, Answer::value("110")), R"({"id":3,"ok":true,"value":110})");
  EXPECT_EQ(answer_message(4, Answer::failure("test.refused", "say \"no\"")),
            R"({"id":4,"ok":false,"error":"say \"no\"","code":"test.refused"})");
  EXPECT_EQ(answer_message(std::nullopt, Answer::failure("printer.stoppedPartway", "x")),
            R"({"id":null,"ok":false,"error":"x","code":"printer.stoppedPartway"})");
  EXPECT_EQ(event_message("tivra://display-size", "110"), R"({"event":"tivra://display-size","payload":110})");
  EXPECT_EQ(event_message("tivra://open-about", ""), R"({"event":"tivra://open-about","payload":null})");
  EXPECT_EQ(zoom_message(1.1), R"({"control":"zoom","factor":1.1})");
  EXPECT_EQ(reload_message(), R"({"control":"reload"})");
}

// The place depends on what the page holds: before the first script tag in whatever case, else
// before the closing head tag, else at the very start. In the last check the quote and angle
// brackets fall out of the label, leaving xscript.
TEST(BridgePage, TheScriptTagGoesBeforeThePagesFirstScript) {
  const std::string tag = R"(<script src="/__tivra/bridge.js" data-label="main"></script>)";
  EXPECT_EQ(inject_bridge_script("<head><link rel=x><SCRIPT type=module src=/a.js></SCRIPT></head>", "main"),
            "<head><link rel=x>" + tag + "<SCRIPT type=module src=/a.js></SCRIPT></head>");
  EXPECT_EQ(inject_bridge_script("<html><head><title>t</title></head></html>", "main"),
            "<html><head><title>t</title>" + tag + "</head></html>");
  EXPECT_EQ(inject_bridge_script("plain", "main"), tag + "plain");
  // A label is never more than the till's own words.
  EXPECT_NE(inject_bridge_script("<head></head>", "x\"><script>").find(R"(data-label="xscript")"), std::string::npos);
}

TEST(BridgePage, TheBridgeScriptWrapsTheShellGlobalWithThePlatformAndServer) {
  const std::string script =
      bridge_script("(function (transport, info) {})", "linux", "http://127.0.0.1:8787", "127.0.0.1:9100");
  EXPECT_EQ(script.front(), '(');
  EXPECT_NE(script.find("/__tivra/ipc"), std::string::npos);
  // The tail is matched up to its closing bracket and semicolon, which fixes the order of
  // platform, server and printer as well as their quoting.
  EXPECT_NE(script.find("(function (transport, info) {}),\n\"linux\", \"http://127.0.0.1:8787\", \"127.0.0.1:9100\");"),
            std::string::npos)
      << script.substr(script.size() - 120);
  // The transport hands the server on to the shell's object.
  EXPECT_NE(script.find("serverUrl: String(serverUrl), demoPrinter"), std::string::npos);
  // No demo printer is a null, never an empty name.
  EXPECT_NE(bridge_script("(f)", "linux", "http://127.0.0.1:8787", "").find("\"http://127.0.0.1:8787\", null);"),
            std::string::npos);
}

TEST(BridgeInfo, IsWrittenOwnerOnlyWithAddressAndTokens) {
  const auto dir = std::filesystem::temp_directory_path() / ("tivra-bridge-info-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "bridge.json";
  // A sibling an earlier start left behind with a wider mode.
  std::ofstream(dir / "bridge.json.partial") << "left over";
  ::chmod((dir / "bridge.json.partial").c_str(), 0644);

  const BridgeTokens tokens({{"main", "aa"}, {"customer-display", "bb"}});
  // Opening an existing file for writing keeps its mode, so text written into the leftover sibling
  // would stay at 0644; the 0600 expected below shows that the old mode did not carry over.
  ASSERT_TRUE(write_bridge_info(file, 4100, tokens));
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  auto text = platform::read_file(file);
  ASSERT_TRUE(text);
  // The text is compared whole, so the order of the fields counts, and the ready-made url carries
  // the token of main.
  EXPECT_EQ(*text, R"({"origin":"http://127.0.0.1:4100","port":4100,"url":"http://127.0.0.1:4100/?token=aa",)"
                   R"("tokens":{"main":"aa","customer-display":"bb"}})");
  EXPECT_FALSE(std::filesystem::exists(dir / "bridge.json.partial"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tivra::till::shell
