// The save's sequence, written once for every host:
//
//   open the name ──not there, and no link at load──> make again (below)
//     │ opened
//   lock (a few tries) ── held elsewhere ──> refused, nothing written
//     │ signals held from here to the end, cleanup included
//   check: still named, same file, size, write time, links; the bytes,
//          where the change time moved (or always, when readable)
//     │ ── differs ──> refused as changed
//   read-only ──> refused; else read the twin's source
//     │
//   one name, renamable ──> sibling: write, make the twin and flush it;
//     │                     the last look (the twin's last status read:
//     │                     still named, same links; the bytes read
//     │                     afresh), then swap the names and check what
//     │                     came out (bytes, owner, mode, attributes,
//     │                     flags), swapped back when it is not the file
//     │                     checked (a rename where no swap is had); flush
//     │                     the folder; dropped on failure
//     │ else, or the sibling asks for it
//   in place: the privileges the write clears must be settable by this
//   user (the rule below); one write over the changed span, old bytes back
//   on failure; the privileges set again, and what an earlier save lost
//
//   make again: write the whole image to a file without the name, flush
//   it, then name it where the name is free; the ways are tried in turn,
//   and a failure leaves no file at the name.
//
// What a failed attempt left in the file (a rename done, bytes written in
// place) becomes what the next save expects, so that our own failure is
// never taken for someone else's change.
#include "target/replacement.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "target/same_bytes.h"

namespace {

SaveReport refused(SaveError error, FileFault reason = FileFault::none) {
  SaveReport report;
  report.error = error;
  report.reason = reason;
  return report;
}
SaveReport succeeded() { return SaveReport{}; }
SaveReport privileges_lost(const Privileges& lost) {
  SaveReport report = refused(SaveError::privileges_lost);
  report.lost = lost;
  return report;
}

// Why an open found no file to save over, as the save reports it.
SaveReport refusal_for(FileFault fault) {
  switch (fault) {
    case FileFault::not_found:
    case FileFault::not_a_file:
    case FileFault::a_folder:
    case FileFault::a_device:
    case FileFault::taken:
      return refused(SaveError::changed);
    case FileFault::read_only:
    case FileFault::immutable:
    case FileFault::denied:
    case FileFault::in_use:
      return refused(SaveError::cannot_open, fault);
    default:
      return refused(SaveError::write_failed, fault);
  }
}

template <typename Write>
FileFault write_in_chunks(std::span<const std::uint8_t> bytes, Write write) {
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t chunk = std::min(bytes.size() - at, io_chunk);
    if (FileFault fault = write(bytes.data() + at, chunk); fault != FileFault::none) return fault;
    at += chunk;
  }
  return FileFault::none;
}

// The lock, tried for a bounded while so that another session's save can
// never hang this one: held_elsewhere when it is held still after that.
LockTry lock(FileSystem& files, SaveTarget& target) {
  for (int attempt = 0; attempt < most_lock_tries; ++attempt) {
    LockTry got = target.try_lock();
    if (got != LockTry::held_elsewhere) return got;
    files.pause_before_retry();
  }
  return LockTry::held_elsewhere;
}

// True when the stamps show the same file in the same state but for its
// status: the change time moves with a mode, an owner or an attribute.
bool same_but_for_status(const FileStamp& now, const FileStamp& known) {
  return now.same_file(known) && now.size == known.size && now.modified == known.modified &&
         now.links == known.links;
}

// The span from the first byte where `wanted` and `present` differ to the
// last; all of `wanted` when `present` is empty (the file could not be read).
ByteRun changed_span(std::span<const std::uint8_t> wanted, std::span<const std::uint8_t> present) {
  std::vector<ByteRun> runs = changed_runs(wanted, present);
  if (runs.empty()) return {};
  return {runs.front().start, runs.back().start + runs.back().length - runs.front().start};
}

ByteRun joined(ByteRun a, std::optional<ByteRun> b) {
  if (!b || b->length == 0) return a;
  if (a.length == 0) return *b;
  std::size_t start = std::min(a.start, b->start);
  std::size_t end = std::max(a.start + a.length, b->start + b->length);
  return {start, end - start};
}

