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
// is, how many names it has, when it was last written and when its status
// last changed. The bytes, the identity, the size, the write time and the
// link count decide whether a file changed; a change time that moved alone
// (a new mode, owner or attribute) only asks for the bytes to be compared.
struct FileStamp {
  std::uint64_t volume = 0;   // the device or volume that holds the file
  std::uint64_t file_id = 0;  // the file's number there (inode, file index)
  std::int64_t size = 0;
  std::int64_t modified = 0;  // the last write, in the host's own clock ticks
  std::int64_t changed = 0;   // the last change of data or status, in the same ticks
  std::uint32_t permissions = 0;  // the POSIX mode bits, set-id bits included (0 where there are none)
  std::uint32_t links = 1;        // the names the file has
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
  bool same_file(const FileStamp& other) const { return volume == other.volume && file_id == other.file_id; }
};

// Why a host's file call failed, told from errno or GetLastError, so that a
// save can say why and choose what comes next.
enum class FileFault {
  none,
  not_found,    // nothing at the name
  not_a_file,   // a folder, a link or a special file where the file was
  taken,        // the name that was free is not any longer
  locked,       // another session holds the file's lock
  read_only,    // the file, or its file system, takes no writing
  denied,       // no right to the file
  in_use,       // another program holds the file
  no_space,     // the disk or the quota is full
  too_large,    // past the file-size limit
  io_error,
  immutable,         // the file takes no change at all (chattr +i or +a)
  folder_gone,       // the folder that held the file was removed
  owned_by_another,  // set-id bits of another user's, which a write clears and only the owner sets again
  group_not_joined,  // a set-group-id bit for a group the user is not in
  capability_held,   // a capability, which a write clears and only a privileged user sets again
  path_not_found,    // a folder on the way to the file is missing
  a_folder,          // a folder where the file was
  mode_not_kept,     // the file system refuses a new file's mode, or takes it without effect
  a_device,          // a device's name (CON, NUL, COM1) where a file's was given
  percent_in_path,   // a path that cmd.exe would take with a % expanded
  unsupported,  // the file system has no such facility: try another way
  failed,       // anything else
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
  // The stamp as the reader's open found it, where the host kept it.
  virtual FileStamp stamp_at_open() const { return stamp(); }

 protected:
  // One call of the host's: up to `count` bytes, 0 at the end, -1 on error.
  virtual long read_some(std::uint8_t* buffer, std::size_t count) = 0;
};

// How a step of a sibling's commit ended.
enum class CommitOutcome {
  done,
  unconfirmed,       // in the target's place, but the folder's flush failed
  failed,            // the target is as it was
  rewrite_in_place,  // the sibling cannot be the target's twin, or cannot take its place
};

struct Committed {
  CommitOutcome outcome = CommitOutcome::failed;
  FileFault fault = FileFault::none;  // why, when it failed
  // With prepare() done: the target's stamp from the status read that last
  // checked the twin, which the last look takes as its own, so that no
  // change falls between the two.
  std::optional<FileStamp> target_stamp = std::nullopt;
  // With settle(): the old file the swap left at the sibling's name could
  // not be removed, and is there still.
  bool left_behind = false;
};

// How a try at swapping the sibling's name and the target's ended.
enum class Exchanged {
  swapped,           // each name now leads to the other's file
  unsupported,       // the file system has no such swap: a plain rename must do
  rewrite_in_place,  // no rename reaches the target's place (a bind-mounted file)
  failed,
};

struct Exchange {
  Exchanged outcome = Exchanged::failed;
  FileFault fault = FileFault::none;  // why, when it failed
};

