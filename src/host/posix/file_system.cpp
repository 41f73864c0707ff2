// POSIX files for the target image.
#include "host/posix/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "copy_command/copy_command.h"
#include "host/posix/descriptor.h"
#include "host/posix/ending_held.h"
#include "host/posix/file_fault.h"
#include "host/posix/io.h"
#include "host/posix/file_made_again.h"
#include "host/posix/place.h"
#include "host/posix/replacement.h"
#include "host/posix/stamp.h"
#include "target/replacement.h"
#include "host/posix/extensions.h"
#include "host/posix/no_linux.h"

namespace {

class PosixReader final : public FileReader {
 public:
  PosixReader(int fd, const struct stat& at_open) : fd_(fd), at_open_(stamp_of(at_open)) {}
  FileStamp stamp() const override {
    struct stat status;
    if (::fstat(fd_.get(), &status) != 0) return {};
    return stamp_of(status);
  }
  FileStamp stamp_at_open() const override { return at_open_; }

 private:
  long read_some(std::uint8_t* buffer, std::size_t count) override {
    return static_cast<long>(retry_interrupted([&] { return ::read(fd_.get(), buffer, count); }));
  }

  Descriptor fd_;
  FileStamp at_open_;
};

// Non-blocking, so that a FIFO in the target's place cannot hang the open.
Descriptor open_target_for_reading(const PosixPlace& place) {
  return Descriptor(::openat(place.folder.get(), place.name.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
}

// The target opened for reading: its status and its bytes come from one
// descriptor, so that the reader's open is the status's own.
class PosixReadableTarget final : public TargetFile {
 public:
  explicit PosixReadableTarget(Descriptor fd) : fd_(std::move(fd)) {}

  std::optional<FileStamp> stamp() const override {
    if (::fstat(fd_.get(), &status_) != 0) return std::nullopt;
    status_read_ = true;
    return stamp_of(status_);
  }

  // Nothing is read from what is no regular file (a device, a FIFO); the
  // type of an open file never changes, so the stamp's status tells.
  ReaderStart open_for_reading() override {
    if (!fd_.valid() || (!status_read_ && !stamp())) return {nullptr, last_fault()};
    if (!S_ISREG(status_.st_mode)) return {nullptr, FileFault::not_a_file};
    return {std::make_unique<PosixReader>(fd_.release(), status_), FileFault::none};
  }

 private:
  Descriptor fd_;
  mutable struct stat status_ {};
  mutable bool status_read_ = false;
};

// The target held for its status only, which needs no read right: where
// it cannot be opened for reading.
class PosixTargetFile final : public TargetFile {
 public:
  PosixTargetFile(const PosixPlace& place, StatusHold status) : place_(place), status_(std::move(status)) {}

  std::optional<FileStamp> stamp() const override {
    struct stat status;
    if (status_.status(status) != 0) return std::nullopt;
    return stamp_of(status);
  }

  ReaderStart open_for_reading() override {
    Descriptor fd = open_target_for_reading(place_);
    struct stat status;
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0) return {nullptr, last_fault()};
    if (!S_ISREG(status.st_mode)) return {nullptr, FileFault::not_a_file};
    return {std::make_unique<PosixReader>(fd.release(), status), FileFault::none};
  }

 private:
  const PosixPlace& place_;
  StatusHold status_;
};

// The regular files beside the target that bear a sibling's name, sorted,
// among the entries the search listed, or, after that, the folder's now.
std::vector<Leftover> leftovers_beside(const PosixPlace& place) {
  std::vector<std::string> names = place.listed_names ? std::move(*place.listed_names) : entry_names(place.folder.get());
  place.listed_names.reset();
  std::vector<Leftover> found;
  for (const std::string& name : names) {
    struct stat status;
    if (!bears_sibling_name(name, place.name) ||
        ::fstatat(place.folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)) {
      continue;
    }
    std::string path = place.folder_as_given + name;
    // The dialogue shows printable ASCII as itself; any other byte is made by
    // printf.
    found.push_back({path, posix_removal(path, ShownBytes::ascii), static_cast<std::int64_t>(status.st_size),
                     static_cast<std::int64_t>(modified_time(status).tv_sec)});
  }
  std::sort(found.begin(), found.end(), [](const Leftover& a, const Leftover& b) { return a.path < b.path; });
  return found;
}

class PosixFileSystem final : public FileSystem {
 public:
  PosixFileSystem(SiblingNaming naming, PosixTemporaryFiles& temporaries)
      : naming_(naming), temporaries_(temporaries) {}

  TargetSearch find_target(std::string_view path) override { return find_posix_target(path); }

  TargetFileStart open_for_status(const TargetPlace& place) override {
    const PosixPlace& at = posix_place(place);
    if (Descriptor readable = open_target_for_reading(at); readable.valid()) {
      return {std::make_unique<PosixReadableTarget>(std::move(readable)), FileFault::none};
    }
    std::optional<StatusHold> status = StatusHold::open(at.folder.get(), at.name);
    if (!status) return {nullptr, last_fault()};
    return {std::make_unique<PosixTargetFile>(at, std::move(*status)), FileFault::none};
  }

  TextRead read_whole_file(std::string_view path) override {
    std::optional<std::string> text = ::read_whole_file(std::string(path));
    return {text, text ? FileFault::none : last_fault()};
  }

  SaveTargetStart open_for_saving(const TargetPlace& place) override {
    const PosixPlace& at = posix_place(place);
    return open_posix_save_target(at.folder.get(), at.folder_readable, at.name, at.link, naming_, temporaries_);
  }

  NewFileStart make_new_file(const TargetPlace& place, NewFileWay way) override {
    const PosixPlace& at = posix_place(place);
    return make_posix_new_file(at.folder.get(), at.name, way, naming_, temporaries_);
  }

  std::vector<Leftover> leftovers(const TargetPlace& place) override { return leftovers_beside(posix_place(place)); }

  std::unique_ptr<EndingHeld> hold_ending_signals() override { return hold_posix_ending_signals(); }

  void pause_before_retry() override {
    struct timespec pause {0, 50 * 1000 * 1000};
    while (::nanosleep(&pause, &pause) != 0 && posix_errors.interrupted(errno)) {
    }
  }

 private:
  SiblingNaming naming_;
  PosixTemporaryFiles& temporaries_;
};

}  // namespace

std::unique_ptr<FileSystem> open_posix_file_system(SiblingNaming naming, PosixTemporaryFiles& temporaries) {
  return std::make_unique<PosixFileSystem>(naming, temporaries);
}