// True when `file` holds what `known` says, given the image as it is now.
bool holds_known_bytes(std::span<const std::uint8_t> file, std::span<const std::uint8_t> image, const KnownFile& known) {
  std::size_t held_end = known.held_at + known.held.size();
  if (file.size() != image.size() || held_end > image.size()) return false;
  return same_bytes(file.first(known.held_at), image.first(known.held_at)) &&
         same_bytes(file.subspan(known.held_at, known.held.size()), known.held) &&
         same_bytes(file.subspan(held_end), image.subspan(held_end));
}

// The file holds the image now: the held bytes are the image's own.
void now_holds_image(KnownFile& known, const FileStamp& stamp, std::span<const std::uint8_t> image) {
  auto from = image.begin() + static_cast<std::ptrdiff_t>(known.held_at);
  known.stamp = stamp;
  known.held.assign(from, from + static_cast<std::ptrdiff_t>(known.held.size()));
  known.unflushed.reset();
}

// Why the privileges a write clears could not be set again after it by
// this user: none when they can. A capability takes CAP_SETFCAP, root's
// included; set-id bits take the owner or CAP_FOWNER, and set-group-ID for
// a group the user is not in takes CAP_FSETID.
FileFault why_privileges_cannot_be_kept(const PrivilegeFacts& facts, const Privileges& wanted) {
  if (wanted.capability && !facts.capabilities) return FileFault::capability_held;
  if ((wanted.set_user_id || wanted.set_group_id) && !facts.owner && !facts.any_mode) {
    return FileFault::owned_by_another;
  }
  if (wanted.set_group_id && !facts.in_group && !facts.any_group) return FileFault::group_not_joined;
  return FileFault::none;
}

Privileges either(const Privileges& a, const Privileges& b) {
  return {a.set_user_id || b.set_user_id, a.set_group_id || b.set_group_id, a.capability || b.capability};
}

// Those of `wanted` that `now` lacks.
Privileges missing(const Privileges& wanted, const Privileges& now) {
  return {wanted.set_user_id && !now.set_user_id, wanted.set_group_id && !now.set_group_id,
          wanted.capability && !now.capability};
}

// One save over an existing file.
class Save {
 public:
  Save(FileSystem& files, KnownFile& known, std::span<const std::uint8_t> image)
      : files_(files), known_(known), image_(image) {}
  // The sibling borrows the target's descriptors to remove itself, and both
  // go while the ending signals are still held: in this order, whatever the
  // order of the members.
  ~Save() {
    sibling_.reset();
    target_.reset();
    held_.reset();
  }
  Save(const Save&) = delete;
  Save& operator=(const Save&) = delete;

  SaveReport run(std::unique_ptr<SaveTarget> target) {
    target_ = std::move(target);
    LockTry got = lock(files_, *target_);
    if (got == LockTry::held_elsewhere) {
      SaveReport report = refused(SaveError::write_failed, FileFault::locked);
      report.lock_holder = target_->lock_holder();
      return report;
    }
    if (got == LockTry::failed) return refused(SaveError::write_failed, FileFault::failed);
    SaveReport report = locked_run();
    report.without_lock = got == LockTry::no_locks;
    return report;
  }

 private:
  // The save once the lock is held, or known to be none.
  SaveReport locked_run() {
    held_ = files_.hold_ending_signals();
    if (std::optional<SaveReport> refusal = check()) return *refusal;
    if (target_->renamable() && checked_.links <= 1) {
      SiblingStart start = target_->make_sibling();
      if (start.outcome == SiblingOutcome::failed) return refused(SaveError::write_failed, start.fault);
      if (start.sibling) {
        sibling_ = std::move(start.sibling);
        if (std::optional<SaveReport> done = through_sibling()) return *done;
        sibling_.reset();  // removed before the file is touched
      }
    }
    return in_place();
  }

  // Empty when the file at the name is the one known, holding its bytes;
  // else the refusal.
  std::optional<SaveReport> check() {
    std::optional<FileStamp> now = target_->stamp();
    if (!now) return refused(SaveError::write_failed);
    if (!target_->still_named() || !same_but_for_status(*now, known_.stamp)) return refused(SaveError::changed);
    if (target_->readable()) {
      // Another writer may keep the size and the times; the bytes tell.
      on_disk_ = std::make_unique_for_overwrite<std::uint8_t[]>(image_.size());
      looked_ = std::make_unique_for_overwrite<std::uint8_t[]>(image_.size());
      FileFault read = target_->read_at(on_disk_.get(), image_.size(), 0);
      if (read == FileFault::io_error) return refused(SaveError::write_failed, read);
      if (read != FileFault::none || !holds_known_bytes(on_disk(), image_, known_)) return refused(SaveError::changed);
    } else if (now->changed != known_.stamp.changed) {
      return refused(SaveError::changed);  // bytes that cannot be read cannot clear a moved change time
    }
    if (target_->read_only()) return refused(SaveError::cannot_open, FileFault::read_only);
    if (!target_->read_twin_source()) return refused(SaveError::write_failed);
    checked_ = *now;
    return std::nullopt;
  }

