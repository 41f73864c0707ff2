// The system calls of a save on a POSIX host: the target found through its
// links and opened, and a sibling made the target's twin and renamed over
// it. What they mean for the save is decided above the host.
#include "host/posix/replacement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "host/posix/extensions.h"
#include "host/posix/file_fault.h"
#include "host/posix/flush.h"
#include "host/posix/io.h"
#include "host/posix/files_beside.h"
#include "host/posix/stamp.h"
#include "host/posix/twin.h"
#include "target/replacement.h"
#include "host/posix/no_linux.h"

namespace {

constexpr int most_link_hops = 40;  // as the kernel allows before ELOOP

// Where a name leads once its symbolic links are followed: the folder that
// holds the real file, open, and the file's name in it.
struct Resolved {
  Descriptor folder;
  std::string base;
};

std::optional<std::string> read_link(int folder, const std::string& name) {
  std::string text(256, '\0');
  for (;;) {
    ssize_t length = ::readlinkat(folder, name.c_str(), text.data(), text.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < text.size()) {
      text.resize(static_cast<std::size_t>(length));
      return text;
    }
    text.resize(text.size() * 2);
  }
}

// Follows the links one hop at a time, holding each folder as a descriptor
// that needs no read right, so no path has to fit in PATH_MAX. Empty, with
// errno set, when a folder on the way cannot be reached, or when `name` is
// a link and links are not to be followed (ELOOP).
std::optional<Resolved> resolve(int start, const std::string& name, bool follow_links) {
  Resolved at{open_folder_for_lookup(start, "."), name};
  if (!at.folder.valid()) return std::nullopt;
  for (int hop = 0; hop <= most_link_hops; ++hop) {
    std::size_t slash = at.base.rfind('/');
    if (slash != std::string::npos) {
      std::string folder = slash == 0 ? "/" : at.base.substr(0, slash);
      at.folder = open_folder_for_lookup(at.folder.get(), folder.c_str());
      if (!at.folder.valid()) return std::nullopt;
      at.base.erase(0, slash + 1);
    }
    if (at.base.empty()) {
      errno = EISDIR;
      return std::nullopt;
    }
    std::optional<std::string> link = read_link(at.folder.get(), at.base);
    if (!link) {
      // Not a link (or not there): the open that follows tells which.
      if (posix_errors.not_a_link(errno)) return at;
      return std::nullopt;
    }
    if (!follow_links) {
      errno = ELOOP;
      return std::nullopt;
    }
    at.base = std::move(*link);
  }
  errno = ELOOP;
  return std::nullopt;
}

bool same_change_time(const struct stat& a, const struct stat& b) {
  return changed_time(a).tv_sec == changed_time(b).tv_sec && changed_time(a).tv_nsec == changed_time(b).tv_nsec;
}

// A sibling in the target's folder. Unnamed where the host allows it, so
// that nothing is left behind if the program dies before the rename.
class PosixSibling final : public Sibling {
 public:
  // `folder` and `target` are the target's, held open by it for as long as
  // the sibling lives; `old` is the target's status as read for the twin.
  PosixSibling(int folder, std::string base, int target, const struct stat& old, Descriptor file, std::string name,
               PosixTemporaryFiles& temporaries)
      : folder_(folder), base_(std::move(base)), target_(target), old_(old), file_(std::move(file)),
        flags_(copyable_flags(target)), temporaries_(temporaries) {
    if (!name.empty()) take_name(std::move(name));
  }

  // Flags that btrfs takes only on an empty file: false when they did not take.
  bool take_flags_before_data() { return set_flags_before_data(file_.get(), flags_); }
  // Only while its name still leads to this file: after a swap that was not
  // undone, another program's file may have it.
  ~PosixSibling() override {
    if (!name_.empty()) temporaries_.remove(slot_);
  }
  PosixSibling(const PosixSibling&) = delete;
  PosixSibling& operator=(const PosixSibling&) = delete;

