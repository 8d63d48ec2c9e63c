#pragma once
// Player preferences: int32 and float32 values by text key, kept between runs.
//
// The game talks to PrefsStore only. MemoryPrefsStore keeps everything in memory (tests,
// headless runs); JsonPrefsStore keeps a human-readable JSON file and writes it on a
// background thread so a frame never waits for the disk.
//
// Shared rules of both stores:
// - A key holds an int or a float, never both: setting the other type replaces it, and a
//   read of the wrong type returns the caller's default.
// - Keys must be valid UTF-8 (they become JSON strings); a set with any other key is
//   refused with a warning.
// - Floats that are NaN or infinite cannot be stored in JSON: SetFloat refuses them with
//   a warning and the key keeps whatever it held before. Every finite float reads back
//   bit-identical, -0.0f and denormals included.
// - Stores are used from one thread (the frame thread); they are not safe to share.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/core/writer_thread.h"

namespace sc {

static_assert(sizeof(int) == 4, "preferences hold 32-bit integers");

// The five operations the game uses, by key.
class PrefsStore {
 public:
  virtual ~PrefsStore() = default;
  virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
  virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual bool HasKey(std::string_view key) const = 0;
  // A key the game may set for the first time in play: the memory of its entry is made now,
  // so that first set allocates nothing. The key stays unset (reads give their defaults).
  virtual void KeepRoomFor(std::string_view /*key*/) {}
  virtual void EndFrame() {}  // called once at the end of every frame
  virtual void Flush() {}     // blocks until everything written has reached the disk
  // Goes up with every change of a value (never for a set that changes nothing), so a
  // reader that shows stored values each frame can keep what it read until it moves. A
  // store calls Changed() whenever its table changes.
  std::uint64_t revision() const { return revision_; }

 protected:
  void Changed() { ++revision_; }

 private:
  std::uint64_t revision_ = 1;
};

// Tells a reader whether a store has changed since the reader last looked: values read
// then still hold while Changed() is false. The first look always reports a change.
class PrefsWatch {
 public:
  bool Changed(const PrefsStore& store) {
    if (&store == store_ && store.revision() == revision_) return false;
    store_ = &store;
    revision_ = store.revision();
    return true;
  }

 private:
  const PrefsStore* store_ = nullptr;
  std::uint64_t revision_ = 0;
};

namespace detail {

// The key -> value table both stores share, with the rules above. Setters return true
// when the table changed (so a store can skip writing when nothing did).
class PrefsTable {
 public:
  using Value = std::variant<std::int32_t, float>;
  using Map = std::map<std::string, Value, std::less<>>;

  PrefsTable() { spare_.reserve(kSpareEntries); }

  int GetInt(std::string_view key, int defaultValue) const;
  float GetFloat(std::string_view key, float defaultValue) const;
  bool SetInt(std::string_view key, int value);
  bool SetFloat(std::string_view key, float value);
  bool Delete(std::string_view key);
  bool Has(std::string_view key) const;
  void KeepRoomFor(std::string_view key);

  const Map& entries() const { return entries_; }
  // Puts a value read from a file; the caller has already checked key and value.
  void Load(std::string key, Value value) { entries_.insert_or_assign(std::move(key), value); }

 private:
  bool AcceptKey(std::string_view key);
  void Insert(std::string_view key, Value value);  // a new entry, in a spare node if one is kept

  // Entries the game deletes and sets again (a power's count while it runs) take the node
  // of a deleted one back instead of a new allocation each time.
  static constexpr std::size_t kSpareEntries = 8;
  std::vector<Map::node_type> spare_;
  // Nodes made ahead for keys not yet set (KeepRoomFor), each taken only by its own key.
  std::vector<Map::node_type> kept_;
  Map entries_;
  // Keys already warned about for a non-finite float, so a value set every frame does not
  // flood the log.
  std::set<std::string, std::less<>> warnedNonFinite_;
};

}  // namespace detail

// In-memory store, for tests and runs that must not touch the disk.
class MemoryPrefsStore final : public PrefsStore {
 public:
  int GetInt(std::string_view key, int defaultValue = 0) const override;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
  void SetInt(std::string_view key, int value) override;
  void SetFloat(std::string_view key, float value) override;
  void DeleteKey(std::string_view key) override;
  bool HasKey(std::string_view key) const override;
  void KeepRoomFor(std::string_view key) override;