  // Empty when the sibling asks for a rewrite in place.
  std::optional<SaveReport> through_sibling() {
    if (FileFault fault = write_in_chunks(image_, [&](const std::uint8_t* bytes, std::size_t count) {
          return sibling_->write(bytes, count);
        });
        fault != FileFault::none) {
      return refused(SaveError::write_failed, fault);
    }
    Committed prepared = sibling_->prepare();
    if (prepared.outcome == CommitOutcome::rewrite_in_place) return std::nullopt;
    if (prepared.outcome != CommitOutcome::done) return refused(SaveError::write_failed, prepared.fault);
    if (std::optional<SaveReport> refusal = last_look(prepared.target_stamp)) return *refusal;
    Committed placed = take_place();
    switch (placed.outcome) {
      case CommitOutcome::done:
        break;
      case CommitOutcome::rewrite_in_place:
        return std::nullopt;
      case CommitOutcome::failed:
      case CommitOutcome::unconfirmed:
        if (placed.fault == FileFault::taken) {
          SaveReport report = refused(SaveError::changed_during_save);
          report.retry_may_work = status_alone_changed_;
          return report;
        }
        if (others_file_left_) {
          SaveReport report = refused(SaveError::others_file_moved, placed.fault);
          report.left_behind = true;
          return report;
        }
        return refused(SaveError::write_failed, placed.fault);
    }
    Committed settled = sibling_->settle();
    SaveReport report = settled_report(settled);
    report.left_behind = settled.left_behind;
    return report;
  }

  SaveReport settled_report(const Committed& settled) {
    if (settled.outcome == CommitOutcome::done && !known_.lost.any()) return succeeded();
    // The new bytes are at the name: the next save goes over them.
    if (std::optional<FileStamp> stamp = sibling_->stamp_in_place()) now_holds_image(known_, *stamp, image_);
    // The twin carries what the file carried: what an earlier save lost
    // stays lost, and is said again.
    if (settled.outcome == CommitOutcome::done) return privileges_lost(known_.lost);
    return refused(SaveError::unconfirmed, settled.fault);
  }

  // Just before the name changes hands: it still leads to the file checked,
  // with no new name and no new bytes since. `status` is the twin's last
  // re-check, so that no chmod falls between the two; its mode is what the
  // swap must find. Empty when the look passes; else the refusal.
  std::optional<SaveReport> last_look(const std::optional<FileStamp>& status) {
    if (!status || !same_but_for_status(*status, checked_)) return refused(SaveError::changed_during_save);
    if (on_disk_) {
      // Another writer may keep the size and put the times back; the bytes
      // tell, read afresh where no cache can hide them. That read opens the
      // name and finds this very file there, or says `taken`: it is the
      // look at the name too.
      FileFault read = target_->read_afresh(looked_.get(), image_.size());
      if (read == FileFault::io_error) return refused(SaveError::write_failed, read);
      if (read != FileFault::none || !same_as_checked(looked_.get())) return refused(SaveError::changed_during_save);
    } else if (!target_->still_named() || status->changed != checked_.changed) {
      return refused(SaveError::changed_during_save);  // bytes that cannot be read cannot clear a moved change time
    }
    looked_at_ = *status;
    return std::nullopt;
  }

  bool same_as_checked(const std::uint8_t* bytes) const {
    return same_bytes({bytes, image_.size()}, on_disk());  // memcmp's speed with libc++ and musl too
  }

  // After a swap: none when what came out is the file checked, in the state
  // of the last look, with its bytes; `taken` when it is not. The change
  // time does not count: the swap itself moves it.
  FileFault came_out_checked() {
    std::optional<FileStamp> came_out = sibling_->stamp_at_own_name();
    if (!came_out || !same_but_for_status(*came_out, checked_)) return FileFault::taken;
    if (came_out->permissions != looked_at_.permissions || !sibling_->own_name_has_twin_status()) {
      status_alone_changed_ = true;  // a mode, an owner, an attribute: the bytes are checked at the next e
      return FileFault::taken;
    }
    if (!on_disk_) return FileFault::none;
    FileFault read = sibling_->read_at_own_name(looked_.get(), image_.size());
    if (read == FileFault::io_error) return read;
    return read == FileFault::none && same_as_checked(looked_.get()) ? FileFault::none : FileFault::taken;
  }

