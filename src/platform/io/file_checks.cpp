#include "platform/io/file_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>
#include <utility>

#include "platform/core/text_escape.h"

namespace sc {
namespace {

namespace fs = std::filesystem;

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "not a regular file";
}

std::string NotRegular(mode_t mode) { return std::string("is ") + KindOf(mode) + ", not a regular file"; }

// Owns a POSIX file descriptor.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

fs::path FollowLinks(const fs::path& path) {
  fs::path at = path;
  // The kernel's own limit on links in a row; past it the path is given back as it is and
  // the open or rename that follows reports the loop.
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(at, ec))) return at;
    const fs::path next = fs::read_symlink(at, ec);
    if (ec) return at;
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return at;
}

std::string ReplaceableFileProblem(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int err = errno;
    if (err == ENAMETOOLONG) return "is longer than the system allows for a name";
    // Missing, or out of reach (no permission, under something that is not a folder, a
    // loop of links): nothing there can be replaced either, and the write that follows
    // reports the OS error.
    return {};
  }
  return S_ISREG(st.st_mode) ? std::string() : NotRegular(st.st_mode);
}

std::string NewFileProblem(const fs::path& path, std::string_view tempSuffix) {
  if (std::string problem = ReplaceableFileProblem(path); !problem.empty()) return problem;
  const fs::path target = FollowLinks(path);
  if (!target.has_filename()) return "names a folder, not a file";
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) {
    const int err = errno;
    if (err == ENOENT) return "is in folder " + QuotePath(dir) + ", which does not exist";
    return "is in folder " + QuotePath(dir) + ", which cannot be looked at: " + ErrnoText(err);
  }
  if (!S_ISDIR(st.st_mode)) return "is in " + QuotePath(dir) + ", which is not a folder";
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    const int err = errno;
    return "is in folder " + QuotePath(dir) + ", which is not writable: " + ErrnoText(err);
  }
  const long nameMax = ::pathconf(dir.c_str(), _PC_NAME_MAX);
  const std::size_t nameLimit = nameMax > 0 ? static_cast<std::size_t>(nameMax) : NAME_MAX;
  if (target.filename().native().size() + tempSuffix.size() > nameLimit) {
    return "has a name longer than the " + std::to_string(nameLimit - tempSuffix.size()) + " bytes this folder allows";
  }
  if (target.native().size() + tempSuffix.size() >= PATH_MAX) return "is a path longer than the system allows";
  return {};
}

FileText ReadRegularFile(const fs::path& path, std::size_t maxBytes) {
  FileText result;
  // Non-blocking, so that opening a FIFO returns at once; fstat then turns it away.
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.get() < 0) {
    result.error = "cannot read: " + ErrnoText(errno);
    return result;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    result.error = "cannot read: " + ErrnoText(errno);
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    result.error = "cannot read: " + NotRegular(st.st_mode);
    return result;
  }
  const std::string tooLarge = "file is larger than " + std::to_string(maxBytes) + " bytes";
  if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
    result.error = tooLarge;
    result.tooLarge = true;
    return result;
  }
  // Read at most one byte past the limit, in case the file grew since fstat().
  std::string text(static_cast<std::size_t>(st.st_size) + 1, '\0');
  std::size_t got = 0;
  while (true) {
    if (got == text.size()) {
      if (text.size() > maxBytes) break;
      text.resize(std::min(maxBytes + 1, text.size() * 2));
    }
    const ssize_t n = ::read(fd.get(), text.data() + got, text.size() - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      result.error = "cannot read: " + ErrnoText(errno);
      return result;
    }
    got += static_cast<std::size_t>(n);
  }
  if (got > maxBytes) {
    result.error = tooLarge;
    result.tooLarge = true;
    return result;
  }
  text.resize(got);
  result.text = std::move(text);
  return result;
}

}  // namespace sc