 private:
  detail::PrefsTable table_;
};

// Store backed by one JSON file:
//   {"floats": {"BESTSCORE_NEW": 1234.5}, "ints": {"Sound": 1}}
// pretty-printed with sorted keys so a person can read and edit it.
//
// Loading happens in the constructor. A missing file means an empty store. A file that
// cannot be used as a whole (unreadable, not JSON, wrong shape, over 1 MiB) is renamed to
// "<file>.bad" with one warning and the store starts empty (a link's target is renamed to
// "<target>.bad" and the link stays). Single bad entries (an int out
// of int32 range or not integral, a number beyond the float or double range, a
// non-number, a key present in both sections) are
// dropped with a warning each and the rest is kept; the file is left as it is until the
// next change rewrites it. Ints written as integral JSON floats (e.g. 3.0) are accepted.
//
// Changes only mark the store dirty. EndFrame() turns the table into JSON text and hands it
// to a writer thread, which writes the newest text it holds (older unwritten texts are
// skipped), so there is at most one write per frame and none when nothing changed. Each
// write is atomic (platform/io/atomic_file.h: temp file "<file>.tmp-<pid>" in the same
// folder, fsync, rename, fsync of the folder), so a kill at any moment leaves the old file
// or the new one. A failed write logs a warning naming the file and the OS error; the
// values stay in memory and the next change tries again. Use one store per file within a
// process. Where there are no threads (the browser build), WriteOn::FrameThread writes each
// text at once, in EndFrame or Flush, with the same rules.
//
// A symbolic link is followed: its target is replaced (temp file in the target's folder)
// and the link stays a link. A path that names anything but a regular file (a device, a
// FIFO, a socket, a folder) is never replaced: loading starts with defaults and every save
// fails with a warning. At construction, temp files "<file>.tmp-<pid>" that a process now
// gone left beside the file are removed; nothing else in the folder is touched.
class JsonPrefsStore final : public PrefsStore {
 public:
  enum class WriteOn { WriterThread, FrameThread };
  explicit JsonPrefsStore(std::filesystem::path file, WriteOn writeOn = WriteOn::WriterThread);  // loads at once
  ~JsonPrefsStore() override;                                                                    // flushes
  JsonPrefsStore(const JsonPrefsStore&) = delete;
  JsonPrefsStore& operator=(const JsonPrefsStore&) = delete;

  // $XDG_DATA_HOME/snake-climb/prefs.json; ~/.local/share/snake-climb/prefs.json when
  // XDG_DATA_HOME is unset, empty or relative; prefs.json in the current folder when HOME
  // is unset or empty too.
  static std::filesystem::path DefaultPath();
  const std::filesystem::path& path() const { return file_; }

  int GetInt(std::string_view key, int defaultValue = 0) const override;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;
  void SetInt(std::string_view key, int value) override;
  void SetFloat(std::string_view key, float value) override;
  void DeleteKey(std::string_view key) override;
  bool HasKey(std::string_view key) const override;
  void KeepRoomFor(std::string_view key) override;
  void EndFrame() override;
  // Hands over unsaved changes (even without an EndFrame) and waits until they were written
  // or the write failed.
  void Flush() override;

 private:
  void Load();
  void Mark();  // a change: to be written, and the revision moves
  void HandOver();
  void WriterLoop(StopToken stop);
  void Write(const std::string& text, std::string& lastError);

  const std::filesystem::path file_;
  const WriteOn writeOn_;
  std::string lastError_;  // FrameThread: the failure last reported
  detail::PrefsTable table_;
  bool dirty_ = false;

  // Shared with the writer thread, guarded by mutex_.
  std::mutex mutex_;
  std::condition_variable_any wake_;  // writer: new text or stop
  std::condition_variable written_;   // Flush: a write finished
  std::string pendingText_;
  std::uint64_t handedSeq_ = 0;   // number of the newest text handed over
  std::uint64_t writtenSeq_ = 0;  // number of the newest text written (or failed)

  // Last member: joined first on destruction, while everything above still exists.
  WriterThread writer_;
};

}  // namespace sc
