// kx.exe in memory, with the call pattern recorded and faults on demand.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/error_classifier.h"
#include "target/file_system.h"

struct MemoryFiles final : public FileSystem {
  std::optional<std::vector<std::uint8_t>> file;  // kx.exe, when it exists
  std::int64_t reported_size = -2;                // -2: the file's own size
  std::vector<std::size_t> read_calls;
  std::vector<std::size_t> write_calls;           // through a sibling, a new file, or in place
  std::optional<std::size_t> fail_write_call;     // this write call fails
  FileFault write_fault = FileFault::no_space;    // with this fault
  bool fail_part_way = false;                     // and in place, half of its bytes land first
  std::optional<std::size_t> short_read_call;     // the file ends one byte early in this read call
  bool committed = false;
  std::vector<std::uint8_t> written;              // what the last sibling or new file was given
  FileStamp stamp{1, 1, 0, 0, 0};                 // kx.exe's stamp, but for its size
  std::optional<FileFault> refuse_opening;        // the save cannot open the file
  SiblingOutcome sibling_outcome = SiblingOutcome::made;
  CommitOutcome commit_outcome = CommitOutcome::done;  // what the sibling's commit gives
  PrivilegeFacts privilege_facts = {{}, true, true, false, false, false};  // the file's and the user's
  Privileges carried_after_restore;                // what the file carries once they were set again
  std::vector<Privileges> restores;                // what each restore was asked to set again besides
  std::uint64_t size_limit = UINT64_MAX;           // the host's limit on a file's size
  bool on_disk_unreadable = false;                 // the file could be opened for writing only
  bool held_descriptor_caches = false;             // the save's own descriptor reads what it read first (FUSE)
  FileFault read_fault = FileFault::none;          // a read through the save's descriptor fails so
  FileFault afresh_fault = FileFault::none;        // a read through a fresh one fails so
  std::vector<std::size_t> in_place_offsets;       // where each in-place write went
  FileFault flush_fault = FileFault::none;         // a flush of the file in place fails so

  // The lock: held by another session for so many tries, or failing.
  int lock_held_for = 0;
  long lock_holder = 0;                            // the process the host names as its holder
  bool lock_fails = false;
  bool no_locks = false;                           // the file system has none
  int pauses = 0;
  // The checks at the save.
  bool named_elsewhere = false;                    // the name leads to another file now
  bool read_only = false;
  std::optional<FileStamp> stamp_at_save;          // what the file's stamp is once a save opens it
  std::optional<FileStamp> stamp_before_write;     // and what it becomes after the twin's source is read
  bool twin_source_read = false;

  // The place, and making a removed file again.
  bool through_link = false;                       // the name was a link at load
  std::set<NewFileWay> ways_missing;               // unsupported here
  std::vector<NewFileWay> ways_tried;
  std::optional<NewFileWay> failing_way;           // this way fails at `failing_step`
  enum class Step { make, write, finish, take_name, flush_folder } failing_step = Step::make;
  FileFault failing_fault = FileFault::io_error;
  bool name_taken_meanwhile = false;               // another file gets the name first
  std::optional<std::uint32_t> made_with_permissions;

  // Ending signals held: how deep now, and whether a write ever came while none were.
  int held = 0;
  bool write_while_not_held = false;

