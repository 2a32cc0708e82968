// The installer download against the stand-in release server: a verified
// installer is cached with its signature and found again without a
// connection; a wrong signature, a legacy one or a changed installer is
// refused and nothing is written; a cached installer whose digest is not the
// backup's is never run.
#include "recovery/flow/installer.h"

#include <gtest/gtest.h>

#include "backup/src/copy.h"
#include "backup/src/layout.h"
#include "backup/src/manifest.h"
#include "recovery/flow/restore_run.h"
#include "recovery/flow/tests/flow_fixture.h"
#include "recovery/flow/tests/release_server.h"

namespace tivra::recovery {
namespace {

using namespace testing;

struct Fetching {
  backup::testing::TempDir dir;
  path data = dir / "data";
  std::vector<std::string> notices;
  std::vector<std::string> progress_labels;

  FetchSettings settings(const ReleaseServer& server) {
    FetchSettings s;
    s.base_url = server.base;
    s.public_key_b64 = server.public_key;
    s.notice = [this](const std::string& line) { notices.push_back(line); };
    s.progress = [this](const std::string& label) -> ProgressCallback {
      progress_labels.push_back(label);
      return {};
    };
    return s;
  }
};

TEST(InstallerFetch, AVerifiedDownloadIsCachedAndFoundAgainWithoutAConnection) {
  Fetching f;
  ReleaseServer server(f.dir / "release", "0.4.8");
  const auto fetched = fetch_installer(f.data, "0.4.8", f.settings(server));
  ASSERT_TRUE(fetched);
  EXPECT_EQ(fetched->first, backup::installer_cache_path(f.data, "0.4.8"));
  EXPECT_EQ(fetched->second, backup::InstallerSource::Download);
  EXPECT_EQ(backup::testing::read(fetched->first),
            backup::testing::read(f.dir / "release" / "Tivra_0.4.8_x64-setup.exe"));
  EXPECT_TRUE(stdfs::exists(backup::cached_signature_path(fetched->first)));
  EXPECT_EQ(f.notices,
            (std::vector<std::string>{
                "Tivra 0.4.8's installer is not on this till: downloading it so this update can be undone."}));
  EXPECT_EQ(f.progress_labels, (std::vector<std::string>{"Downloading Tivra 0.4.8"}));

  FetchSettings offline = f.settings(server);
  server.stop();
  const auto again = fetch_installer(f.data, "0.4.8", offline);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->second, backup::InstallerSource::Cache);
  EXPECT_EQ(f.notices.size(), 1u);  // no second notice: nothing was downloaded
}

TEST(InstallerFetch, ARefusedSignatureLeavesNothingBehind) {
  for (const std::string fault : {"other-key", "legacy", "tampered"}) {
    SCOPED_TRACE(fault);
    Fetching f;
    ReleaseServer server(f.dir / "release", "0.4.8", fault);
    EXPECT_FALSE(fetch_installer(f.data, "0.4.8", f.settings(server)));
    EXPECT_FALSE(stdfs::exists(backup::installers_dir(f.data)));
  }
}

TEST(InstallerFetch, AnUnsignedFileInTheCacheIsNotTakenForTheInstaller) {
  Fetching f;
  ReleaseServer server(f.dir / "release", "0.4.8");
  backup::testing::write(backup::installer_cache_path(f.data, "0.4.8"), "dropped here by someone");
  const auto fetched = fetch_installer(f.data, "0.4.8", f.settings(server));
  ASSERT_TRUE(fetched);
  EXPECT_EQ(fetched->second, backup::InstallerSource::Download);
  EXPECT_NE(backup::testing::read(fetched->first), "dropped here by someone");
}

TEST(InstallerFetch, OnlyHttpsOrLoopbackAddressesAreAsked) {
  for (const char* url : {"http://192.0.2.1/pos/0.4.8/update.json", "ftp://127.0.0.1/x", "file:///etc/passwd"}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(download_capped(url, DownloadLimits{}).ok());
  }
  ::setenv("TIVRA_RELEASES_URL", "https://releases.example/pos", 1);
  EXPECT_EQ(release_base_url(), "https://releases.example/pos");
  ::setenv("TIVRA_RELEASES_URL", "\xff\xfe", 1);
  EXPECT_EQ(release_base_url(), TIVRA_RELEASES_BASE);
  ::unsetenv("TIVRA_RELEASES_URL");
}

// A backup whose own installer is gone, so only the cache can serve: the
// cached installer runs when its digest is the manifest's, and not otherwise.
TEST(InstallerFetch, ACachedInstallerRunsOnlyWithTheBackupsDigest) {
  for (const bool matching : {true, false}) {
    SCOPED_TRACE(matching);
    TillWithBackup t;
    t.drop_backup_installer();
    backup::Manifest m = t.saved.manifest;

    ReleaseServer server(t.dir / "release", "0.4.8");
    Fetching f;
    ASSERT_TRUE(fetch_installer(t.till.data, "0.4.8", f.settings(server)));
    t.context->updater_public_key = server.public_key;
    auto cached = backup::hash_file(backup::installer_cache_path(t.till.data, "0.4.8"));
    ASSERT_TRUE(cached.ok());
    m.installer.sha256 = matching ? cached->sha256 : std::string(64, '0');
    ASSERT_TRUE(backup::write_manifest(t.saved.dir, m).ok());

    const Screen end = run_restore(t.context, t.sink, false);
    if (matching) {
      EXPECT_TRUE(is<screens::Done>(end)) << screen_name(end);
      EXPECT_EQ(t.platform->calls.at(0), "install Tivra_0.4.8_x64-setup.exe");
    } else {
      EXPECT_TRUE(is<screens::InstallerMissing>(end)) << screen_name(end);
      EXPECT_TRUE(t.platform->calls.empty());  // nothing was run, nothing closed
    }
  }
}

}  // namespace
}  // namespace tivra::recovery