// New contents beside the target, written from the start and put in the
// target's place by the steps below, in their order. Removed when dropped
// before it took the place.
class Sibling {
 public:
  virtual ~Sibling() = default;
  // Appends all bytes, or says why not.
  virtual FileFault write(const std::uint8_t* bytes, std::size_t count) = 0;
  // Makes the sibling the target's twin (owner, attributes, flags, mode, in
  // the order that keeps each, from what read_twin_source() read), flushes
  // it to disk, gives it a name of its own, and checks that the target's
  // status did not change since (else makes the twin again, once). A twin
  // that cannot be made asks for a rewrite in place.
  virtual Committed prepare() = 0;
  // Swaps the sibling's name and the target's in one step. Called again
  // after a swap, it swaps them back.
  virtual Exchange exchange() = 0;
  // The stamp of what is at the sibling's own name now, not followed if it
  // is a link; empty when it is no regular file or not there. After a swap,
  // this is what had the target's name.
  virtual std::optional<FileStamp> stamp_at_own_name() const = 0;
  // After a swap: `count` bytes from the start of what has the sibling's own
  // name, read through a descriptor opened afresh and checked to be the
  // file stamped, never from a cache an older descriptor holds.
  virtual FileFault read_at_own_name(std::uint8_t* buffer, std::size_t count) const = 0;
  // After a swap: true when what has the sibling's own name still carries
  // the owner, the mode, the extended attributes (names and values) and the
  // inode flags that the sibling was made the twin of.
  virtual bool own_name_has_twin_status() const = 0;
  // Where no swap can be made: renames the sibling over the target's name.
  virtual Committed rename_over() = 0;
  // Once in the target's place: removes what a swap left at the sibling's
  // name (the old file) and flushes the folder: done, or unconfirmed.
  virtual Committed settle() = 0;
  // After a swap that could not be undone: the sibling's name now holds
  // another program's file, which is left there, never removed.
  virtual void leave_own_name() = 0;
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
  FileFault fault = FileFault::none;  // why, when it failed
};

// The privileges a write clears: set-id bits, a capability. What a file
// carries, or what a rewrite in place could not set again.
struct Privileges {
  bool set_user_id = false;
  bool set_group_id = false;
  bool capability = false;
  bool any() const { return set_user_id || set_group_id || capability; }
  friend bool operator==(const Privileges&, const Privileges&) = default;
};
using LostPrivileges = Privileges;

// What decides who may set those privileges again, as the host reports it:
// what the file carries, read with the twin's source, and the effective
// user's standing and rights. The rule is the save's (target/replacement).
struct PrivilegeFacts {
  Privileges carried;
  bool owner = false;          // the effective user owns the file
  bool in_group = false;       // and is in the file's group
  bool any_mode = false;       // may set any file's mode (CAP_FOWNER; root elsewhere)
  bool any_group = false;      // may keep set-group-ID for any group (CAP_FSETID; root elsewhere)
  bool capabilities = false;   // may set a capability (CAP_SETFCAP)
};

// What one try at the save's lock gave.
enum class LockTry {
  locked,
  held_elsewhere,  // another session holds it: try again shortly
  no_locks,        // the file system has none (some network and FUSE mounts)
  failed,
};

// The target as the host opened it for a save: the name at the place found
// at load, its links followed, open for writing and, where it may be, for
// reading. Each call is one system call or a few; what they mean for the
// save is decided above the host (target/replacement).
class SaveTarget {
 public:
  virtual ~SaveTarget() = default;
  // One try at an exclusive lock that keeps other sessions' saves out; it
  // holds until this object goes.
  virtual LockTry try_lock() = 0;
  // After tries that found the lock held: the process that holds it, where
  // the host names one; 0 when it does not.
  virtual long lock_holder() const = 0;
  // The open file's stamp now.
  virtual std::optional<FileStamp> stamp() const = 0;
  // True when the name, looked up again, leads to this very file.
  virtual bool still_named() const = 0;
  // True when the file carries no write permission at all (a read-only
  // attribute on Windows), which is refused even where the host's rights
  // would let the write through.
  virtual bool read_only() const = 0;
  // False where the file could be opened for writing only.
  virtual bool readable() const = 0;
  // Exactly `count` bytes at `offset`, or why not (`failed` for a file
  // that ends before them).
  virtual FileFault read_at(std::uint8_t* buffer, std::size_t count, std::uint64_t offset) = 0;
  // `count` bytes from the start, read through a descriptor opened afresh
  // at the name and checked to be this file, so that no cache of the held
  // descriptor (a FUSE mount's) hides another program's write; `taken` when
  // the name leads to another file, so that the read is a look at the name
  // as still_named() is.
  virtual FileFault read_afresh(std::uint8_t* buffer, std::size_t count) = 0;
  // Reads what a twin and a rewrite in place must keep: owner, mode,
  // attributes, the privileges a write clears. Once, after the bytes were
  // checked; false when they cannot be read.
  virtual bool read_twin_source() = 0;
  // True when a rename can keep the file what it is: a regular file, not
  // mounted on its own place. (One name only is checked above the host.)
  virtual bool renamable() const = 0;
  // True when the host lets the file grow to `end` bytes (a size limit).
  virtual bool fits_size_limit(std::uint64_t end) const = 0;
  // All bytes at `offset`, or why not.
  virtual FileFault write_at(const std::uint8_t* bytes, std::size_t count, std::uint64_t offset) = 0;
  virtual FileFault flush() = 0;
  // A new file beside this one.
  virtual SiblingStart make_sibling() = 0;
  // Before a rewrite in place: the write clears set-id bits and a
  // capability, so they must be set again after it, by a user who may.
  virtual PrivilegeFacts privilege_facts() const = 0;
  // After it: sets again the privileges the file carried at
  // read_twin_source(), and the set-id bits in `also` (lost by an earlier
  // save), then reads what the file carries now.
  virtual Privileges restore_privileges(const Privileges& also) = 0;
};

