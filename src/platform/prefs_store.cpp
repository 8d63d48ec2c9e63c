#include "platform/prefs_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/log.h"

namespace sc {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;
// Past this many bad entries in one file the rest are only counted, not listed.
constexpr int kMaxEntryWarnings = 20;

// All warnings of this file go through here, one line each.
void Warn(std::string_view message) { log::Warning(message); }

bool IsValidUtf8(std::string_view s);

// Makes text from a file or from the OS safe for a one-line log message: control
// characters, and every non-ASCII byte of text that is not UTF-8, become \xNN.
std::string Printable(std::string_view text) {
  const bool utf8 = IsValidUtf8(text);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || (u >= 0x80 && !utf8)) {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

std::string Quoted(std::string_view text) {
  std::string out = "'";
  out.append(Printable(text)).append("'");
  return out;
}
std::string QuotedPath(const fs::path& path) { return Quoted(std::string_view(path.native())); }

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF. The same rule the
// JSON reader applies, so every key that is stored can be written and read back.
bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
      ++i;
      continue;
    }
    int extra = 0;
    unsigned lo = 0x80, hi = 0xbf;  // allowed range of the second byte
    if (b0 >= 0xc2 && b0 <= 0xdf) {
      extra = 1;
    } else if (b0 >= 0xe0 && b0 <= 0xef) {
      extra = 2;
      if (b0 == 0xe0) lo = 0xa0;
      if (b0 == 0xed) hi = 0x9f;
    } else if (b0 >= 0xf0 && b0 <= 0xf4) {
      extra = 3;
      if (b0 == 0xf0) lo = 0x90;
      if (b0 == 0xf4) hi = 0x8f;
    } else {
      return false;
    }
    if (s.size() - i <= static_cast<std::size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      const unsigned min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xbf;
      if (b < min || b > max) return false;
    }
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

// Owns a POSIX file descriptor.
class UniqueFd {
public:
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now and reports the error close() gave (a late write error on some file systems).
  int Close() {
    const int fd = std::exchange(fd_, -1);
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
  }

private:
  int fd_;
};

// ---- reading ----

struct ReadResult {
  enum class Kind { Ok, Missing, Unusable, NotAFile } kind = Kind::Ok;
  std::string text;   // Ok: the file's bytes
  std::string error;  // otherwise: what is wrong
};

ReadResult ReadPrefsFile(const fs::path& file) {
  ReadResult result;
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) {
      result.kind = ReadResult::Kind::Missing;
    } else {
      result.kind = ReadResult::Kind::NotAFile;
      result.error = "cannot be looked at: " + ErrnoText(err);
    }
    return result;
  }
  if (!S_ISREG(st.st_mode)) {
    // A folder or a device: not ours to move aside.
    result.kind = ReadResult::Kind::NotAFile;
    result.error = "is not a regular file";
    return result;
  }
  result.kind = ReadResult::Kind::Unusable;
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileBytes) {
    result.error = "is too large (" + std::to_string(st.st_size) + " bytes, at most " +
                   std::to_string(kMaxFileBytes) + ")";
    return result;
  }
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) {
    result.error = "cannot be opened: " + ErrnoText(errno);
    return result;
  }
  // Read at most one byte past the limit, in case the file grew since stat().
  std::string text(kMaxFileBytes + 1, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = ::read(fd.get(), text.data() + got, text.size() - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      result.error = "cannot be read: " + ErrnoText(errno);
      return result;
    }
    got += static_cast<std::size_t>(n);
  }
  if (got > kMaxFileBytes) {
    result.error = "is too large (over " + std::to_string(kMaxFileBytes) + " bytes)";
    return result;
  }
  text.resize(got);
  result.kind = ReadResult::Kind::Ok;
  result.text = std::move(text);
  return result;
}

// What a JSON number in "ints" means, if it is a usable int32.
std::optional<std::int32_t> ToInt32(const Json& v, std::string& why) {
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(kMax)) return static_cast<std::int32_t>(u);
    why = "is out of the 32-bit integer range";
  } else if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    if (i >= kMin && i <= kMax) return static_cast<std::int32_t>(i);
    why = "is out of the 32-bit integer range";
  } else if (v.is_number_float()) {
    const double d = v.get<double>();
    if (!std::isfinite(d) || d != std::trunc(d)) {
      why = "is not an integer";
    } else if (d < kMin || d > kMax) {
      why = "is out of the 32-bit integer range";
    } else {
      return static_cast<std::int32_t>(d);
    }
  } else {
    why = std::string("is not a number but ") + v.type_name();
  }
  return std::nullopt;
}

