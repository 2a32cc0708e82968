// Copying and hashing a folder tree in one pass (the backup writer's copy)
// against `cp -r` followed by `sha256sum` of the same tree, in the same run
// and on the same disk. The tree holds files of mixed sizes; its size is a
// parameter:
//
//   backup_copy_bench [--tree-mib=N] [--rounds=R] [--dir=FOLDER]
//
// N defaults to 64 (quick enough for CI); run it by hand with
// --tree-mib=1024 for the 1 GiB figure. Both sides flush the same thing:
// every file of their own copy (the one-pass copy flushes each file it
// writes, the baseline runs `sync` on each file of its copy), never the
// whole file system, which would also flush whatever else the machine is
// writing. The rounds alternate the two sides, the first one first in odd
// rounds and second in even ones, so that a change in the machine's load
// falls on both; each round prints both times and their ratio, then the
// medians.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backup/src/copy.h"

namespace {

namespace stdfs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::uint64_t tree_mib = 64;
int rounds = 5;
stdfs::path work_dir;
std::uint64_t tree_bytes = 0;

// Sizes cycle through small, medium and large files, as a data folder, a
// web view folder and an install folder mix them.
constexpr std::uint64_t size_cycle[] = {700,        4 * 1024,        16 * 1024,      90 * 1024,
                                        256 * 1024, 1024 * 1024 + 3, 4 * 1024 * 1024};

void fill(std::string& buffer, std::uint64_t& seed) {
  for (std::size_t i = 0; i + 8 <= buffer.size(); i += 8) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    std::memcpy(&buffer[i], &seed, 8);
  }
}

void generate_tree(const stdfs::path& root, std::uint64_t total) {
  std::uint64_t seed = 0x9e3779b97f4a7c15ull, written = 0;
  std::string buffer;
  for (std::size_t n = 0; written < total; ++n) {
    const std::uint64_t size = std::min(size_cycle[n % std::size(size_cycle)], total - written);
    const stdfs::path file =
        root / ("d" + std::to_string(n / 40)) / ("s" + std::to_string(n % 7)) / ("f" + std::to_string(n) + ".bin");
    stdfs::create_directories(file.parent_path());
    buffer.assign(size, '\0');
    fill(buffer, seed);
    std::ofstream(file, std::ios::binary).write(buffer.data(), static_cast<std::streamsize>(size));
    written += size;
  }
  tree_bytes = written;
}

std::string quoted(const stdfs::path& p) { return "'" + p.string() + "'"; }

double baseline_seconds() {
  const stdfs::path src = work_dir / "tree", dst = work_dir / "cp-copy";
  stdfs::remove_all(dst);
  const std::string command = "cp -r " + quoted(src) + " " + quoted(dst) + " && find " + quoted(dst) +
                              " -type f -print0 | xargs -0 sync -- && find " + quoted(src) +
                              " -type f -print0 | xargs -0 sha256sum > /dev/null";
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "the baseline command failed: %s\n", command.c_str());
    std::exit(1);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  stdfs::remove_all(dst);
  return seconds;
}

double one_pass_seconds() {
  const stdfs::path src = work_dir / "tree", dst = work_dir / "one-pass-copy";
  stdfs::remove_all(dst);
  const auto start = Clock::now();
  auto entries = tivra::backup::copy_tree_hashed(src, dst, tivra::backup::accept_all, dst);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!entries) {
    std::fprintf(stderr, "the one-pass copy failed: %s\n", entries.error().message().c_str());
    std::exit(1);
  }
  stdfs::remove_all(dst);
  return seconds;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The flags, taken out of the command line; what is left is unknown.
void read_flags(int& argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--tree-mib=", 0) == 0) tree_mib = std::strtoull(arg.c_str() + 11, nullptr, 10);
    else if (arg.rfind("--rounds=", 0) == 0) rounds = std::atoi(arg.c_str() + 9);
    else if (arg.rfind("--dir=", 0) == 0) work_dir = arg.substr(6);
    else argv[kept++] = argv[i];
  }
  argc = kept;
  if (tree_mib == 0) tree_mib = 1;
  if (rounds < 1) rounds = 1;
}

}  // namespace

int main(int argc, char** argv) {
  read_flags(argc, argv);
  if (argc > 1) {
    std::fprintf(stderr, "unknown argument: %s\n", argv[1]);
    return 2;
  }
  stdfs::path parent = work_dir.empty() ? stdfs::temp_directory_path() : work_dir;
  std::string pattern = (parent / "tivra-copy-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  work_dir = pattern;
  generate_tree(work_dir / "tree", tree_mib * 1024 * 1024);

  // A first run of each brings the tree into the page cache, so that both
  // sides then read it from memory alike.
  (void)baseline_seconds();
  (void)one_pass_seconds();

  const double mib = static_cast<double>(tree_bytes) / (1024.0 * 1024.0);
  std::printf("tree: %.1f MiB in %s, %d rounds\n", mib, (work_dir / "tree").c_str(), rounds);
  std::vector<double> baseline, ours;
  for (int round = 1; round <= rounds; ++round) {
    if (round % 2 == 1) {
      ours.push_back(one_pass_seconds());
      baseline.push_back(baseline_seconds());
    } else {
      baseline.push_back(baseline_seconds());
      ours.push_back(one_pass_seconds());
    }
    std::printf("round %d: one pass %.1f MiB/s, cp -r + sync + sha256sum %.1f MiB/s, ratio %.2f\n", round,
                mib / ours.back(), mib / baseline.back(), baseline.back() / ours.back());
  }
  const double ours_median = median(ours), baseline_median = median(baseline);
  std::printf("copy_tree_hashed (one pass, a flush per file):    %.1f MiB/s (median)\n", mib / ours_median);
  std::printf("cp -r + sync of each file + sha256sum:            %.1f MiB/s (median)\n", mib / baseline_median);
  std::printf("throughput ratio (one pass / cp -r + sha256sum): %.2f (target: at least 1.00)\n",
              baseline_median / ours_median);
  std::error_code ec;
  stdfs::remove_all(work_dir, ec);
  return 0;
}