  // The sibling in the target's place. A swap leaves no moment in which
  // another program's file at the name could be replaced unseen: what came
  // out must be the file checked, else the swap is undone. Where the file
  // system has no swap, a rename follows the last look. Fails with `taken`
  // when the name held another file.
  Committed take_place() {
    Exchange exchange = sibling_->exchange();
    switch (exchange.outcome) {
      case Exchanged::swapped:
        break;
      case Exchanged::unsupported:
        return sibling_->rename_over();
      case Exchanged::rewrite_in_place:
        return {CommitOutcome::rewrite_in_place};
      case Exchanged::failed:
        return {CommitOutcome::failed, exchange.fault};
    }
    // A write, a mode, an owner or an attribute changed since the last look
    // would go with the old file.
    FileFault came_out = came_out_checked();
    if (came_out == FileFault::none) return {CommitOutcome::done};
    // Another program's file, or its change, had the name: it gets it back,
    // and our sibling its own, to be removed with it.
    Exchange back = sibling_->exchange();
    if (back.outcome == Exchanged::swapped) return {CommitOutcome::failed, came_out};
    sibling_->leave_own_name();  // another program's file has it now
    others_file_left_ = true;
    return {CommitOutcome::failed, back.fault};
  }

  // One write goes from the first byte that differs from what the file
  // holds to the last: the changes all lie in the block, which is small. A
  // file we may not read is written whole. The write must fit the host's
  // size limit before it starts, and a write that fails part-way puts the
  // old bytes back where it can.
  SaveReport in_place() {
    ByteRun span = joined(changed_span(image_, on_disk()), known_.unflushed);
    // What an earlier save lost is tried again, with or without new bytes.
    Privileges wanted = either(target_->privilege_facts().carried, known_.lost);
    Privileges lost;
    if (span.length > 0 || known_.lost.any()) {
      if (!target_->fits_size_limit(span.start + span.length)) {
        return refused(SaveError::write_failed, FileFault::too_large);
      }
      if (FileFault reason = why_privileges_cannot_be_kept(target_->privilege_facts(), wanted);
          reason != FileFault::none) {
        return refused(SaveError::write_failed, reason);
      }
      // The status read for the twin must still be the file's.
      std::optional<FileStamp> now = target_->stamp();
      if (!now || now->changed != checked_.changed) return refused(SaveError::changed);
      if (span.length > 0) {
        if (FileFault fault = target_->write_at(image_.data() + span.start, span.length, span.start);
            fault != FileFault::none) {
          put_old_bytes_back(span);
          return refused(SaveError::write_failed, fault);
        }
      }
      lost = missing(wanted, target_->restore_privileges(known_.lost));
    }
    if (FileFault fault = target_->flush(); fault != FileFault::none) {
      if (span.length == 0) return refused(SaveError::write_failed, fault);
      remember_in_place(span);
      return refused(SaveError::unconfirmed, fault);
    }
    if (lost.any()) {
      // The bytes are new and on disk; what the write took is said, not hidden
      // behind a failure.
      remember_in_place(std::nullopt);
      known_.lost = lost;
      return privileges_lost(lost);
    }
    known_.lost = {};
    return succeeded();
  }

  void put_old_bytes_back(ByteRun span) {
    if (on_disk_) target_->write_at(on_disk_.get() + span.start, span.length, span.start);
    target_->restore_privileges(known_.lost);
    remember_in_place(std::nullopt);
  }

  // What the file holds after bytes were written in place, read back: the
  // next save goes over that, writing `unflushed` again.
  void remember_in_place(std::optional<ByteRun> unflushed) {
    std::optional<FileStamp> stamp = target_->stamp();
    std::vector<std::uint8_t> now(image_.size());
    if (!stamp || target_->read_at(now.data(), now.size(), 0) != FileFault::none) return;
    known_ = KnownFile{*stamp, 0, std::move(now), joined(unflushed.value_or(ByteRun{}), known_.unflushed), known_.lost};
  }