  // Another program acting on the name at one moment of a save, as the
  // save's calls reach that moment.
  // `written`: the sibling's data is written; `flushed`: and flushed, before
  // the twin's last re-check; `prepared`: after that re-check, before the
  // last look; `before_swap`: after the last look; `after_swap`: the names
  // swapped, before what came out is checked (the act reaches the old file,
  // as through a descriptor the other program holds).
  enum class Moment { never, opening, locked, checked, sibling_made, written, flushed, prepared, before_swap, after_swap };
  enum class Act {
    rename_over,       // its own file renamed over kx.exe
    hard_link,         // a new name for kx.exe (copy.exe)
    link_to_moved,     // kx.exe moved to another folder, a symbolic link to it in its place
    mode_changed,      // chmod u-s kx.exe
    same_size_write,   // a byte written in place, the write time put back (touch -r)
    owner_changed,     // chown
    attribute_set,     // setfattr -n user.tag
    lock_taken,        // a record or open-file-description lock
  };
  Moment act_at = Moment::never;
  Act act = Act::rename_over;
  std::vector<std::uint8_t> others_file;            // what the other program renames over kx.exe
  std::optional<std::vector<std::uint8_t>> moved;  // where kx.exe went, its bytes
  bool name_is_link = false;                       // kx.exe is a symbolic link now
  bool swap_refused = false;                       // the file system has no swap of names (EINVAL)
  bool swap_back_fails = false;                    // a second swap, to undo the first, fails
  bool old_copy_stays = false;                     // the old file at the sibling's name cannot be removed
  Leftover sibling_leftover{".kx.exe.tamiro-1-0", {"rm -- '.kx.exe.tamiro-1-0'"}, 1000, 0};  // as the folder lists it
  int swap_errno = 0;                              // the swap fails with this errno, as errno_table numbers it
  ErrnoTable errno_table = linux_errno_table;
  int renames_over = 0;                            // plain renames of the sibling over kx.exe
  bool swap_reaches_no_mount = false;              // a file mounted on its own place (EBUSY)
  int live_siblings = 0;                           // siblings made and not yet dropped
  bool save_target_open = false;                   // the file opened for a save, not yet closed
  bool sibling_dropped_badly = false;              // after the target it borrows from, or with no signal held

  // kx.exe's owner and extended attributes, which the stamp does not show.
  std::uint32_t owner = 1000;
  std::string attributes;
  bool lock_ours = false;            // the save holds the lock
  bool others_lock_refused = false;  // the other program's lock came while ours was held

  // Another program's act on a file in the state given: what has kx.exe's
  // name, or after a swap the old file.
  void act_on(std::optional<std::vector<std::uint8_t>>& bytes, FileStamp& its_stamp, std::uint32_t& its_owner,
              std::string& its_attributes) {
    switch (act) {
      case Act::mode_changed:
        its_stamp.permissions &= ~04000u;
        ++its_stamp.changed;
        break;
      case Act::same_size_write:
        (*bytes)[500] ^= 0x55;
        ++its_stamp.changed;
        break;
      case Act::owner_changed:
        ++its_owner;
        ++its_stamp.changed;
        break;
      case Act::attribute_set:
        its_attributes += "user.tag=1;";
        ++its_stamp.changed;
        break;
      default:
        break;
    }
  }

  void reach(Moment moment) {
    if (moment != act_at) return;
    act_at = Moment::never;
    switch (act) {
      case Act::rename_over:
        file = others_file;
        stamp.file_id = 500;
        named_elsewhere = true;
        break;
      case Act::hard_link:
        ++stamp.links;
        break;
      case Act::link_to_moved:
        moved = file;
        name_is_link = true;
        named_elsewhere = true;
        break;
      case Act::lock_taken:
        if (lock_ours) others_lock_refused = true;
        else lock_held_for = 1000;
        break;
      default:
        act_on(file, stamp, owner, attributes);
        break;
    }
  }

  std::vector<Leftover> leftover_files;            // what interrupted saves left beside kx.exe
  std::vector<Leftover> leftovers(const TargetPlace&) override { return leftover_files; }

  std::vector<std::string> candidates;             // several names answer: none is taken
  std::string last_path;                           // what the last search was given

  struct Place final : TargetPlace {
    bool link;
    explicit Place(bool l) : link(l) {}
    bool through_link() const override { return link; }
  };

  TargetSearch find_target(std::string_view path) override {
    last_path = path;
    if (!candidates.empty()) return {nullptr, candidates};
    return {std::make_unique<Place>(through_link), {}};
  }

  int changes_during_read = 0;                     // so many loads see the file written to while they read
  std::vector<std::uint8_t> changed_by_another;    // when set, what the file holds once a save opens it

  // kx.exe's stamp now, with the size as the file system reports it.
  FileStamp current_stamp() const {
    FileStamp now = stamp;
    now.size = reported_size == -2 ? static_cast<std::int64_t>(file->size()) : reported_size;
    return now;
  }

  struct TargetFile final : ::TargetFile {
    MemoryFiles& files;
    explicit TargetFile(MemoryFiles& f) : files(f) {}
    std::optional<FileStamp> stamp() const override { return files.current_stamp(); }
    ReaderStart open_for_reading() override;
  };
  TargetFileStart open_for_status(const TargetPlace&) override {
    if (!file) return {nullptr, FileFault::not_found};
    return {std::make_unique<TargetFile>(*this), FileFault::none};
  }