  FileFault write(const std::uint8_t* bytes, std::size_t count) override {
    return write_all(file_.get(), bytes, count) ? FileFault::none : last_fault();
  }

  Committed prepare() override {
    if (CommitOutcome twin = become_twin(); twin != CommitOutcome::done) return {twin, last_fault()};
    if (flush_file(file_.get()) != 0) return {CommitOutcome::failed, last_fault()};
    if (name_.empty() && !link_name()) return {CommitOutcome::failed, last_fault()};
    struct stat status;
    if (CommitOutcome still = twin_still_holds(status); still != CommitOutcome::done) return {still, last_fault()};
    return {CommitOutcome::done, FileFault::none, stamp_of(status)};
  }

  Exchange exchange() override {
    if (exchange_names(folder_, name_.c_str(), base_.c_str()) == 0) {
      swapped_ = !swapped_;
      return {Exchanged::swapped};
    }
    // Refused before anything moved, unless a swap went before.
    Exchanged refused = swapped_ ? Exchanged::failed : posix_errors.refused_exchange(errno);
    return {refused, refused == Exchanged::failed ? last_fault() : FileFault::none};
  }

  std::optional<FileStamp> stamp_at_own_name() const override {
    struct stat status;
    if (::fstatat(folder_, name_.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) {
      return std::nullopt;
    }
    return stamp_of(status);
  }

  FileFault read_at_own_name(std::uint8_t* buffer, std::size_t count) const override {
    return read_afresh(folder_, name_.c_str(), target_, buffer, count);
  }

  // After a swap that gave the target's file the sibling's name, so that
  // `target_` is what came out.
  bool own_name_has_twin_status() const override {
    struct stat came_out;
    return name_leads_to(folder_, name_.c_str(), target_, came_out) && is_twin(came_out, target_, file_.get()) &&
           same_attribute_values(target_, file_.get()) && copyable_flags(target_) == flags_;
  }

  Committed rename_over() override {
    if (::renameat(folder_, name_.c_str(), folder_, base_.c_str()) != 0) {
      // A file mounted on its own, or over a mount: no rename reaches it.
      if (posix_errors.beyond_rename(errno)) return {CommitOutcome::rewrite_in_place};
      return {CommitOutcome::failed, last_fault()};
    }
    give_up_name();  // it is the target now
    renamed_ = true;
    return {CommitOutcome::done};
  }

  Committed settle() override {
    bool left_behind = false;
    if (swapped_) {
      // The old file, checked to be the one loaded; kept at its name when
      // it cannot be removed, and said.
      left_behind = ::unlinkat(folder_, name_.c_str(), 0) != 0;
      give_up_name();
      renamed_ = true;
    }
    Committed settled{CommitOutcome::done};
    if (flush_folder(folder_, file_.get()) != 0) settled = {CommitOutcome::unconfirmed, last_fault()};
    settled.left_behind = left_behind;
    return settled;
  }

  void leave_own_name() override { give_up_name(); }

  std::optional<FileStamp> stamp_in_place() const override {
    struct stat status;
    if (!renamed_ || ::fstat(file_.get(), &status) != 0) return std::nullopt;
    return stamp_of(status);
  }

 private:
  // After the data, which would clear them: the owner (which clears set-id
  // bits and capabilities), the attributes with the capability last, the
  // inode flags, then the mode with its set-id bits, and a check that all of
  // it held. What we may not give the sibling calls for a rewrite in place.
  CommitOutcome become_twin() {
    // A flag that no sibling may take, given since the first look.
    if (no_sibling_keeps_flags(target_)) return CommitOutcome::rewrite_in_place;
    struct stat now;
    if (::fstat(file_.get(), &now) != 0) return CommitOutcome::failed;
    if ((now.st_uid != old_.st_uid || now.st_gid != old_.st_gid) &&
        ::fchown(file_.get(), old_.st_uid, old_.st_gid) != 0) {
      return CommitOutcome::rewrite_in_place;
    }
    if (!copy_attributes(target_, file_.get())) return CommitOutcome::rewrite_in_place;
    if (!set_flags_after_data(file_.get(), flags_)) return CommitOutcome::rewrite_in_place;
    // A change of mode keeps a capability (only a new owner or a write
    // clears it); the check below would see one that went. Some file systems
    // refuse any fchmod, even one that changes nothing: none is made then.
    // The mode is read again, as the new owner may have cleared set-id bits.
    if (::fstat(file_.get(), &now) != 0) return CommitOutcome::failed;
    if ((now.st_mode & 07777) != (old_.st_mode & 07777) && ::fchmod(file_.get(), old_.st_mode & 07777) != 0) {
      return posix_errors.refused_by_file_system(errno) ? CommitOutcome::rewrite_in_place : CommitOutcome::failed;
    }
    return is_twin(old_, target_, file_.get()) ? CommitOutcome::done : CommitOutcome::rewrite_in_place;
  }

  // Just before the rename: a target whose status changed since the twin
  // was made (a chmod, a new attribute) gets its twin made again, once.
  // `now` is the status read last, which the last look takes as its own.
  CommitOutcome twin_still_holds(struct stat& now) {
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (::fstat(target_, &now) != 0) return CommitOutcome::failed;
      if (same_change_time(now, old_)) return CommitOutcome::done;
      old_ = now;
      flags_ = copyable_flags(target_);
      if (CommitOutcome twin = become_twin(); twin != CommitOutcome::done) return twin;
    }
    errno = EAGAIN;
    return CommitOutcome::failed;
  }

