#include "platform/io/prefs_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/text_escape.h"
#include "platform/io/atomic_file.h"
#include "platform/io/file_checks.h"

namespace sc {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr std::uintmax_t kMaxFileBytes = 1024 * 1024;
// Past this many bad entries in one file the rest are only counted, not listed.
constexpr int kMaxEntryWarnings = 20;

// All warnings of this file go through here, one line each.
void Warn(std::string_view message) { log::Warning(message); }

std::string ErrnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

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
    result.error =
        "is too large (" + std::to_string(st.st_size) + " bytes, at most " + std::to_string(kMaxFileBytes) + ")";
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

// A JSON number as the grammar has it: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool IsJsonNumber(std::string_view t) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    return i > from;
  };
  if (i < t.size() && t[i] == '-') ++i;
  if (i < t.size() && t[i] == '0') {
    ++i;
  } else if (!digits()) {
    return false;
  }
  if (i < t.size() && t[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == t.size();
}

// The JSON reader refuses a whole document for one number beyond the double range (1e400,
// a 400-digit integer). Such numbers are put down as +-1e308 here, outside strings only, so
// the entry is dropped as out of range on its own and the rest of the file is kept.
std::string CapHugeNumbers(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      std::size_t j = i + 1;
      while (j < text.size() && text[j] != '"') j += text[j] == '\\' ? 2 : 1;
      j = std::min(j + 1, text.size());
      out.append(text.substr(i, j - i));
      i = j;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      std::size_t j = i;
      while (j < text.size() && std::string_view("+-.0123456789eE").find(text[j]) != std::string_view::npos) ++j;
      const std::string_view token = text.substr(i, j - i);
      // Only a number that parses to infinity is beyond the range; tiny ones read as 0.
      const bool huge = IsJsonNumber(token) && std::isinf(std::strtod(std::string(token).c_str(), nullptr));
      out.append(huge ? (c == '-' ? "-1e308" : "1e308") : token);
      i = j;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

// ---- writing ----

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
  Warn("preference key " + QuoteText(key) + " is not valid UTF-8; value not stored");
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
  Insert(key, std::int32_t{value});
  return true;
}

bool PrefsTable::SetFloat(std::string_view key, float value) {
  if (!std::isfinite(value)) {
    if (warnedNonFinite_.find(key) == warnedNonFinite_.end()) {
      warnedNonFinite_.emplace(key);
      Warn("preference " + QuoteText(key) + ": cannot store " + (std::isnan(value) ? "NaN" : "an infinite float") +
           "; keeping the previous value");
    }
    return false;
  }
  const auto it = entries_.find(key);
  if (it != entries_.end()) {
    // Compared by bits, so 0.0f and -0.0f count as different values.
    const auto* old = std::get_if<float>(&it->second);
    if (old != nullptr && std::memcmp(old, &value, sizeof value) == 0) return false;  // the same bits
    it->second = value;
    return true;
  }
  if (!AcceptKey(key)) return false;
  Insert(key, value);
  return true;
}

bool PrefsTable::Delete(std::string_view key) {
  const auto it = entries_.find(key);
  if (it == entries_.end()) return false;
  if (spare_.size() < kSpareEntries)
    spare_.push_back(entries_.extract(it));
  else
    entries_.erase(it);
  return true;
}

void PrefsTable::Insert(std::string_view key, Value value) {
  const auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const Map::node_type& n) { return n.key() == key; });
  if (kept != kept_.end()) {
    Map::node_type node = std::move(*kept);
    kept_.erase(kept);
    node.mapped() = value;
    entries_.insert(std::move(node));
    return;
  }
  if (spare_.empty()) {
    entries_.emplace(std::string(key), value);
    return;
  }
  // The node of this very key if it was deleted, else one whose key has room for it.
  auto pick = std::find_if(spare_.begin(), spare_.end(), [&](const Map::node_type& n) { return n.key() == key; });
  if (pick == spare_.end())
    pick = std::find_if(spare_.begin(), spare_.end(),
                        [&](const Map::node_type& n) { return n.key().capacity() >= key.size(); });
  if (pick == spare_.end()) pick = spare_.begin();
  Map::node_type node = std::move(*pick);
  spare_.erase(pick);
  node.key().assign(key);  // within the old key's capacity (kept for any), no allocation
  node.mapped() = value;
  entries_.insert(std::move(node));
}

bool PrefsTable::Has(std::string_view key) const { return entries_.find(key) != entries_.end(); }

void PrefsTable::KeepRoomFor(std::string_view key) {
  const auto hasKey = [&](const Map::node_type& n) { return n.key() == key; };
  if (Has(key) || std::any_of(kept_.begin(), kept_.end(), hasKey) || std::any_of(spare_.begin(), spare_.end(), hasKey))
    return;
  Map made;
  kept_.push_back(made.extract(made.emplace(std::string(key), Value{}).first));
}

}  // namespace detail

// ---- MemoryPrefsStore ----