  struct Reader final : FileReader {
    MemoryFiles& files;
    std::size_t at = 0;
    bool ended = false;
    bool written_to_meanwhile = false;
    explicit Reader(MemoryFiles& f) : files(f) {
      if (files.changes_during_read > 0) {
        --files.changes_during_read;
        written_to_meanwhile = true;
      }
    }
    FileStamp stamp() const override { return files.current_stamp(); }
    long read_some(std::uint8_t* buffer, std::size_t count) override {
      if (written_to_meanwhile) {
        written_to_meanwhile = false;
        ++files.stamp.changed;  // another writer, while this read goes on
      }
      std::size_t call = files.read_calls.size();
      files.read_calls.push_back(count);
      std::size_t take = ended ? 0 : std::min(count, files.file->size() - at);
      if (files.short_read_call == call && take > 0) {
        --take;
        ended = true;
      }
      if (take > 0) std::memcpy(buffer, files.file->data() + at, take);
      at += take;
      return static_cast<long>(take);
    }
  };

  // The fault of this write call, if it is to fail; records it either way.
  FileFault write_fails(std::size_t count) {
    if (held == 0) write_while_not_held = true;
    std::size_t call = write_calls.size();
    write_calls.push_back(count);
    return fail_write_call == call ? write_fault : FileFault::none;
  }

  // The sibling, and what is at its own name: its bytes until a swap, then
  // what had kx.exe's name.
  struct Sibling final : ::Sibling {
    MemoryFiles& files;
    std::optional<std::vector<std::uint8_t>> own_file;
    FileStamp own_stamp;
    bool own_is_link = false;
    bool swapped = false;
    std::uint32_t own_owner = 0;
    std::string own_attributes;
    // What the twin was made of, at its last re-check.
    std::uint32_t twin_permissions = 0;
    std::uint32_t twin_owner = 0;
    std::string twin_attributes;
    explicit Sibling(MemoryFiles& f) : files(f), own_stamp(f.current_stamp()) {
      files.written.clear();
      own_stamp.file_id += 100;  // the sibling's own identity
      own_stamp.links = 1;
      ++files.live_siblings;
    }
    ~Sibling() override {
      --files.live_siblings;
      if (!files.save_target_open || files.held == 0) files.sibling_dropped_badly = true;
    }
    FileFault write(const std::uint8_t* bytes, std::size_t count) override {
      if (FileFault fault = files.write_fails(count); fault != FileFault::none) return fault;
      files.written.insert(files.written.end(), bytes, bytes + count);
      return FileFault::none;
    }
    Committed prepare() override {
      own_file = files.written;
      own_stamp.size = static_cast<std::int64_t>(files.written.size());
      files.reach(Moment::written);
      switch (files.commit_outcome) {
        case CommitOutcome::failed:
        case CommitOutcome::rewrite_in_place:
          return {files.commit_outcome, FileFault::io_error};
        default: {
          files.reach(Moment::flushed);
          // The twin made, or made again, of the status read last.
          FileStamp status = files.current_stamp();
          twin_permissions = own_stamp.permissions = status.permissions;
          twin_owner = own_owner = files.owner;
          twin_attributes = own_attributes = files.attributes;
          files.reach(Moment::prepared);
          return {CommitOutcome::done, FileFault::none, status};
        }
      }
    }
    Exchange exchange() override {
      if (swapped && files.swap_back_fails) return {Exchanged::failed, FileFault::io_error};
      files.reach(Moment::before_swap);
      if (files.swap_refused) return {Exchanged::unsupported};
      if (files.swap_errno != 0) {
        ErrorClassifier errors(files.errno_table);
        Exchanged refused = errors.refused_exchange(files.swap_errno);
        return {refused, refused == Exchanged::failed ? errors.fault_of(files.swap_errno) : FileFault::none};
      }
      if (files.swap_reaches_no_mount) return {Exchanged::rewrite_in_place};
      swapped = !swapped;
      FileStamp at_name = files.current_stamp();
      std::swap(files.file, own_file);
      std::swap(files.name_is_link, own_is_link);
      std::swap(files.owner, own_owner);
      std::swap(files.attributes, own_attributes);
      files.stamp = own_stamp;
      own_stamp = at_name;
      files.named_elsewhere = false;
      if (files.act_at == Moment::after_swap && files.act == Act::lock_taken) {
        files.reach(Moment::after_swap);
      } else if (files.act_at == Moment::after_swap) {
        files.act_at = Moment::never;
        files.act_on(own_file, own_stamp, own_owner, own_attributes);  // the old file, through its descriptor
      }
      return {Exchanged::swapped};
    }
    std::optional<FileStamp> stamp_at_own_name() const override {
      if (!own_file || own_is_link) return std::nullopt;
      return own_stamp;
    }
    FileFault read_at_own_name(std::uint8_t* buffer, std::size_t count) const override {
      if (!own_file || own_file->size() < count) return FileFault::failed;
      if (count > 0) std::memcpy(buffer, own_file->data(), count);
      return FileFault::none;
    }
    bool own_name_has_twin_status() const override {
      return own_stamp.permissions == twin_permissions && own_owner == twin_owner && own_attributes == twin_attributes;
    }
    Committed rename_over() override {
      ++files.renames_over;
      files.file = own_file;
      files.stamp = own_stamp;
      files.name_is_link = false;
      files.named_elsewhere = false;
      return {CommitOutcome::done};
    }
    Committed settle() override {
      files.committed = true;
      Committed settled{CommitOutcome::done};
      if (files.commit_outcome == CommitOutcome::unconfirmed) settled = {CommitOutcome::unconfirmed, FileFault::io_error};
      if (files.old_copy_stays) {
        files.leftover_files.push_back(files.sibling_leftover);
        settled.left_behind = true;
      }
      return settled;
    }
    void leave_own_name() override { files.leftover_files.push_back(files.sibling_leftover); }
    std::optional<FileStamp> stamp_in_place() const override {
      if (!files.committed) return std::nullopt;
      return files.current_stamp();
    }
  };