  // Each name is registered before the link, so that an ending that comes
  // with it finds the name; where the name was another's, its identity
  // keeps it from removal.
  bool link_name() {
    FileIdentity own = identity_of_open(file_.get());
    std::string name = name_beside(base_, [&](const std::string& candidate) {
      slot_ = temporaries_.add(folder_, candidate, TemporaryKind::file, OnEnding::removed, own);
      if (link_unnamed_file(file_.get(), folder_, candidate.c_str()) == 0) return NameTry::done;
      temporaries_.hand_on(slot_);
      return posix_errors.name_try_of(errno);
    });
    name_ = name;
    return !name_.empty();
  }

  // The sibling's own name, registered to go wherever the save stops.
  void take_name(std::string name) {
    name_ = std::move(name);
    slot_ = temporaries_.add(folder_, name_, TemporaryKind::file, OnEnding::removed, identity_of_open(file_.get()));
  }

  // The name no longer holds the sibling: renamed over the target, or given
  // to the old file or another program's by a swap.
  void give_up_name() {
    temporaries_.hand_on(slot_);
    name_.clear();
  }

  int folder_;
  std::string base_;
  int target_;
  struct stat old_;
  Descriptor file_;
  std::string name_;  // while the sibling has a name of its own
  InodeFlags flags_;  // the target's inode flags that the sibling must carry
  bool renamed_ = false;
  bool swapped_ = false;  // the names are swapped: the sibling's own holds the old file
  PosixTemporaryFiles& temporaries_;
  PosixTemporaryFiles::Slot slot_ = PosixTemporaryFiles::none;
};

// True when the effective user is in the group.
bool in_group(gid_t group) {
  if (::getegid() == group) return true;
  int count = ::getgroups(0, nullptr);
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(count, 0)));
  count = ::getgroups(count, groups.data());
  return count >= 0 && std::find(groups.begin(), groups.begin() + count, group) != groups.begin() + count;
}

// The target, opened for the save, and the folder that holds it.
class PosixSaveTarget final : public SaveTarget {
 public:
  PosixSaveTarget(Resolved at, Descriptor target, bool readable, SiblingNaming naming,
                  PosixTemporaryFiles& temporaries)
      : naming_(naming), temporaries_(temporaries), folder_(std::move(at.folder)), base_(std::move(at.base)), target_(std::move(target)),
        readable_(readable) {}