int MemoryPrefsStore::GetInt(std::string_view key, int defaultValue) const { return table_.GetInt(key, defaultValue); }
float MemoryPrefsStore::GetFloat(std::string_view key, float defaultValue) const {
  return table_.GetFloat(key, defaultValue);
}
void MemoryPrefsStore::SetInt(std::string_view key, int value) {
  if (table_.SetInt(key, value)) Changed();
}
void MemoryPrefsStore::SetFloat(std::string_view key, float value) {
  if (table_.SetFloat(key, value)) Changed();
}
void MemoryPrefsStore::DeleteKey(std::string_view key) {
  if (table_.Delete(key)) Changed();
}
bool MemoryPrefsStore::HasKey(std::string_view key) const { return table_.Has(key); }
void MemoryPrefsStore::KeepRoomFor(std::string_view key) { table_.KeepRoomFor(key); }

// ---- JsonPrefsStore ----

JsonPrefsStore::JsonPrefsStore(std::filesystem::path file, WriteOn writeOn)
    : file_(std::move(file)), writeOn_(kWriterThreads ? writeOn : WriteOn::FrameThread) {
  // Temps are written beside the link's target; earlier builds wrote them beside the link.
  const fs::path target = FollowLinks(file_);
  RemoveStaleTemps(target);
  if (target != file_) RemoveStaleTemps(file_);
  Load();
  if (writeOn_ == WriteOn::WriterThread)
    writer_ = WriterThread([this](StopToken stop) { WriterLoop(std::move(stop)); });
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
      Warn("prefs file " + QuotePath(file_) + " " + read.error + "; starting with defaults");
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
      root = Json::parse(CapHugeNumbers(read.text));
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
    // Keep the file aside for a person to look at; the next write starts a fresh one. A
    // link's target is what is damaged: it goes aside and the link stays, to name the
    // fresh file written at the target.
    const fs::path damaged = FollowLinks(file_);
    fs::path bad = damaged;
    bad += ".bad";
    std::string outcome;
    if (::rename(damaged.c_str(), bad.c_str()) == 0) {
      outcome = "moved it to " + QuotePath(bad);
    } else {
      const int err = errno;
      outcome = "could not move it to " + QuotePath(bad) + ": " + ErrnoText(err);
    }
    Warn("prefs file " + QuotePath(file_) + " " + EscapeText(read.error) + "; " + outcome + "; starting with defaults");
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
      Warn("prefs file " + QuotePath(file_) + ": dropped " + QuoteText(key) + ", which " + why);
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
    Warn("prefs file " + QuotePath(file_) + ": dropped " + std::to_string(badCount - kMaxEntryWarnings) +
         " more bad entries");
  }
}

int JsonPrefsStore::GetInt(std::string_view key, int defaultValue) const { return table_.GetInt(key, defaultValue); }
float JsonPrefsStore::GetFloat(std::string_view key, float defaultValue) const {
  return table_.GetFloat(key, defaultValue);
}
void JsonPrefsStore::SetInt(std::string_view key, int value) {
  if (table_.SetInt(key, value)) Mark();
}
void JsonPrefsStore::SetFloat(std::string_view key, float value) {
  if (table_.SetFloat(key, value)) Mark();
}
void JsonPrefsStore::DeleteKey(std::string_view key) {
  if (table_.Delete(key)) Mark();
}

void JsonPrefsStore::Mark() {
  dirty_ = true;
  Changed();
}
bool JsonPrefsStore::HasKey(std::string_view key) const { return table_.Has(key); }
void JsonPrefsStore::KeepRoomFor(std::string_view key) { table_.KeepRoomFor(key); }

void JsonPrefsStore::EndFrame() {
  if (dirty_) HandOver();
}

void JsonPrefsStore::HandOver() {
  std::string text = Serialize(table_.entries());
  if (writeOn_ == WriteOn::FrameThread) {
    dirty_ = false;
    Write(text, lastError_);
    return;
  }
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
  if (writeOn_ == WriteOn::FrameThread) return;
  std::unique_lock lock(mutex_);
  const std::uint64_t target = handedSeq_;
  written_.wait(lock, [&] { return writtenSeq_ >= target; });
}

void JsonPrefsStore::WriterLoop([[maybe_unused]] StopToken stop) {
#if defined(__cpp_lib_jthread)
  // The last failure reported; the same failure again is not repeated until a write works.
  std::string lastError;
  std::unique_lock lock(mutex_);
  while (wake_.wait(lock, stop, [&] { return handedSeq_ > writtenSeq_; })) {
    const std::string text = std::move(pendingText_);
    pendingText_.clear();
    const std::uint64_t seq = handedSeq_;
    lock.unlock();

    Write(text, lastError);

    lock.lock();
    writtenSeq_ = seq;
    written_.notify_all();
  }
#endif
}

// One text to the file; a failure is reported once until a write works again.
void JsonPrefsStore::Write(const std::string& text, std::string& lastError) {
  std::string error;
  try {
    error = WriteFileAtomically(file_, text, {.makeFolder = true});
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (error.empty()) {
    lastError.clear();
  } else if (error != lastError) {
    lastError = error;
    Warn("cannot save prefs file " + QuotePath(file_) + ": " + EscapeText(error) +
         "; the values are kept in memory and saved on the next change");
  }
}

}  // namespace sc