// What a JSON number in "floats" means, if it is a finite float.
std::optional<float> ToFloat(const Json& v, std::string& why) {
  if (!v.is_number()) {
    why = std::string("is not a number but ") + v.type_name();
    return std::nullopt;
  }
  const double d = v.get<double>();
  if (std::isfinite(d)) {
    if (std::fabs(d) <= static_cast<double>(FLT_MAX)) return static_cast<float>(d);
    // Above FLT_MAX but below the midpoint to the next power of two still rounds to FLT_MAX.
    const double limit = static_cast<double>(FLT_MAX) + std::ldexp(1.0, 103);
    if (std::fabs(d) < limit) return std::signbit(d) ? -FLT_MAX : FLT_MAX;
  }
  why = "is out of the float range";
  return std::nullopt;
}

// ---- writing ----

// Writes text to file so that the file holds either its old or its new content at every
// moment. Returns an error message, empty on success.
std::string WriteAtomically(const fs::path& file, const std::string& text) {
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return "cannot create folder " + QuotedPath(dir) + ": " + ec.message();

  fs::path temp = file;
  temp += ".tmp-" + std::to_string(::getpid());

  UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd.valid()) {
    const int err = errno;
    return "cannot create " + QuotedPath(temp) + ": " + ErrnoText(err);
  }
  auto fail = [&](std::string what, int err) {
    fd.Close();
    ::unlink(temp.c_str());
    return what + " " + QuotedPath(temp) + ": " + ErrnoText(err);
  };
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd.get(), text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("cannot write", errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd.get()) != 0) return fail("cannot sync", errno);
  if (const int err = fd.Close(); err != 0) return fail("cannot close", err);
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    return "cannot replace the file: " + ErrnoText(err);
  }
  // Make the rename itself durable. Some file systems cannot sync a folder (EINVAL); the
  // new content is in place either way.
  UniqueFd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dirFd.valid() && ::fsync(dirFd.get()) != 0) {
    const int err = errno;
    if (err != EINVAL && err != ENOTSUP) return "written, but cannot sync folder " + QuotedPath(dir) + ": " + ErrnoText(err);
  }
  return {};
}

std::string Serialize(const detail::PrefsTable::Map& entries) {
  Json ints = Json::object();
  Json floats = Json::object();
  for (const auto& [key, value] : entries) {
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
      ints[key] = *i;
    } else {
      // Widened to double, which the JSON writer prints so that it parses back exactly.
      floats[key] = static_cast<double>(std::get<float>(value));
    }
  }
  Json root = Json::object();
  root["floats"] = std::move(floats);
  root["ints"] = std::move(ints);
  return root.dump(2) + "\n";
}

}  // namespace

// ---- PrefsTable ----

namespace detail {

int PrefsTable::GetInt(std::string_view key, int defaultValue) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return defaultValue;
  const auto* v = std::get_if<std::int32_t>(&it->second);
  return v != nullptr ? *v : defaultValue;
}

float PrefsTable::GetFloat(std::string_view key, float defaultValue) const {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return defaultValue;
  const auto* v = std::get_if<float>(&it->second);
  return v != nullptr ? *v : defaultValue;
}

bool PrefsTable::AcceptKey(std::string_view key) {
  if (IsValidUtf8(key)) return true;
  Warn("preference key " + Quoted(key) + " is not valid UTF-8; value not stored");
  return false;
}

bool PrefsTable::SetInt(std::string_view key, int value) {
  const auto it = entries_.find(key);
  if (it != entries_.end()) {
    const auto* old = std::get_if<std::int32_t>(&it->second);
    if (old != nullptr && *old == value) return false;
    it->second = std::int32_t{value};
    return true;
  }
  if (!AcceptKey(key)) return false;
  entries_.emplace(std::string(key), std::int32_t{value});
  return true;
}