  // flock, which other sessions and flock(1) take, and where the host has
  // one apart, the record lock that Wine, DOSBox, Samba and databases take.
  LockTry try_lock() override {
    auto tried = [](bool locked) { return locked ? LockTry::locked : posix_errors.refused_lock(errno); };
    LockTry whole = tried(::flock(target_.get(), LOCK_EX | LOCK_NB) == 0);
    LockTry record = tried(lock_open_file(target_.get()) == 0);
    for (LockTry first : {LockTry::held_elsewhere, LockTry::failed, LockTry::locked}) {
      if (whole == first || record == first) return first;
    }
    return LockTry::no_locks;
  }

  long lock_holder() const override { return record_lock_holder(target_.get()); }

  std::optional<FileStamp> stamp() const override {
    struct stat status;
    if (::fstat(target_.get(), &status) != 0) return std::nullopt;
    return stamp_of(status);
  }

  // A file replaced since still matches its own descriptor, but no longer
  // the name, and a removed one has no link left.
  bool still_named() const override {
    struct stat opened;
    return name_leads_to(folder_.get(), base_.c_str(), target_.get(), opened) && opened.st_nlink > 0;
  }

  // Root may write anything; a file without a write bit is still refused.
  bool read_only() const override {
    struct stat status;
    return ::fstat(target_.get(), &status) == 0 && (status.st_mode & 0222) == 0;
  }

  bool readable() const override { return readable_; }

  FileFault read_at(std::uint8_t* buffer, std::size_t count, std::uint64_t offset) override {
    return read_exactly_at(target_.get(), buffer, count, static_cast<off_t>(offset));
  }

  FileFault read_afresh(std::uint8_t* buffer, std::size_t count) override {
    return ::read_afresh(folder_.get(), base_.c_str(), target_.get(), buffer, count);
  }

  bool read_twin_source() override {
    if (::fstat(target_.get(), &status_) != 0) return false;
    mount_root_ = is_mount_root(folder_.get(), base_.c_str());
    capability_ = attribute_value(target_.get(), capability_attribute());
    std::vector<std::string> names;
    sibling_keeps_all_ = attribute_names(target_.get(), names) && !no_sibling_keeps_flags(target_.get());
    return true;
  }

  // A file that carries what the host cannot see, or a flag that no sibling
  // may take, is rewritten in place, which keeps all of it.
  bool renamable() const override { return S_ISREG(status_.st_mode) && !mount_root_ && sibling_keeps_all_; }

  bool fits_size_limit(std::uint64_t end) const override {
    struct rlimit limit;
    return ::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY || end <= limit.rlim_cur;
  }

  FileFault write_at(const std::uint8_t* bytes, std::size_t count, std::uint64_t offset) override {
    return write_all_at(target_.get(), bytes, count, static_cast<off_t>(offset)) ? FileFault::none : last_fault();
  }

  FileFault flush() override { return flush_file(target_.get()) == 0 ? FileFault::none : last_fault(); }

  SiblingStart make_sibling() override;
  PrivilegeFacts privilege_facts() const override;
  Privileges restore_privileges(const Privileges& also) override;

 private:
  SiblingNaming naming_;
  PosixTemporaryFiles& temporaries_;
  Descriptor folder_;
  std::string base_;  // the target's name in its folder
  Descriptor target_;
  bool readable_;
  bool mount_root_ = false;  // a file mounted on its own place (a bind mount)
  bool sibling_keeps_all_ = true;  // a new file can carry all that the target carries
  std::optional<std::string> capability_;
  struct stat status_ {};
};

