// The temporary files and folders of a run (the save's sibling, the private
// folder of --edit, a kept text while it is copied), registered from the
// moment they are made until their owner removes them, keeps them or hands
// them on, and removed through this one piece. A removal first checks that
// the name still leads to what was made: a name that someone else took
// since is never removed. When an ending cuts the work short, what is left
// goes in the reverse order of its making, but for what may hold the user's
// typing, which only its owner can judge. The storage is fixed and nothing
// allocates, so that the ending may run in a signal handler, given host
// calls that are safe there.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// What a name led to when it was made: its file system and its number there.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t number = 0;
  bool operator==(const FileIdentity&) const = default;
};

enum class TemporaryKind : unsigned char { file, folder };

// A folder as a host holds it, opaque here: a descriptor, or a handle,
// which may be as wide as a pointer.
using TemporaryFolder = std::intptr_t;

// What an ending that cuts the work short does with an entry.
enum class OnEnding : unsigned char {
  removed,             // the sibling, a copy being made: nothing of the user's
  left_to_its_owner,   // the private folder: it may hold what the user typed
};

// What a host gives: calls on a name in a folder it holds open (a
// descriptor or handle), never through a link, each safe in a signal
// handler but hold_folder. A folder is emptied by its owner before it is
// removed.
template <typename Char>
class TemporaryCalls {
 public:
  // The folder held apart for as long as an entry in it is registered, so
  // that an owner may let its own go; negative where it cannot be (the
  // entry then uses the owner's).
  virtual TemporaryFolder hold_folder(TemporaryFolder folder) = 0;
  virtual void let_go_folder(TemporaryFolder held) = 0;
  // What the name leads to now, where it is an entry of that kind.
  virtual std::optional<FileIdentity> identity_of(TemporaryFolder folder, const Char* name, TemporaryKind kind) = 0;
  virtual bool remove_file(TemporaryFolder folder, const Char* name) = 0;
  // An empty folder.
  virtual bool remove_folder(TemporaryFolder folder, const Char* name) = 0;

 protected:
  ~TemporaryCalls() = default;
};

enum class Removal { removed, not_ours, failed, not_registered };

// Up to `Capacity` entries, each name up to `Longest` characters.
template <typename Char, std::size_t Capacity = 8, std::size_t Longest = 255>
class TemporaryFiles {
 public:
  using Slot = int;
  static constexpr Slot none = -1;

  explicit TemporaryFiles(TemporaryCalls<Char>& calls) : calls_(calls) {}
  TemporaryFiles(const TemporaryFiles&) = delete;
  TemporaryFiles& operator=(const TemporaryFiles&) = delete;

  // Registers what was just made at `name` in `folder`; `none` where the
  // name is too long or the table full.
  Slot add(TemporaryFolder folder, std::basic_string_view<Char> name, TemporaryKind kind, OnEnding on_ending,
           FileIdentity identity) {
    if (name.size() > Longest) return none;
    for (Slot slot = 0; slot < static_cast<Slot>(Capacity); ++slot) {
      Entry& entry = entries_[slot];
      if (entry.used) continue;
      // Where no copy can be had (no descriptor left), the owner's own
      // folder serves: its owner's removal must not be lost, and a number
      // reused after the owner let it go leads to no file of this identity.
      TemporaryFolder held = calls_.hold_folder(folder);
      entry.own_copy = held >= 0;
      std::copy(name.begin(), name.end(), entry.name);
      entry.name[name.size()] = Char();
      entry.folder = entry.own_copy ? held : folder;
      entry.kind = kind;
      entry.on_ending = on_ending;
      entry.identity = identity;
      entry.order = ++made_;
      entry.used = 1;  // last: a handler sees the entry whole or not at all
      return slot;
    }
    return none;
  }

  // The user's now, deliberately kept: never removed from here on.
  void keep(Slot slot) { release(slot); }
  // No longer a temporary (renamed over the target, moved whole elsewhere).
  void hand_on(Slot slot) { release(slot); }

  // Removed by its owner now (a folder once the owner emptied it), only
  // while its name leads to what was made. Released either way.
  Removal remove(Slot slot) {
    if (!registered(slot)) return Removal::not_registered;
    Removal removal = removed(entries_[slot]);
    release(slot);
    return removal;
  }

  // An ending that cuts the work short: what is left goes, the last made
  // first, but for what is left to its owner. Safe in a signal handler.
  void end_cut_short() {
    for (;;) {
      Slot last = none;
      for (Slot slot = 0; slot < static_cast<Slot>(Capacity); ++slot) {
        const Entry& entry = entries_[slot];
        if (entry.used && entry.on_ending == OnEnding::removed && (last == none || entry.order > entries_[last].order)) {
          last = slot;
        }
      }
      if (last == none) return;
      removed(entries_[last]);
      release(last);
    }
  }

  bool registered(Slot slot) const {
    return slot >= 0 && slot < static_cast<Slot>(Capacity) && entries_[slot].used;
  }
  std::size_t count() const {
    return static_cast<std::size_t>(std::count_if(entries_, entries_ + Capacity, [](const Entry& e) { return e.used; }));
  }

 private:
  struct Entry {
    volatile int used = 0;
    TemporaryFolder folder = -1;
    bool own_copy = false;  // the folder held apart, let go at release
    Char name[Longest + 1]{};
    TemporaryKind kind = TemporaryKind::file;
    OnEnding on_ending = OnEnding::removed;
    FileIdentity identity;
    unsigned long order = 0;
  };

  void release(Slot slot) {
    if (!registered(slot)) return;
    entries_[slot].used = 0;
    if (entries_[slot].own_copy) calls_.let_go_folder(entries_[slot].folder);
  }

  Removal removed(const Entry& entry) {
    std::optional<FileIdentity> now = calls_.identity_of(entry.folder, entry.name, entry.kind);
    if (!now || !(*now == entry.identity)) return Removal::not_ours;
    bool gone = entry.kind == TemporaryKind::file ? calls_.remove_file(entry.folder, entry.name)
                                                  : calls_.remove_folder(entry.folder, entry.name);
    return gone ? Removal::removed : Removal::failed;
  }

  TemporaryCalls<Char>& calls_;
  Entry entries_[Capacity];
  unsigned long made_ = 0;
};