struct SaveTargetStart {
  std::unique_ptr<SaveTarget> target;  // null when it could not be opened
  FileFault fault = FileFault::failed;  // why not
};

// The ways a new file can get the target's name only while it is free, in
// the order they are tried: each writes the whole file before it has the
// name, but for the last, which a failure removes again.
enum class NewFileWay {
  unnamed_then_linked,   // an unnamed file (O_TMPFILE), linked in
  hidden_then_linked,    // a hidden sibling, hard-linked to the name
  hidden_then_renamed,   // a hidden sibling, renamed where the name is free
  at_the_name,           // created at the name itself, exclusively
};

// A file made where the target was, after it was removed.
class NewFile {
 public:
  virtual ~NewFile() = default;
  // Appends all bytes, or says why not.
  virtual FileFault write(const std::uint8_t* bytes, std::size_t count) = 0;
  // Sets the permission bits and flushes the data to disk.
  virtual FileFault finish(std::uint32_t permissions) = 0;
  // Gives the file the target's name if nothing has it: taken when
  // something has, unsupported where this way does not work here.
  virtual FileFault take_name() = 0;
  // Makes the name durable.
  virtual FileFault flush_folder() = 0;
  // The file's stamp.
  virtual std::optional<FileStamp> stamp() const = 0;
  // Until take_name() succeeded, dropping the file removes all it made; a
  // file made at the name is removed only while the name leads to it.
};

struct NewFileStart {
  std::unique_ptr<NewFile> file;        // null when it could not be made
  FileFault fault = FileFault::failed;  // why not: unsupported for a way this host lacks
};

// While it lives, every signal or console event that would end the program
// waits, so that a save runs to its end and cleans up after itself; it
// takes its course when this goes.
class EndingHeld {
 public:
  virtual ~EndingHeld() = default;
};

// Where the target is, found once at start and used by the load and by every
// save: on POSIX its folder, held open, and its name as the folder lists it.
class TargetPlace {
 public:
  virtual ~TargetPlace() = default;
  // True when the name was a symbolic link at load: then a missing file at
  // its end is a change, never a file to make again.
  virtual bool through_link() const = 0;
};

// A reader of the target, or why there is none.
struct ReaderStart {
  std::unique_ptr<FileReader> reader;
  FileFault fault = FileFault::failed;
};

// The target held for a load: open for its status, and, where the host
// opened it for reading already, the reader's own descriptor too.
class TargetFile {
 public:
  virtual ~TargetFile() = default;
  // Its stamp now; empty when it cannot be examined.
  virtual std::optional<FileStamp> stamp() const = 0;
  // Opens it for reading; null when it cannot be. The reader may have
  // another file where the name changed meanwhile: its stamp tells.
  virtual ReaderStart open_for_reading() = 0;
};

struct TargetFileStart {
  std::unique_ptr<TargetFile> file;  // null when it could not be opened
  FileFault fault = FileFault::failed;
};

