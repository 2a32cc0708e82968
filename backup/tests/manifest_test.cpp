/*
 * Pins the manifest's JSON text and the rules for reading it back. One sample manifest is compared
 * with its full expected text and decoded again, and the decoder tables then change one fragment
 * of that text at a time. Reading is lenient about unknown keys and newer schemas, but strict
 * about required fields, number forms, duplicate keys and anything before or after the object.
 */
#include "backup/src/manifest.h"

#include <gtest/gtest.h>

#include "backup/tests/test_dirs.h"

namespace tivra::backup {
namespace {

constexpr std::int64_t dec14 = 1797206400;  // 2026-12-14T00:00:00Z

Manifest sample() {
  Manifest m;
  m.version = "0.4.9";
  // The fraction needs more than six digits, so it is printed with nine: .123456700.
  m.createdAt = {dec14, 123'456'700};
  m.reason = BackupReason::AppUpdate;
  m.installDir = "C:\\Program Files\\Tivra";
  m.db = DbInfo{DbMode::ClosedCopy, {"data/tivra-offline.db"}};
  // The installer's digest is the same as that of its entry in the file list below, as both
  // describe one file.
  m.installer = InstallerInfo{InstallerSource::Cache, "installer/Tivra_0.4.9_x64-setup.exe", std::string(64, 'a'),
                              "https://r/pos/0.4.9/Tivra_0.4.9_x64-setup.exe"};
  m.durationMs = 812;
  m.files = {{"data/tivra-offline.db", 4096, std::string(64, 'b')},
             {"installer/Tivra_0.4.9_x64-setup.exe", 7, std::string(64, 'a')}};
  return m;
}

TEST(ManifestText, IsWrittenExactlyAndReadsBackEqual) {
  // The key order, the two-space indent and the missing final newline are all part of the
  // comparison. Double backslashes are JSON escapes for single ones, since a raw literal adds
  // none, and the literal is closed twice to splice in each 64-character digest.
  const std::string expected = R"({
  "schema": 1,
  "version": "0.4.9",
  "createdAt": "2026-12-14T00:00:00.123456700Z",
  "reason": "app-update",
  "platform": "windows",
  "installDir": "C:\\Program Files\\Tivra",
  "db": {
    "mode": "closed-copy",
    "files": [
      "data/tivra-offline.db"
    ]
  },
  "installer": {
    "source": "cache",
    "path": "installer/Tivra_0.4.9_x64-setup.exe",
    "sha256": ")" + std::string(64, 'a') +
                               R"(",
    "url": "https://r/pos/0.4.9/Tivra_0.4.9_x64-setup.exe"
  },
  "durationMs": 812,
  "files": [
    {
      "path": "data/tivra-offline.db",
      "size": 4096,
      "sha256": ")" + std::string(64, 'b') +
                               R"("
    },
    {
      "path": "installer/Tivra_0.4.9_x64-setup.exe",
      "size": 7,
      "sha256": ")" + std::string(64, 'a') +
                               R"("
    }
  ]
})";
  EXPECT_EQ(manifest_json(sample()), expected);
  // The reader is given the handwritten text, not the writer's output, so matching mistakes in
  // both cannot cancel out.
  const auto back = decode_manifest(expected);
  ASSERT_TRUE(back.manifest) << back.error;
  EXPECT_EQ(*back.manifest, sample());
}

TEST(ManifestText, EmptyListsAndAbsentValues) {
  Manifest m;
  m.version = "1";
  m.installer.url = "u";
  const std::string text = manifest_json(m);
  // Absent values are written as null and their keys are kept.
  EXPECT_NE(text.find("\"installDir\": null"), std::string::npos);
  // An empty list stays on one line as [], with no line break between the brackets.
  EXPECT_NE(text.find("\"mode\": \"none\",\n    \"files\": []"), std::string::npos);
  EXPECT_NE(text.find("\"path\": null,\n    \"sha256\": null"), std::string::npos);
  EXPECT_NE(text.find("\"files\": []\n}"), std::string::npos);
  auto back = decode_manifest(text);
  ASSERT_TRUE(back.manifest) << back.error;
  EXPECT_EQ(*back.manifest, m);
}

TEST(ManifestText, WriteManifestUsesTheFolder) {
  testing::TempDir dir;
  ASSERT_TRUE(write_manifest(dir.path(), sample()));
  EXPECT_EQ(testing::read(dir / "manifest.json"), manifest_json(sample()));
}

// The sample text with one substitution, for the decoder tables.
std::string with(const std::string& from, const std::string& to) {
  std::string text = manifest_json(sample());
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // Only the first match is replaced. When the fragment is not found, replace throws for a
  // position past the end, so an outdated case cannot pass on unchanged text.
  return text.replace(at, from.size(), to);
}

TEST(ManifestDecoding, AcceptsMissingInstallDirExtraKeysAndNewerSchemas) {
  // A missing installDir is read as absent. Extra keys are ignored both at the top level and
  // inside a file entry.
  for (const std::string& text :
       {with("  \"installDir\": \"C:\\\\Program Files\\\\Tivra\",\n", ""),
        with("\"schema\": 1,", "\"schema\": 1, \"extra\": {\"a\": [1]},"),
        with("\"size\": 7,", "\"size\": 7, \"mode\": 420,"), with("\"schema\": 1", "\"schema\": 2")}) {
    const auto r = decode_manifest(text);
    EXPECT_TRUE(r.manifest) << text << "\n" << r.error;
  }
  // Decoding a newer schema works and keeps its number; turning it down is left to verify_backup,
  // which can then name it in its message.
  EXPECT_EQ(decode_manifest(with("\"schema\": 1", "\"schema\": 2")).manifest->schema, 2u);
}

TEST(ManifestDecoding, RefusesWhatBreaksTheRules) {
  // A null error means the case must be refused but its wording is not fixed. Whole numbers need
  // plain digits, so 7e0 is refused though it equals 7, and 18446744073709551616 is 2^64, one more
  // than 64 bits can hold.
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {with("    \"url\": \"https://r/pos/0.4.9/Tivra_0.4.9_x64-setup.exe\"\n", "    \"x\": 1\n"),
       "missing field `url`"},
      {with("\"app-update\"", "\"Manual\""), "unknown variant `Manual`"},
      {with("\"source\": \"cache\"", "\"source\": \"usb\""), "unknown variant `usb`"},
      {with("\"size\": 7", "\"size\": -1"), nullptr},
      {with("\"schema\": 1", "\"schema\": 1.5"), nullptr},
      {with("\"size\": 7", "\"size\": 7e0"), nullptr},
      {with("\"durationMs\": 812", "\"durationMs\": 18446744073709551616"), nullptr},
      {with("\"version\": \"0.4.9\",", "\"version\": \"0.4.9\", \"version\": \"0.5\","), "duplicate field `version`"},
      {with("\"createdAt\": \"2026-12-14T00:00:00.123456700Z\"", "\"createdAt\": \"soon\""), nullptr},
      {"\xEF\xBB\xBF" + manifest_json(sample()), nullptr},
      {manifest_json(sample()) + "x", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const auto r = decode_manifest(c.text);
    EXPECT_FALSE(r.manifest) << c.text;
    if (c.error) {
      EXPECT_EQ(r.error, c.error);
    }
  }
}

}  // namespace
}  // namespace tivra::backup