  struct SaveTarget final : ::SaveTarget {
    MemoryFiles& files;
    std::optional<std::vector<std::uint8_t>> cached;  // what the held descriptor read first, where it caches
    explicit SaveTarget(MemoryFiles& f) : files(f) { files.save_target_open = true; }
    ~SaveTarget() override {
      files.save_target_open = false;
      files.lock_ours = false;
    }
    LockTry try_lock() override {
      if (files.lock_fails) return LockTry::failed;
      if (files.no_locks) return LockTry::no_locks;
      if (files.lock_held_for > 0) {
        --files.lock_held_for;
        return LockTry::held_elsewhere;
      }
      files.lock_ours = true;
      files.reach(Moment::locked);
      return LockTry::locked;
    }
    long lock_holder() const override { return files.lock_holder; }
    std::optional<FileStamp> stamp() const override { return files.current_stamp(); }
    bool still_named() const override { return !files.named_elsewhere; }
    bool read_only() const override { return files.read_only; }
    bool readable() const override { return !files.on_disk_unreadable; }
    bool read_twin_source() override {
      files.twin_source_read = true;
      if (files.stamp_before_write) files.stamp = *files.stamp_before_write;
      files.reach(Moment::checked);
      return true;
    }
    bool renamable() const override { return true; }
    PrivilegeFacts privilege_facts() const override { return files.privilege_facts; }
    Privileges restore_privileges(const Privileges& also) override {
      files.restores.push_back(also);
      return files.carried_after_restore;
    }
    bool fits_size_limit(std::uint64_t end) const override { return end <= files.size_limit; }
    FileFault read_at(std::uint8_t* buffer, std::size_t count, std::uint64_t offset) override {
      if (files.read_fault != FileFault::none) return files.read_fault;
      if (files.held_descriptor_caches && !cached) cached = files.file;
      const std::vector<std::uint8_t>& bytes = files.held_descriptor_caches ? *cached : *files.file;
      return read_from(bytes, buffer, count, offset);
    }
    FileFault read_afresh(std::uint8_t* buffer, std::size_t count) override {
      if (files.afresh_fault != FileFault::none) return files.afresh_fault;
      if (files.named_elsewhere) return FileFault::taken;
      return read_from(*files.file, buffer, count, 0);
    }
    FileFault read_from(const std::vector<std::uint8_t>& bytes, std::uint8_t* buffer, std::size_t count,
                        std::uint64_t offset) const {
      if (files.on_disk_unreadable) return FileFault::denied;
      if (offset + count > bytes.size()) return FileFault::failed;
      if (count > 0) std::memcpy(buffer, bytes.data() + offset, count);
      return FileFault::none;
    }
    FileFault write_at(const std::uint8_t* bytes, std::size_t count, std::uint64_t offset) override {
      if (FileFault fault = files.write_fails(count); fault != FileFault::none) {
        if (files.fail_part_way) std::memcpy(files.file->data() + offset, bytes, count / 2);  // half of it landed
        return fault;
      }
      files.in_place_offsets.push_back(static_cast<std::size_t>(offset));
      if (offset + count > files.file->size()) files.file->resize(offset + count);
      std::memcpy(files.file->data() + offset, bytes, count);
      return FileFault::none;
    }
    FileFault flush() override {
      if (files.flush_fault != FileFault::none) return files.flush_fault;
      files.committed = true;
      return FileFault::none;
    }
    SiblingStart make_sibling() override {
      if (files.sibling_outcome != SiblingOutcome::made) return {nullptr, files.sibling_outcome, FileFault::no_space};
      auto sibling = std::make_unique<Sibling>(files);
      files.reach(Moment::sibling_made);
      return {std::move(sibling), SiblingOutcome::made};
    }
  };
  TextRead read_whole_file(std::string_view) override { return {std::nullopt, FileFault::not_found}; }

