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
#include "platform/io/atomic_file.h"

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

namespace {

// What a path names, for telling whether two paths are one file.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  fs::path resolved;  // absolute, links and ".." resolved as far as the path exists
};

FileIdentity IdentityOf(const fs::path& path) {
  FileIdentity id;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
  }
  // A dangling link names the file it would make.
  std::error_code ec;
  const fs::path followed = fs::absolute(FollowLinks(path), ec);
  id.resolved = fs::weakly_canonical(followed, ec);
  if (ec) id.resolved = followed.lexically_normal();
  return id;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
  return (a.exists && b.exists && a.device == b.device && a.inode == b.inode) || a.resolved == b.resolved;
}

bool IsTempOf(const FileIdentity& candidate, const FileIdentity& target) {
  return candidate.resolved.parent_path() == target.resolved.parent_path() &&
         IsTempNameOf(candidate.resolved.filename().native(), target.resolved.filename().native());
}

}  // namespace

std::string SharedFileProblem(const std::vector<RunFile>& files) {
  std::vector<FileIdentity> ids;
  ids.reserve(files.size());
  for (const RunFile& f : files) ids.push_back(IdentityOf(f.path));
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      if (!files[i].written && !files[j].written) continue;  // reading one file twice harms nothing
      // The written one is named first.
      const bool iFirst = files[i].written;
      const RunFile& a = iFirst ? files[i] : files[j];
      const RunFile& b = iFirst ? files[j] : files[i];
      if (SameFile(ids[i], ids[j])) return a.name + " and " + b.name + " name the same file: " + EscapePath(a.path);
      if (files[i].withTemps && IsTempOf(ids[j], ids[i]))
        return files[j].name + " names a temp file of " + files[i].name + ": " + EscapePath(files[j].path);
      if (files[j].withTemps && IsTempOf(ids[i], ids[j]))
        return files[i].name + " names a temp file of " + files[j].name + ": " + EscapePath(files[i].path);
    }
  }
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