bool PrefsTable::SetFloat(std::string_view key, float value) {
  if (!std::isfinite(value)) {
    if (warnedNonFinite_.find(key) == warnedNonFinite_.end()) {
      warnedNonFinite_.emplace(key);
      Warn("preference " + Quoted(key) + ": cannot store " + (std::isnan(value) ? "NaN" : "an infinite float") +
           "; keeping the previous value");
    }
    return false;
  }
  const auto it = entries_.find(key);
  if (it != entries_.end()) {
    // Compared by bits, so 0.0f and -0.0f count as different values.
    const auto* old = std::get_if<float>(&it->second);
    if (old != nullptr && std::bit_cast<std::uint32_t>(*old) == std::bit_cast<std::uint32_t>(value)) return false;
    it->second = value;
    return true;
  }
  if (!AcceptKey(key)) return false;
  entries_.emplace(std::string(key), value);
  return true;
}

bool PrefsTable::Delete(std::string_view key) {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

bool PrefsTable::Has(std::string_view key) const { return entries_.find(key) != entries_.end(); }

}  // namespace detail

// ---- MemoryPrefsStore ----

int MemoryPrefsStore::GetInt(std::string_view key, int defaultValue) const { return table_.GetInt(key, defaultValue); }
float MemoryPrefsStore::GetFloat(std::string_view key, float defaultValue) const {
  return table_.GetFloat(key, defaultValue);
}
void MemoryPrefsStore::SetInt(std::string_view key, int value) { table_.SetInt(key, value); }
void MemoryPrefsStore::SetFloat(std::string_view key, float value) { table_.SetFloat(key, value); }
void MemoryPrefsStore::DeleteKey(std::string_view key) { table_.Delete(key); }
bool MemoryPrefsStore::HasKey(std::string_view key) const { return table_.Has(key); }

// ---- JsonPrefsStore ----

JsonPrefsStore::JsonPrefsStore(std::filesystem::path file) : file_(std::move(file)) {
  Load();
  writer_ = std::jthread([this](std::stop_token stop) { WriterLoop(std::move(stop)); });
}

JsonPrefsStore::~JsonPrefsStore() {
  Flush();
  // writer_ is destroyed first: it asks the thread to stop and joins it.
}

std::filesystem::path JsonPrefsStore::DefaultPath() {
  const fs::path leaf = fs::path("snake-climb") / "prefs.json";
  // A relative XDG_DATA_HOME is invalid by the XDG rules and ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
    const fs::path base(xdg);
    if (base.is_absolute()) return base / leaf;
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return fs::path(home) / ".local" / "share" / leaf;
  }
  return fs::path("prefs.json");
}

