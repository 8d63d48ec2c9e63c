// The files the game writes, through the binary: two options that name one file are
// refused before either is touched, and an output that cannot be written whole fails the
// run with one line and leaves the old file as it was.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "binary_run.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Result = sc::testing::RunResult;

class OutputFilesTest : public sc::testing::BinaryRunTest {
 protected:
  // The names in the test's folder (the run's captured output aside), and the contents of
  // its plain files, to show that a refused run changed nothing.
  std::map<std::string, std::string> Snapshot(const fs::path& at) const {
    std::map<std::string, std::string> seen;
    for (const auto& e : fs::recursive_directory_iterator(at)) {
      const std::string name = e.path().lexically_relative(dir_).string();
      if (name == "stdout" || name == "stderr") continue;
      seen[name] = e.is_regular_file() && !e.is_symlink() ? Slurp(e.path()) : "";
    }
    return seen;
  }
};

// Refused at start: the run's only line, with the game's prefix.
void ExpectOneLine(const Result& r, int status, const std::string& mentions) {
  EXPECT_EQ(r.status, status) << r.err;
  EXPECT_EQ(r.err.rfind("snake-climb: ", 0), 0u) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr(mentions));
}

// Failed after a run: the game's log lines, then one line with the game's prefix, last.
void ExpectFailureLine(const Result& r, const std::string& line) {
  EXPECT_EQ(r.status, 1) << r.err;
  std::vector<std::string> ours;
  std::istringstream in(r.err);
  for (std::string l; std::getline(in, l);)
    if (l.rfind("snake-climb: ", 0) == 0) ours.push_back(l);
  EXPECT_EQ(ours, std::vector<std::string>{"snake-climb: " + line}) << r.err;
  EXPECT_TRUE(r.err.ends_with("snake-climb: " + line + "\n")) << r.err;
}

// One row per pair of options, and the files made beside the prefs file: each pair that
// names one file is one line naming both, exit 2, and every file is as it was.
TEST_F(OutputFilesTest, TwoOptionsNamingOneFileAreRefused) {
  const fs::path f = Write("f", "keep\n");
  fs::create_directories(dir_ / "p");
  fs::create_directories(dir_ / "a");
  fs::create_symlink("f", dir_ / "link");
  fs::create_hard_link(f, dir_ / "hard");
  fs::copy(SNAKE_SOURCE_DIR "/assets", dir_ / "assets", fs::copy_options::recursive);
  // A temp name of a process that is gone: the prefs store clears such files at start.
  const fs::path deadTemp = Write("p/prefs.json.tmp-999999999", "keep\n");
  const std::string F = f.string(), prefs = " --prefs " + (dir_ / "p" / "prefs.json").string();
  const struct {
    std::string args, message;
  } cases[] = {
      {"--screenshot " + F + " --record " + F + prefs, "--screenshot and --record name the same file: " + F},
      {"--screenshot " + F + " --prefs " + F, "--screenshot and --prefs name the same file: " + F},
      {"--screenshot " + F + " --leaderboard " + F + prefs, "--screenshot and --leaderboard name the same file: " + F},
      {"--record " + F + " --prefs " + F, "--record and --prefs name the same file: " + F},
      {"--record " + F + " --leaderboard " + F + prefs, "--record and --leaderboard name the same file: " + F},
      {"--prefs " + F + " --leaderboard " + F, "--prefs and --leaderboard name the same file: " + F},
      {"--screenshot " + F + " --settings " + F + prefs, "--screenshot and --settings name the same file: " + F},
      {"--screenshot " + F + " --events " + F + prefs, "--screenshot and --events name the same file: " + F},
      {"--settings " + F + " --record " + F + prefs, "--record and --settings name the same file: " + F},
      // (The command line itself turns this one away when both are spelled alike.)
      {"--record " + F + " --events " + F + prefs, "--record: is the --events file"},
      {"--record " + (dir_ / "link").string() + " --events " + F + prefs,
       "--record and --events name the same file: " + (dir_ / "link").string()},
      {"--prefs " + F + " --settings " + F, "--prefs and --settings name the same file: " + F},
      {"--prefs " + F + " --events " + F, "--prefs and --events name the same file: " + F},
      {"--leaderboard " + F + " --settings " + F + prefs, "--leaderboard and --settings name the same file: " + F},
      {"--leaderboard " + F + " --events " + F + prefs, "--leaderboard and --events name the same file: " + F},
      // Files made beside the prefs file, and the assets.
      {"--screenshot " + (dir_ / "p" / "leaderboard.db").string() + prefs,
       "--screenshot and the leaderboard file name the same file"},
      {"--record " + (dir_ / "p" / "window.json").string() + prefs,
       "--record and window.json beside --prefs name the same file"},
      {"--settings " + deadTemp.string() + prefs, "--settings names a temp file of --prefs: " + deadTemp.string()},
      {"--screenshot " + (dir_ / "assets" / "sprites" / "head_0.png").string() + prefs,
       "--screenshot and the asset sprites/head_0.png name the same file"},
      // Through a symbolic link, a hard link, and two spellings of a file not made yet.
      {"--record " + (dir_ / "link").string() + " --settings " + F + prefs,
       "--record and --settings name the same file: " + (dir_ / "link").string()},
      {"--screenshot " + (dir_ / "hard").string() + " --events " + F + prefs,
       "--screenshot and --events name the same file: " + (dir_ / "hard").string()},
      {"--screenshot " + (dir_ / "a" / ".." / "x.png").string() + " --record " + (dir_ / "x.png").string() + prefs,
       "--screenshot and --record name the same file"},
  };
  const auto before = Snapshot(dir_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    ExpectOneLine(Run("--headless --skip-splash --frames 2 " + c.args, "SNAKE_ASSETS=" + (dir_ / "assets").string()), 2,
                  c.message);
    EXPECT_EQ(Snapshot(dir_), before) << "nothing was written";
  }
  // Two different files are fine, and a file read twice is too.
  const Result ok =
      Run("--headless --skip-splash --frames 2 --settings " + (dir_ / "assets" / "settings.json").string() +
          " --screenshot " + (dir_ / "shot.png").string() + prefs);
  EXPECT_EQ(ok.status, 0) << ok.err;
}