struct TargetSearch {
  std::unique_ptr<TargetPlace> place;   // null when no file, or more than one, answers
  std::vector<std::string> candidates;  // when more than one does: their names, sorted
  FileFault fault = FileFault::not_found;  // without a place or candidates: why
  std::string looked_for = {};  // where the path named a folder: the file looked for in it, as the messages name it
  // With candidates: true where naming one of them as the path would not
  // choose it, since the host's calls may reach any of them (Windows).
  bool path_cannot_choose = {};
};

// A file in the target's folder that bears the name a save gives its
// sibling: what an interrupted save left, or, after an interrupted swap,
// another program's file. Named at load, never removed: a process number
// means nothing across a shared folder.
// What a leftover holds, where its name tells.
enum class LeftoverHolds {
  unknown,         // a sibling, whole or in part (the save leaves no old file beside it)
  new_image,       // a sibling: the new contents, whole where the target's name is free
  old_image,       // the old file, which the save set aside (ReplaceFileW's backup)
  replace_own,     // a file that ReplaceFileW named itself (Wine's rf*.tmp): perhaps the old file
};

struct Leftover {
  std::string path;            // as the user would name it: the folder as given, then the name
  std::vector<std::string> remove_commands;  // the commands of the host's shells that remove it, a line each
  std::int64_t size = 0;
  std::int64_t modified = 0;   // seconds since 1970, UTC
  LeftoverHolds holds = LeftoverHolds::unknown;
  // Where nothing has the target's name: the commands of the host's shells
  // that give this file the name, never over another file, a line each;
  // empty otherwise.
  std::vector<std::string> restore_commands = {};
};

// The most a list text may hold: a full list with every byte escaped is far
// below it. A reader of such a text stops one byte past it, so that no input
// makes the program grow without bound.
inline constexpr std::size_t most_text_bytes = 1024 * 1024;

// The one bounded read of a text, for every reader that has one (standard
// input, a file on each host): `read_chunk(buffer, size)` gives the count
// it read, 0 at the end, or a negative count on an error. A text that never
// ends (a pipe from `yes`, /dev/zero) is cut one byte past the bound, and so
// refused as too large; empty after an error.
template <typename ReadChunk>
std::optional<std::string> read_bounded_text(ReadChunk read_chunk) {
  std::string bytes;
  char chunk[4096];
  for (;;) {
    long long got = read_chunk(chunk, sizeof chunk);
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(got));
    if (bytes.size() > most_text_bytes) return bytes;
  }
}

// A text read whole, or why it could not be.
struct TextRead {
  std::optional<std::string> text;
  FileFault fault = FileFault::none;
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
  // Opens the file for its status, which needs no read right (for reading
  // too, where it may, so that the reader opens nothing more): none when it
  // is not there or cannot be examined.
  virtual TargetFileStart open_for_status(const TargetPlace& place) = 0;
  // Opens the file at `place` for a save: for writing, and for reading where
  // it may, never creating, never truncating, never blocking on a FIFO. Its
  // links are followed only where the name was a link at load; a link where
  // a file was is not_a_file. not_found only when nothing is at the end.
  virtual SaveTargetStart open_for_saving(const TargetPlace& place) = 0;
  // A new file in the place's own folder, to take the name of a target
  // that was removed; unsupported for a way this host or file system lacks.
  virtual NewFileStart make_new_file(const TargetPlace& place, NewFileWay way) = 0;
  // The leftovers beside the target at `place`; empty when the folder
  // cannot be listed.
  virtual std::vector<Leftover> leftovers(const TargetPlace& place) = 0;
  // Holds the ending signals (console events) for the length of a save.
  virtual std::unique_ptr<EndingHeld> hold_ending_signals() = 0;
  // A short pause before another try at a lock: about 50 ms.
  virtual void pause_before_retry() = 0;
  // The whole of a file named by its path, as bytes, up to one byte past
  // most_text_bytes; empty when it cannot be read. For the list modes'
  // texts, never for the target.
  virtual TextRead read_whole_file(std::string_view path) = 0;
};

// True when two names are the same but for the case of ASCII letters; bytes
// outside A to Z and a to z must be equal. No locale takes part.
bool same_but_for_ascii_case(std::string_view a, std::string_view b);