  SaveTargetStart open_for_saving(const TargetPlace&) override {
    reach(Moment::opening);
    if (refuse_opening) return {nullptr, *refuse_opening};
    if (!file) return {nullptr, FileFault::not_found};
    if (name_is_link && !through_link) return {nullptr, FileFault::not_a_file};
    if (!changed_by_another.empty()) *file = changed_by_another;
    if (stamp_at_save) stamp = *stamp_at_save;
    return {std::make_unique<SaveTarget>(*this)};
  }

  // A new file at the name: its bytes, then the name where it is free.
  struct NewFile final : ::NewFile {
    MemoryFiles& files;
    NewFileWay way;
    std::vector<std::uint8_t> bytes;
    NewFile(MemoryFiles& f, NewFileWay w) : files(f), way(w) {}
    FileFault step(Step at) const { return files.failing_way == way && files.failing_step == at ? files.failing_fault
                                                                                                 : FileFault::none; }
    FileFault write(const std::uint8_t* data, std::size_t count) override {
      if (FileFault fault = files.write_fails(count); fault != FileFault::none) return fault;
      if (FileFault fault = step(Step::write); fault != FileFault::none) return fault;
      bytes.insert(bytes.end(), data, data + count);
      return FileFault::none;
    }
    FileFault finish(std::uint32_t permissions) override {
      files.made_with_permissions = permissions;
      return step(Step::finish);
    }
    FileFault take_name() override {
      if (FileFault fault = step(Step::take_name); fault != FileFault::none) return fault;
      if (files.name_taken_meanwhile || files.file) return FileFault::taken;
      files.file = bytes;
      files.stamp = *stamp();
      files.written = bytes;
      return FileFault::none;
    }
    FileFault flush_folder() override { return step(Step::flush_folder); }
    std::optional<FileStamp> stamp() const override { return FileStamp{1, 99, static_cast<std::int64_t>(bytes.size())}; }
  };

  NewFileStart make_new_file(const TargetPlace&, NewFileWay way) override {
    ways_tried.push_back(way);
    if (ways_missing.contains(way)) return {nullptr, FileFault::unsupported};
    if (failing_way == way && failing_step == Step::make) return {nullptr, failing_fault};
    return {std::make_unique<NewFile>(*this, way), FileFault::none};
  }

  struct Held final : EndingHeld {
    MemoryFiles& files;
    explicit Held(MemoryFiles& f) : files(f) { ++files.held; }
    ~Held() override { --files.held; }
  };
  std::unique_ptr<EndingHeld> hold_ending_signals() override { return std::make_unique<Held>(*this); }
  void pause_before_retry() override { ++pauses; }
};

inline ReaderStart MemoryFiles::TargetFile::open_for_reading() {
  return {std::make_unique<Reader>(files), FileFault::none};
}
