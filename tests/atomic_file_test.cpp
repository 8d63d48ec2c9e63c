// Files replaced whole (platform/io/atomic_file.h) and the outputs written through them:
// a failing write, sync or rename leaves the old file as it was and no temp behind.
#include "platform/io/atomic_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/io/input_recorder.h"
#include "platform/io/prefs_store.h"

namespace sc {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / ("sc-atomic-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  static void Put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Every name in the folder, to show that no temp stayed behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

// The calls a full disk or a failing device would make fail.
ssize_t FullDisk(int, const void*, std::size_t) {
  errno = ENOSPC;
  return -1;
}
int FailingSync(int) {
  errno = EIO;
  return -1;
}

TEST_F(AtomicFileTest, AFailureAtAnyStepLeavesTheOldFile) {
  const fs::path file = dir_ / "out.txt";
  // A write that gets only part of the bytes through, then no room at all.
  std::size_t written = 0;
  const auto fillsUp = [&written](int fd, const void* data, std::size_t size) -> ssize_t {
    if (written >= 6) return FullDisk(fd, data, size);
    const std::size_t n = std::min<std::size_t>(size, 3);
    written += n;
    return ::write(fd, data, n);
  };
  const struct {
    const char* name;
    AtomicWriteOptions options;
    const char* reason;
  } cases[] = {
      {"no room", {.write = FullDisk}, "No space left on device"},
      {"fills up midway", {.write = fillsUp}, "No space left on device"},
      {"sync fails", {.fsync = FailingSync}, "Input/output error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Put(file, "old content");
    written = 0;
    EXPECT_EQ(WriteFileAtomically(file, "new content, longer than the old", c.options), c.reason);
    EXPECT_EQ(Read(file), "old content");
    EXPECT_EQ(Names(), std::vector<std::string>{"out.txt"});
  }
  // Short writes that do get through make the whole file.
  written = 0;
  std::size_t calls = 0;
  EXPECT_EQ(WriteFileAtomically(file, "new content",
                                {.write =
                                     [&calls](int fd, const void* data, std::size_t size) {
                                       ++calls;
                                       return ::write(fd, data, std::min<std::size_t>(size, 2));
                                     }}),
            "");
  EXPECT_EQ(Read(file), "new content");
  EXPECT_GT(calls, 5u);
}

// A link is followed (the target replaced, the link kept); another hard link of the file
// keeps the old content, since the new file is a new inode; permissions are kept.
TEST_F(AtomicFileTest, LinksAndPermissions) {
  fs::create_directories(dir_ / "real");
  const fs::path target = dir_ / "real" / "t.txt";
  Put(target, "old");
  ::chmod(target.c_str(), 0600);
  fs::create_symlink(fs::path("real") / "t.txt", dir_ / "link.txt");
  fs::create_hard_link(target, dir_ / "hard.txt");
  ASSERT_EQ(WriteFileAtomically(dir_ / "link.txt", "new"), "");
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.txt"));
  EXPECT_EQ(Read(target), "new");
  EXPECT_EQ(Read(dir_ / "hard.txt"), "old");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"hard.txt", "link.txt", "real"}));
}

// A file not committed (the run failed or was cut short) never replaces the old one.
TEST_F(AtomicFileTest, UncommittedLeavesTheOldFileAndNoTemp) {
  const fs::path file = dir_ / "out.txt";
  Put(file, "old");
  {
    AtomicFile out(file);
    ASSERT_EQ(out.error(), "");
    EXPECT_TRUE(out.Write("half of it"));
    EXPECT_TRUE(fs::exists(TempPathFor(file)));
  }
  EXPECT_EQ(Read(file), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"out.txt"});
  // A missing folder is made only when asked.
  EXPECT_THAT(WriteFileAtomically(dir_ / "sub" / "f.txt", "x"), HasSubstr("No such file or directory"));
  EXPECT_EQ(WriteFileAtomically(dir_ / "sub" / "f.txt", "x", {.makeFolder = true}), "");
  EXPECT_EQ(Read(dir_ / "sub" / "f.txt"), "x");
}

TEST(TempNames, OnlyTheWritersPatternCounts) {
  const struct {
    const char* name;
    bool temp;
  } cases[] = {{"a.png.tmp-123", true}, {"a.png.tmp-", false},    {"a.png.tmp-12x", false},
               {"a.png.tmp123", false}, {"b.png.tmp-123", false}, {"xa.png.tmp-1", false}};
  for (const auto& c : cases) EXPECT_EQ(IsTempNameOf(c.name, "a.png"), c.temp) << c.name;
  EXPECT_TRUE(IsTempNameOf(TempPathFor("a.png").string(), "a.png"));
}

// The recording fails as a whole when a write during the run fails: the old recording
// stays, and Finish names the file and the reason.
TEST_F(AtomicFileTest, ARecordingThatCannotBeWrittenKeepsTheOldOne) {
  const fs::path file = dir_ / "rec.txt";
  Put(file, "old recording");
  const struct {
    const char* name;
    AtomicWriteOptions options;
    const char* reason;
  } cases[] = {{"full disk", {.write = FullDisk}, "No space left on device"},
               {"sync fails", {.fsync = FailingSync}, "Input/output error"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InputRecorder recorder(file, {.seed = 1, .settingsHash = "hash", .splashSkipped = true, .rules = std::nullopt},
                           false, c.options);
    Input input;
    // Past one block, so part of it is written during the run.
    for (long long frame = 0; frame < 5000; ++frame) {
      recorder.BeginFrame(input);
      recorder.Record(frame, input, 1.0f / 60, 540, 960);
    }
    EXPECT_EQ(recorder.Finish(), "cannot write '" + file.string() + "': " + c.reason);
    EXPECT_EQ(Read(file), "old recording");
    EXPECT_EQ(Names(), std::vector<std::string>{"rec.txt"});
  }
  {
    InputRecorder recorder(file, {.seed = 7, .settingsHash = "hash", .splashSkipped = true, .rules = std::nullopt},
                           false);
    EXPECT_EQ(recorder.Finish(), "");
  }
  EXPECT_EQ(Read(file), "# snake-climb input recording\n# seed 7\n# settings hash\n# splash skipped\n");
  // A recording that cannot even start names the file.
  try {
    InputRecorder recorder(dir_ / "no such folder" / "rec.txt",
                           {.seed = 1, .settingsHash = "hash", .splashSkipped = std::nullopt, .rules = std::nullopt},
                           false);
    ADD_FAILURE() << "no error";
  } catch (const WriteError& e) {
    EXPECT_THAT(e.what(), HasSubstr("cannot write '" + (dir_ / "no such folder" / "rec.txt").string() + "'"));
  }
}

// A damaged prefs file reached through a link: the target is set aside, the link stays
// and names the fresh file written at the target.
TEST_F(AtomicFileTest, ADamagedLinkedPrefsFileIsSetAsideAtItsTarget) {
  fs::create_directories(dir_ / "real");
  const fs::path target = dir_ / "real" / "prefs.json", link = dir_ / "prefs.json";
  Put(target, "{damaged");
  fs::create_symlink(fs::path("real") / "prefs.json", link);
  ::testing::internal::CaptureStderr();
  {
    JsonPrefsStore store(link);
    store.SetInt("A", 3);
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr((dir_ / "real" / "prefs.json.bad").string()));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), fs::path("real") / "prefs.json");
  EXPECT_EQ(Read(dir_ / "real" / "prefs.json.bad"), "{damaged");
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "prefs.json.bad")));
  EXPECT_EQ(JsonPrefsStore(link).GetInt("A"), 3);
}

}  // namespace
}  // namespace sc
