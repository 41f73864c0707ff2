// The file facilities the target image needs, behind small interfaces so
// that each host writes only its system calls, and tests can inject faults a
// real disk will not produce on demand. What a save does with them (the
// strategy, the rewrite in place, the sibling's names) is written once, in
// target/replacement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What tells one state of a file from another: which file it is, how long it
// is, when it was last written and when its status last changed. Nobody can
// set the change time back, as a write time can be. A save goes only over
// the file it loaded.
struct FileStamp {
  std::uint64_t volume = 0;   // the device or volume that holds the file
  std::uint64_t file_id = 0;  // the file's number there (inode, file index)
  std::int64_t size = 0;
  std::int64_t modified = 0;  // the last write, in the host's own clock ticks
  std::int64_t changed = 0;   // the last change of data or status, in the same ticks
  std::uint32_t permissions = 0;  // the POSIX mode bits, set-id bits included (0 where there are none)
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
  bool same_file(const FileStamp& other) const { return volume == other.volume && file_id == other.file_id; }
};

// The target opened for reading. Its stamp is taken from the descriptor it
// reads, so that the stamp and the bytes are of one file.
class FileReader {
 public:
  virtual ~FileReader() = default;
  // Reads `count` bytes, fewer only at the end of the file; -1 on error.
  long read(std::uint8_t* buffer, std::size_t count);
  // The stamp of the file this reader has open.
  virtual FileStamp stamp() const = 0;

 protected:
  // One call of the host's: up to `count` bytes, 0 at the end, -1 on error.
  virtual long read_some(std::uint8_t* buffer, std::size_t count) = 0;
};

// A file as a run last knew it: its stamp and its bytes.
struct FileState {
  FileStamp stamp;
  std::vector<std::uint8_t> bytes;
};

// New contents for a file, written in pieces. Until commit() succeeds the old
// contents count; dropping an uncommitted replacement abandons it.
class FileReplacement {
 public:
  virtual ~FileReplacement() = default;
  // Writes all bytes or returns false.
  virtual bool write(const std::uint8_t* bytes, std::size_t count) = 0;
  virtual bool commit() = 0;
  // After a failed attempt that changed the file (bytes written in place, or
  // the rename done): what the name holds now. Empty when the attempt left
  // the file as it was, or when what it left cannot be known.
  virtual std::optional<FileState> state_after_failure() const = 0;
};

// Why a replacement could not begin.
enum class ReplaceRefusal {
  cannot_open,  // the file takes no writing: read-only, or no right to it
  changed,      // the name no longer holds the file as it was loaded
  failed,       // the host could not prepare the new contents
};

struct ReplacementStart {
  std::unique_ptr<FileReplacement> replacement;  // null when refused
  ReplaceRefusal refusal = ReplaceRefusal::failed;
};

// How a sibling's commit ended.
enum class CommitOutcome {
  done,
  failed,
  rewrite_in_place,  // the sibling cannot be the target's twin, or cannot take its place
};

// New contents beside the target, written from the start and put in the
// target's place in one step by commit(). Removed when dropped before that.
class Sibling {
 public:
  virtual ~Sibling() = default;
  // Appends all bytes or returns false.
  virtual bool write(const std::uint8_t* bytes, std::size_t count) = 0;
  // Makes the sibling the target's twin (owner, attributes, mode, in the
  // order that keeps each), flushes it to disk and puts it in the target's
  // place, durably. A twin that cannot be made, or a place that takes no
  // rename (a bind-mounted file), asks for a rewrite in place instead.
  virtual CommitOutcome commit() = 0;
  // The stamp of the file now at the target's name, once the sibling is
  // there (even when making that durable failed); empty before.
  virtual std::optional<FileStamp> stamp_in_place() const = 0;
};

// How making a sibling ended.
enum class SiblingOutcome {
  made,
  rewrite_in_place,  // the folder takes no new file
  failed,
};

