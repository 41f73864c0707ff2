// A save of the target, the same on every host: the checks that it still
// is the file loaded, then the new contents beside it through a sibling that
// is renamed over it, or, where a rename cannot keep the file what it is, in
// place, writing only the bytes that changed and never truncating; a file
// that was removed is made again whole before it has its name. The host
// gives the system calls (target/file_system.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "target/changed_runs.h"
#include "target/file_system.h"
#include "target/temporary_names.h"

enum class SaveError {
  none,
  cannot_open,   // the file takes no writing
  changed,       // the name no longer holds the file as it was loaded
  changed_during_save,  // another program changed the name while the save ran: the file is as it left it
  write_failed,  // the file is as it was before the save
  unconfirmed,   // the file holds the new bytes, but the disk did not confirm them
  privileges_lost,  // the file holds the new bytes, but a privilege the write cleared is not set again
  others_file_moved,  // the file holds the new bytes; another program's file, renamed over it during the save, could not be given its name back
};

struct SaveReport {
  SaveError error = SaveError::none;
  FileFault reason = FileFault::none;  // the host's, where it gave one
  bool without_lock = false;           // the file system has no locks: the save went on without one
  LostPrivileges lost;                 // with privileges_lost: which
  long lock_holder = 0;                // with a lock held elsewhere: the process, where the host names it
  bool retry_may_work = false;         // with changed_during_save: only the file's status changed, so e may save
  bool left_behind = false;            // a file of the save's was left beside the target (the old copy, another's)
};

// What the run knows of the file on disk: its stamp, and its bytes as the
// image's but for those at `held_at`, which it holds as `held` has them (as
// loaded, where edits go); and a span written in place whose flush failed,
// which the next save writes again (the cache may hold bytes the disk does
// not).
struct KnownFile {
  FileStamp stamp;
  std::size_t held_at = 0;
  std::vector<std::uint8_t> held;
  std::optional<ByteRun> unflushed;
  Privileges lost;  // what a rewrite in place could not set again, until a save does
};


inline constexpr std::size_t io_chunk = 32000;  // the most one read or write call moves

// The most tries at the lock, a pause apart, before another session's save
// counts as holding it: about two seconds.
inline constexpr int most_lock_tries = 40;

// Writes `image` over the file at `place`, provided the name still leads to
// the file `known` describes and it holds those bytes. `known` follows what
// the save left where it changed the file.
SaveReport save_over(FileSystem& files, const TargetPlace& place, KnownFile& known,
                     std::span<const std::uint8_t> image);

// The names a sibling takes, hidden beside the target and unique to this
// process and attempt: ".<name>.tamiro-<process>-<attempt>".
template <typename Char>
std::basic_string<Char> sibling_front(std::basic_string_view<Char> base) {
  constexpr std::string_view middle = ".tamiro-";
  std::basic_string<Char> front(1, static_cast<Char>('.'));
  front += base;
  front.append(middle.begin(), middle.end());
  return front;
}

template <typename Char>
std::basic_string<Char> sibling_name(std::basic_string_view<Char> base, unsigned long process, int attempt) {
  return numbered_name<Char>(sibling_front(base), process, attempt, {});
}

// True when `entry` bears a sibling's name for `base`, of any process and
// attempt, or the short one a folder of short names gets.
bool bears_sibling_name(std::string_view entry, std::string_view base);

// Tries the sibling's names in turn until one is not taken. The name that
// worked, or empty.
template <typename Char, typename Try>
std::basic_string<Char> try_sibling_names(std::basic_string_view<Char> base, unsigned long process, Try try_name) {
  return try_numbered_names<Char>(sibling_front(base), {}, process, try_name);
}