// A name that fits the folder but leaves no room for the temp written beside it.
TEST_F(OutputFilesTest, ANameWithNoRoomForTheTempIsRefused) {
  const long nameMax = ::pathconf(dir_.c_str(), _PC_NAME_MAX);
  const std::string name(static_cast<std::size_t>(nameMax > 0 ? nameMax : NAME_MAX), 'n');
  for (const char* option : {"--screenshot", "--record"}) {
    SCOPED_TRACE(option);
    ExpectOneLine(Run(Headless("--frames 2 " + std::string(option) + " " + (dir_ / name).string())), 2,
                  std::string(option) + " '" + (dir_ / name).string() + "': has a name longer than the");
    EXPECT_FALSE(fs::exists(dir_ / "prefs.json")) << "refused before the run";
  }
}

// The outputs written at the end of a run, each over an old file that must survive a write
// that fails, and what the line names.
struct Output {
  const char* option;
  const char* file;
  const char* args;
};
constexpr Output kOutputs[] = {{"--screenshot", "shot.png", "--frames 2"},
                               {"--record", "rec.txt", "--bot --frames 3000"}};

// The file size limit (with its signal ignored) makes writes fail as a full disk does, for
// anyone: "File too large".
TEST_F(OutputFilesTest, AWriteThatFailsKeepsTheOldFile) {
  for (const Output& o : kOutputs) {
    SCOPED_TRACE(o.option);
    const fs::path file = Write(o.file, "old");
    const Result r = Run(Headless("--skip-splash " + std::string(o.args) + " " + o.option + " " + file.string()),
                         "sh -c 'trap \"\" XFSZ; ulimit -f 64; exec \"$0\" \"$@\"'");
    ExpectFailureLine(r, "cannot write '" + file.string() + "': File too large");
    EXPECT_EQ(Slurp(file), "old");
    for (const auto& e : fs::directory_iterator(dir_))
      EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
  }
}

// A real full disk: a small tmpfs, filled up. Mounting needs root and a system that lets
// it; elsewhere the size limit above covers the same path.
TEST_F(OutputFilesTest, AFullDiskKeepsTheOldFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
  const fs::path disk = dir_ / "disk";
  fs::create_directories(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{disk};
  for (const Output& o : kOutputs) Write(std::string("disk/") + o.file, "old");
  {
    const int fd = ::open((disk / "fill").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const std::string block(4096, 'x');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
  }
  for (const Output& o : kOutputs) {
    SCOPED_TRACE(o.option);
    const fs::path file = disk / o.file;
    const Result r = Run(Headless("--skip-splash " + std::string(o.args) + " " + o.option + " " + file.string()));
    ExpectFailureLine(r, "cannot write '" + file.string() + "': No space left on device");
    EXPECT_EQ(Slurp(file), "old");
  }
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(disk)) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"fill", "rec.txt", "shot.png"})) << "no temp stays behind";
}

}  // namespace
