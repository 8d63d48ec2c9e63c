#pragma once
// Checks on the files the game is pointed at from outside (--prefs, --screenshot,
// --events, --settings), so that a device, a FIFO, a socket or a folder is refused with a
// clear message instead of being replaced by a write or blocking a read, and two options
// that name one file are refused before either is written.
//
// Every problem is a short text to put after the file's name, such as
// "is a FIFO, not a regular file"; an empty text means no problem.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

// Follows a chain of symbolic links to the path it ends at, which may not exist yet (a
// link to a file still to be made). Paths that are not links come back unchanged.
std::filesystem::path FollowLinks(const std::filesystem::path& path);

// Empty when `path` (links followed) is missing, cannot be reached, or is a regular file:
// nothing but a regular file could be replaced there. Otherwise what it is instead (or
// that its name is too long).
std::string ReplaceableFileProblem(const std::filesystem::path& path);

// Empty when a new file can be put at `path` (links followed) by writing
// "<path><tempSuffix>" beside it and renaming: not something other than a regular file,
// an existing writable folder, names within the system's limits.
std::string NewFileProblem(const std::filesystem::path& path, std::string_view tempSuffix);

// One file a run reads or writes, under the name the player knows it by ("--record", "the
// prefs file").
struct RunFile {
  std::string name;
  std::filesystem::path path;
  bool written = false;
  bool withTemps = false;  // written through temps "<target>.tmp-<pid>" (platform/io/atomic_file.h)
};

// Empty when no file the run writes is also one it reads or another it writes. Files are
// compared by device and inode (links followed) and, for files not made yet, by the path
// made absolute with its links and ".." resolved; a name of one of the temps of a file
// written through temps counts too. Otherwise one line naming the first such pair:
// "--record and --settings name the same file: s.json".
std::string SharedFileProblem(const std::vector<RunFile>& files);

// Reads a whole regular file of at most maxBytes. Anything else (missing, a FIFO, a
// folder, too large, unreadable) gives an error text; the read never blocks on a FIFO.
struct FileText {
  std::string text;
  std::string error;      // empty on success
  bool tooLarge = false;  // the error is the size limit
};
FileText ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

}  // namespace sc