  // What the file held at the check; empty when it could not be read.
  std::span<const std::uint8_t> on_disk() const {
    return on_disk_ ? std::span<const std::uint8_t>(on_disk_.get(), image_.size()) : std::span<const std::uint8_t>();
  }

  FileSystem& files_;
  KnownFile& known_;
  std::span<const std::uint8_t> image_;
  std::unique_ptr<EndingHeld> held_;
  std::unique_ptr<SaveTarget> target_;
  std::unique_ptr<Sibling> sibling_;
  std::unique_ptr<std::uint8_t[]> on_disk_;
  std::unique_ptr<std::uint8_t[]> looked_;  // the bytes read again at the last look and after a swap
  FileStamp checked_;     // the file's stamp at the check
  FileStamp looked_at_;   // and at the last look, just before the swap
  bool status_alone_changed_ = false;  // what came out of the swap differed only in its status
  bool others_file_left_ = false;      // a swap back failed: another program's file has the sibling's name
};

// One way of making the removed file again. Empty when the way is not
// available here and the next one should be tried; `why_not` then says so
// where the new file would not take the loaded mode.
std::optional<SaveReport> make_again_by(FileSystem& files, const TargetPlace& place, KnownFile& known,
                                        std::span<const std::uint8_t> image, NewFileWay way, FileFault& why_not) {
  NewFileStart start = files.make_new_file(place, way);
  if (!start.file) {
    if (start.fault == FileFault::unsupported) return std::nullopt;
    return start.fault == FileFault::taken ? refused(SaveError::changed) : refused(SaveError::write_failed, start.fault);
  }
  NewFile& file = *start.file;
  FileFault fault = write_in_chunks(image, [&](const std::uint8_t* bytes, std::size_t count) {
    return file.write(bytes, count);
  });
  // The loaded permission bits, but no set-id bit: nothing vouches for them now.
  if (fault == FileFault::none) {
    fault = file.finish(known.stamp.permissions & 0777);
    if (fault == FileFault::unsupported) why_not = FileFault::mode_not_kept;
  }
  if (fault == FileFault::none) fault = file.take_name();
  if (fault == FileFault::unsupported) return std::nullopt;
  if (fault == FileFault::taken) return refused(SaveError::changed);
  if (fault != FileFault::none) return refused(SaveError::write_failed, fault);
  fault = file.flush_folder();
  if (fault == FileFault::none) return succeeded();
  if (std::optional<FileStamp> stamp = file.stamp()) now_holds_image(known, *stamp, image);
  return refused(SaveError::unconfirmed, fault);
}

SaveReport make_again(FileSystem& files, const TargetPlace& place, KnownFile& known,
                      std::span<const std::uint8_t> image) {
  std::unique_ptr<EndingHeld> held = files.hold_ending_signals();
  FileFault why_not = FileFault::none;
  for (NewFileWay way : {NewFileWay::unnamed_then_linked, NewFileWay::hidden_then_linked,
                         NewFileWay::hidden_then_renamed, NewFileWay::at_the_name}) {
    if (std::optional<SaveReport> report = make_again_by(files, place, known, image, way, why_not)) return *report;
  }
  return refused(SaveError::write_failed, why_not);
}

// True when `text` is one or more decimal digits.
bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool bears_name_for(std::string_view entry, std::string_view base) {
  constexpr std::string_view middle = ".tamiro-";
  if (entry.size() < 1 + base.size() + middle.size() || entry[0] != '.' || entry.substr(1, base.size()) != base ||
      entry.substr(1 + base.size(), middle.size()) != middle) {
    return false;
  }
  std::string_view numbers = entry.substr(1 + base.size() + middle.size());
  std::size_t dash = numbers.find('-');
  return dash != std::string_view::npos && all_digits(numbers.substr(0, dash)) && all_digits(numbers.substr(dash + 1));
}

}  // namespace

bool bears_sibling_name(std::string_view entry, std::string_view base) {
  return bears_name_for(entry, base) || bears_name_for(entry, "kx");
}

SaveReport save_over(FileSystem& files, const TargetPlace& place, KnownFile& known,
                     std::span<const std::uint8_t> image) {
  SaveTargetStart opened = files.open_for_saving(place);
  if (!opened.target) {
    // Only a name that was the file itself is made again: at the end of a
    // link, someone else chose the place.
    if (opened.fault == FileFault::not_found && !place.through_link()) return make_again(files, place, known, image);
    return refusal_for(opened.fault);
  }
  return Save(files, known, image).run(std::move(opened.target));
}
