#pragma once
// Files replaced whole. The new content goes to a fresh temp file "<target>.tmp-<pid>"
// beside the target (a symbolic link is followed, so the target is replaced and the link
// stays), every write, the sync and the close are checked, and only a complete file is
// renamed over the target. A kill, a full disk or a failing device at any moment leaves
// the old file or the new one, never a part of it. Anything but a regular file (a device,
// a FIFO, a socket) is never replaced.
//
// Every output of the game is written this way: the preferences, the window's place, the
// screenshot and the input recording. A file that had other hard links gets a new inode:
// the other names keep the old content.
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sc {

// What the temp files' names carry between the target's name and the writer's pid.
inline constexpr std::string_view kTempMark = ".tmp-";

// "<target>.tmp-<pid of this process>", beside `target` as it is spelled.
std::filesystem::path TempPathFor(const std::filesystem::path& target);
// What TempPathFor adds to a name in this process, for checks of the name's length.
std::string TempSuffix();
// Whether `name` is "<targetName>.tmp-<digits>", a temp file of some writer of targetName.
bool IsTempNameOf(std::string_view name, std::string_view targetName);
// Removes the temp files of `target` (no links followed here) that a process now gone
// left behind, killed during a write. Only plain files of that exact pattern are touched.
void RemoveStaleTemps(const std::filesystem::path& target);

// A write that failed, as one line: "cannot write 'file': reason".
struct WriteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct AtomicWriteOptions {
  bool makeFolder = false;  // create the target's folder (and its parents) when missing
  // The write and sync calls, replaceable so a test can make them fail; empty: the system's.
  std::function<ssize_t(int fd, const void* data, std::size_t size)> write = {};
  std::function<int(int fd)> fsync = {};
};

// One file being replaced: written in parts, then committed. Destroyed uncommitted (a
// failure, an exception, a run cut short), it removes its temp and leaves the target.
class AtomicFile {
 public:
  // Makes the temp file; on failure error() says why and every later call fails.
  explicit AtomicFile(const std::filesystem::path& path, AtomicWriteOptions options = {});
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Appends bytes; false from the first failure on, which error() then names.
  bool Write(std::string_view bytes);
  // Syncs and closes the temp, renames it over the target and syncs the folder. Empty on
  // success, else the reason (the target untouched unless only the folder's sync failed).
  std::string Commit();

  // Why the file cannot be written (an OS error text, or what the target is instead);
  // empty while all is well.
  const std::string& error() const { return error_; }
  // The file replaced: the path with its links followed.
  const std::filesystem::path& target() const { return target_; }

 private:
  void Fail(std::string why);
  void Discard();

  std::filesystem::path target_, temp_;
  AtomicWriteOptions options_;
  int fd_ = -1;
  bool tempMade_ = false;
  std::string error_;
};

// The whole of `bytes` as the new content of `path`; empty on success, else the reason.
std::string WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                                AtomicWriteOptions options = {});

}  // namespace sc
