#include "platform/io/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <system_error>
#include <utility>

#include "platform/core/text_escape.h"
#include "platform/io/file_checks.h"

namespace sc {
namespace {

namespace fs = std::filesystem;

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

fs::path FolderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

}  // namespace

fs::path TempPathFor(const fs::path& target) {
  fs::path temp = target;
  temp += TempSuffix();
  return temp;
}

std::string TempSuffix() { return std::string(kTempMark) + std::to_string(::getpid()); }

bool IsTempNameOf(std::string_view name, std::string_view targetName) {
  if (name.size() <= targetName.size() + kTempMark.size()) return false;
  if (!name.starts_with(targetName) || name.substr(targetName.size(), kTempMark.size()) != kTempMark) return false;
  return name.substr(targetName.size() + kTempMark.size()).find_first_not_of("0123456789") == std::string_view::npos;
}

void RemoveStaleTemps(const fs::path& target) {
  const std::string targetName = target.filename().native();
  std::error_code ec;
  for (fs::directory_iterator it(FolderOf(target), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().native();
    if (!IsTempNameOf(name, targetName)) continue;
    const std::string_view digits = std::string_view(name).substr(targetName.size() + kTempMark.size());
    pid_t pid = 0;
    const auto [last, err] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (err != std::errc{} || last != digits.data() + digits.size() || pid <= 0 || pid == ::getpid()) continue;
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // still running, or not ours to ask about
    std::error_code typeEc;
    if (!fs::is_regular_file(it->symlink_status(typeEc))) continue;
    std::error_code removeEc;
    fs::remove(it->path(), removeEc);
  }
}

AtomicFile::AtomicFile(const fs::path& path, AtomicWriteOptions options)
    : target_(FollowLinks(path)), options_(std::move(options)) {
  // A folder is left to rename(), which refuses to replace one (EISDIR).
  std::error_code typeEc;
  if (std::string problem = ReplaceableFileProblem(target_); !problem.empty() && !fs::is_directory(target_, typeEc)) {
    error_ = QuotePath(target_) + " " + problem + " and is left as it is";
    return;
  }
  const fs::path dir = FolderOf(target_);
  if (options_.makeFolder) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
      error_ = "cannot create folder " + QuotePath(dir) + ": " + ec.message();
      return;
    }
  }
  temp_ = TempPathFor(target_);
  // A leftover of that name (a dead run with the same pid) is removed first, and the temp
  // is made fresh: never written through a link or into a FIFO someone put there.
  ::unlink(temp_.c_str());
  fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd_ < 0) {
    error_ = "cannot create temp file " + QuotePath(temp_) + ": " + ErrnoText(errno);
    return;
  }
  tempMade_ = true;
  // The new file keeps the old one's permissions (a private file stays private).
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd_, st.st_mode & 0777);
}

AtomicFile::~AtomicFile() { Discard(); }

void AtomicFile::Discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (std::exchange(tempMade_, false)) ::unlink(temp_.c_str());
}

void AtomicFile::Fail(std::string why) {
  error_ = std::move(why);
  Discard();
}

bool AtomicFile::Write(std::string_view bytes) {
  if (!error_.empty() || fd_ < 0) return false;
  while (!bytes.empty()) {
    const ssize_t n =
        options_.write ? options_.write(fd_, bytes.data(), bytes.size()) : ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(ErrnoText(errno));
      return false;
    }
    if (n == 0) {  // no progress and no error: treat it as the disk being full
      Fail(ErrnoText(ENOSPC));
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string AtomicFile::Commit() {
  if (!error_.empty()) return error_;
  if (fd_ < 0) return error_ = "already committed";
  if ((options_.fsync ? options_.fsync(fd_) : ::fsync(fd_)) != 0) {
    Fail(ErrnoText(errno));
    return error_;
  }
  // close() can report a late write error on some file systems.
  if (::close(std::exchange(fd_, -1)) != 0) {
    Fail(ErrnoText(errno));
    return error_;
  }
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    Fail("cannot replace it: " + ErrnoText(errno));
    return error_;
  }
  tempMade_ = false;
  // Makes the rename itself durable. Some file systems cannot sync a folder (EINVAL); the
  // new content is in place either way.
  const fs::path dir = FolderOf(target_);
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    const int synced = ::fsync(dirFd);
    const int err = errno;
    ::close(dirFd);
    if (synced != 0 && err != EINVAL && err != ENOTSUP)
      return error_ = "written, but cannot sync folder " + QuotePath(dir) + ": " + ErrnoText(err);
  }
  return {};
}

std::string WriteFileAtomically(const fs::path& path, std::string_view bytes, AtomicWriteOptions options) {
  AtomicFile file(path, std::move(options));
  file.Write(bytes);
  return file.Commit();
}

}  // namespace sc