struct SiblingStart {
  std::unique_ptr<Sibling> sibling;  // set when made
  SiblingOutcome outcome = SiblingOutcome::failed;
};

// The target as a save opened it: found by its name (links followed), open
// for writing, and checked against the stamp it was loaded with. Whatever the
// save holds back (signals, Ctrl-C) stays held while this object lives.
class SaveTarget {
 public:
  virtual ~SaveTarget() = default;
  // True when a rename can keep the file what it is: a regular file with one
  // name, not mounted on its own. Else only a rewrite in place keeps it.
  virtual bool replaceable() const = 0;
  // True when this save made the file anew, the one it loaded being gone.
  virtual bool created() const = 0;
  // False where the file could be opened for writing only.
  virtual bool readable() const = 0;
  // Exactly `count` bytes at `offset`, or false.
  virtual bool read_at(std::uint8_t* buffer, std::size_t count, std::uint64_t offset) = 0;
  // True when the host lets the file grow to `end` bytes (a size limit).
  virtual bool fits_size_limit(std::uint64_t end) const = 0;
  // All bytes at `offset`, or false.
  virtual bool write_at(const std::uint8_t* bytes, std::size_t count, std::uint64_t offset) = 0;
  virtual bool flush() = 0;
  virtual std::optional<FileStamp> stamp() const = 0;
  // A new file beside this one.
  virtual SiblingStart make_sibling() = 0;
  // Before and after a rewrite in place: the write clears set-id bits and a
  // capability, so they must be set again after it. False before, when they
  // could not be, so that nothing is written; false after, when they were
  // not.
  virtual bool can_keep_privileges() const = 0;
  virtual bool restore_privileges() = 0;
};

struct SaveTargetStart {
  std::unique_ptr<SaveTarget> target;  // null when refused
  ReplaceRefusal refusal = ReplaceRefusal::failed;
};

// Where the target is, found once at start and used by the load and by every
// save: on POSIX its folder, held open, and its name as the folder lists it.
class TargetPlace {
 public:
  virtual ~TargetPlace() = default;
};

// The target held for a load: open, but only for its status.
class TargetFile {
 public:
  virtual ~TargetFile() = default;
  // Its stamp now; empty when it cannot be examined.
  virtual std::optional<FileStamp> stamp() const = 0;
  // Opens it for reading; null when it cannot be. The reader may have
  // another file where the name changed meanwhile: its stamp tells.
  virtual std::unique_ptr<FileReader> open_for_reading() = 0;
};

struct TargetSearch {
  std::unique_ptr<TargetPlace> place;   // null when no file, or more than one, answers
  std::vector<std::string> candidates;  // when more than one does: their names, sorted
};

// The target's name in its folder. Folders list names as they were written;
// DOS names ignore case, so where no entry has this name exactly, one that
// differs only in the case of ASCII letters stands for it.
inline constexpr char target_file_name[] = "kx.exe";

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Finds the target: `path` empty, kx.exe in the current folder; a folder,
  // kx.exe in it; a regular file, that file. Links are followed.
  virtual TargetSearch find_target(std::string_view path) = 0;
  // Opens the file for its status only, which needs no read right: null
  // when it is not there or cannot be examined.
  virtual std::unique_ptr<TargetFile> open_for_status(const TargetPlace& place) = 0;
  // Opens the file for a save, provided it takes writing and is still the
  // file as stamped `expected`.
  virtual SaveTargetStart open_for_saving(const TargetPlace& place, const FileStamp& expected) = 0;
  // The whole of a file named by its path, as bytes; empty when it cannot be
  // read. For the list modes' texts, never for the target.
  virtual std::optional<std::string> read_whole_file(std::string_view path) = 0;
};

// True when two names are the same but for the case of ASCII letters; bytes
// outside A to Z and a to z must be equal. No locale takes part.
bool same_but_for_ascii_case(std::string_view a, std::string_view b);