void JsonPrefsStore::Load() {
  ReadResult read = ReadPrefsFile(file_);
  switch (read.kind) {
    case ReadResult::Kind::Missing:
      return;
    case ReadResult::Kind::NotAFile:
      Warn("prefs file " + QuotedPath(file_) + " " + read.error + "; starting with defaults");
      return;
    case ReadResult::Kind::Unusable:
    case ReadResult::Kind::Ok:
      break;
  }

  Json root;
  if (read.kind == ReadResult::Kind::Ok) {
    try {
      // The JSON reader takes a NUL byte for the end of input and would accept whatever
      // follows it (e.g. the zero-filled tail a crash can leave).
      if (read.text.find('\0') != std::string::npos) throw std::runtime_error("contains a NUL byte");
      root = Json::parse(read.text);
      if (!root.is_object()) {
        read.error = std::string("is not a JSON object but ") + root.type_name();
      } else {
        for (const char* section : {"ints", "floats"}) {
          const auto it = root.find(section);
          if (it != root.end() && !it->is_object()) {
            read.error = std::string("has \"") + section + "\" that is not an object but " + it->type_name();
            break;
          }
        }
      }
    } catch (const std::exception& e) {
      read.error = std::string("is not valid JSON (") + e.what() + ")";
    }
  }

  if (!read.error.empty()) {
    // Keep the file aside for a person to look at; the next write starts a fresh one.
    fs::path bad = file_;
    bad += ".bad";
    std::string outcome;
    if (::rename(file_.c_str(), bad.c_str()) == 0) {
      outcome = "moved it to " + QuotedPath(bad);
    } else {
      const int err = errno;
      outcome = "could not move it to " + QuotedPath(bad) + ": " + ErrnoText(err);
    }
    Warn("prefs file " + QuotedPath(file_) + " " + Printable(read.error) + "; " + outcome + "; starting with defaults");
    return;
  }

  static const Json kEmpty = Json::object();
  const auto section = [&root](const char* name) -> const Json& {
    const auto it = root.find(name);
    return it != root.end() ? *it : kEmpty;
  };
  const Json& ints = section("ints");
  const Json& floats = section("floats");

  int badCount = 0;
  const auto dropped = [&](const std::string& key, const std::string& why) {
    if (++badCount <= kMaxEntryWarnings) {
      Warn("prefs file " + QuotedPath(file_) + ": dropped " + Quoted(key) + ", which " + why);
    }
  };

  for (const auto& [key, value] : root.items()) {
    if (key != "ints" && key != "floats") dropped(key, "is not a known section");
  }
  for (const auto& [key, value] : ints.items()) {
    if (floats.contains(key)) {
      dropped(key, "is both in \"ints\" and in \"floats\"");
      continue;
    }
    std::string why;
    if (const auto v = ToInt32(value, why)) {
      table_.Load(key, *v);
    } else {
      dropped(key, "is in \"ints\" and " + why);
    }
  }
  for (const auto& [key, value] : floats.items()) {
    if (ints.contains(key)) continue;  // reported above
    std::string why;
    if (const auto v = ToFloat(value, why)) {
      table_.Load(key, *v);
    } else {
      dropped(key, "is in \"floats\" and " + why);
    }
  }
  if (badCount > kMaxEntryWarnings) {
    Warn("prefs file " + QuotedPath(file_) + ": dropped " + std::to_string(badCount - kMaxEntryWarnings) +
         " more bad entries");
  }
}

int JsonPrefsStore::GetInt(std::string_view key, int defaultValue) const { return table_.GetInt(key, defaultValue); }
float JsonPrefsStore::GetFloat(std::string_view key, float defaultValue) const {
  return table_.GetFloat(key, defaultValue);
}
void JsonPrefsStore::SetInt(std::string_view key, int value) { dirty_ |= table_.SetInt(key, value); }
void JsonPrefsStore::SetFloat(std::string_view key, float value) { dirty_ |= table_.SetFloat(key, value); }
void JsonPrefsStore::DeleteKey(std::string_view key) { dirty_ |= table_.Delete(key); }
bool JsonPrefsStore::HasKey(std::string_view key) const { return table_.Has(key); }

void JsonPrefsStore::EndFrame() {
  if (dirty_) HandOver();
}

void JsonPrefsStore::HandOver() {
  std::string text = Serialize(table_.entries());
  {
    const std::lock_guard lock(mutex_);
    pendingText_ = std::move(text);  // an older text not yet taken is simply replaced
    ++handedSeq_;
  }
  dirty_ = false;
  wake_.notify_one();
}

void JsonPrefsStore::Flush() {
  if (dirty_) HandOver();
  std::unique_lock lock(mutex_);
  const std::uint64_t target = handedSeq_;
  written_.wait(lock, [&] { return writtenSeq_ >= target; });
}

void JsonPrefsStore::WriterLoop(std::stop_token stop) {
  // The last failure reported; the same failure again is not repeated until a write works.
  std::string lastError;
  std::unique_lock lock(mutex_);
  while (wake_.wait(lock, stop, [&] { return handedSeq_ > writtenSeq_; })) {
    const std::string text = std::move(pendingText_);
    pendingText_.clear();
    const std::uint64_t seq = handedSeq_;
    lock.unlock();

    std::string error;
    try {
      error = WriteAtomically(file_, text);
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (error.empty()) {
      lastError.clear();
    } else if (error != lastError) {
      lastError = error;
      Warn("cannot save prefs file " + QuotedPath(file_) + ": " + Printable(error) +
           "; the values are kept in memory and saved on the next change");
    }

    lock.lock();
    writtenSeq_ = seq;
    written_.notify_all();
  }
}

}  // namespace sc