// A write by anyone but a privileged process clears the set-id bits, and any
// write clears a capability.
PrivilegeFacts PosixSaveTarget::privilege_facts() const {
  FileRights rights = effective_file_rights();
  return {{(status_.st_mode & S_ISUID) != 0, (status_.st_mode & S_ISGID) != 0, capability_.has_value()},
          ::geteuid() == status_.st_uid,
          in_group(status_.st_gid),
          rights.any_mode,
          rights.any_group,
          rights.capabilities};
}

// Each is set again, then read back.
Privileges PosixSaveTarget::restore_privileges(const Privileges& also) {
  mode_t wanted = (status_.st_mode & 07777) | (also.set_user_id ? S_ISUID : 0) | (also.set_group_id ? S_ISGID : 0);
  struct stat now;
  if (::fstat(target_.get(), &now) == 0 && (now.st_mode & 07777) != wanted) ::fchmod(target_.get(), wanted);
  if (capability_ && attribute_value(target_.get(), capability_attribute()) != capability_) {
    set_attribute(target_.get(), capability_attribute(), *capability_);
  }
  if (::fstat(target_.get(), &now) != 0) return {};
  return {(now.st_mode & S_ISUID) != 0, (now.st_mode & S_ISGID) != 0,
          capability_ && attribute_value(target_.get(), capability_attribute()) == capability_};
}

SiblingStart PosixSaveTarget::make_sibling() {
  std::string name;
  Descriptor file = create_unnamed(folder_.get(), naming_);
  if (!file.valid() && posix_errors.no_unnamed_files(errno)) file = create_hidden(folder_.get(), base_, name);
  if (!file.valid()) {
    bool refused = posix_errors.refuses_new_files(errno);
    return {nullptr, refused ? SiblingOutcome::rewrite_in_place : SiblingOutcome::failed, last_fault()};
  }
  auto sibling =
      std::make_unique<PosixSibling>(folder_.get(), base_, target_.get(), status_, std::move(file), std::move(name),
                                     temporaries_);
  if (!sibling->take_flags_before_data()) return {nullptr, SiblingOutcome::rewrite_in_place};
  return {std::move(sibling), SiblingOutcome::made};
}

// Why the file could not be opened for writing: a file without a write
// permission says read-only, whoever asked, and one with the immutable flag
// says so.
FileFault open_fault(int folder, const std::string& base) {
  FileFault fault = last_fault();
  if (posix_errors.not_permitted(errno) && takes_no_change(folder, base.c_str())) return FileFault::immutable;
  struct stat status;
  if (fault == FileFault::denied && ::fstatat(folder, base.c_str(), &status, 0) == 0 && (status.st_mode & 0222) == 0) {
    return FileFault::read_only;
  }
  return fault;
}

}  // namespace

SaveTargetStart open_posix_save_target(int folder, const std::string& name, bool through_link,
                                       SiblingNaming naming, PosixTemporaryFiles& temporaries) {
  // A name that was the file itself at load and is a link now is a change:
  // the save makes nothing outside the folder held since.
  std::optional<Resolved> resolved = resolve(folder, name, through_link);
  if (!resolved) return {nullptr, last_fault()};
  // Opening for writing does not truncate; it proves the file takes writing,
  // though a rename would get past a read-only file. Reading as well lets a
  // rewrite in place leave the bytes that stay as they are. Non-blocking,
  // so that a FIFO in the file's place cannot hang the open.
  constexpr int flags = O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  const char* base = resolved->base.c_str();
  Descriptor target(::openat(resolved->folder.get(), base, O_RDWR | flags));
  bool readable = target.valid();
  if (!target.valid() && posix_errors.denied(errno)) target = Descriptor(::openat(resolved->folder.get(), base, O_WRONLY | flags));
  if (!target.valid()) return {nullptr, open_fault(resolved->folder.get(), resolved->base)};
  ::fcntl(target.get(), F_SETFL, ::fcntl(target.get(), F_GETFL) & ~O_NONBLOCK);
  return {std::make_unique<PosixSaveTarget>(std::move(*resolved), std::move(target), readable, naming, temporaries)};
}
