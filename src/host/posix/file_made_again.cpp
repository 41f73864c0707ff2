#include "host/posix/file_made_again.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "host/posix/extensions.h"
#include "host/posix/file_fault.h"
#include "host/posix/flush.h"
#include "host/posix/io.h"
#include "host/posix/stamp.h"
#include "host/posix/temporary_files.h"
#include "host/posix/no_linux.h"

namespace {

FileFault fault_unless(bool done) { return done ? FileFault::none : last_fault(); }

// The file, and its hidden name while it has one, registered to go wherever
// the work stops. Dropped before it took the target's name, it removes what
// it made: a file made at the name itself only while the name still leads
// to it.
class PosixNewFile final : public NewFile {
 public:
  PosixNewFile(int folder, std::string name, NewFileWay way, Descriptor file, std::string hidden,
               PosixTemporaryFiles& temporaries)
      : folder_(folder), name_(std::move(name)), way_(way), file_(std::move(file)), hidden_(std::move(hidden)),
        temporaries_(temporaries) {
    if (!hidden_.empty()) {
      hidden_slot_ = temporaries_.add(folder_, hidden_, TemporaryKind::file, OnEnding::removed,
                                      identity_of_open(file_.get()));
    }
  }
  ~PosixNewFile() override {
    if (!hidden_.empty()) temporaries_.remove(hidden_slot_);
    if (way_ == NewFileWay::at_the_name && !named_ && still_ours()) ::unlinkat(folder_, name_.c_str(), 0);
  }
  PosixNewFile(const PosixNewFile&) = delete;
  PosixNewFile& operator=(const PosixNewFile&) = delete;

  FileFault write(const std::uint8_t* bytes, std::size_t count) override {
    return fault_unless(write_all(file_.get(), bytes, count));
  }

  // A mode the file system refuses, or takes without effect, asks for the
  // next way; one already so is not set again.
  FileFault finish(std::uint32_t permissions) override {
    struct stat status;
    if (::fstat(file_.get(), &status) != 0) return last_fault();
    if ((status.st_mode & 07777) != permissions) {
      if (::fchmod(file_.get(), static_cast<mode_t>(permissions)) != 0) {
        return posix_errors.refused_by_file_system(errno) ? FileFault::unsupported : last_fault();
      }
      if (::fstat(file_.get(), &status) != 0) return last_fault();
      if ((status.st_mode & 07777) != permissions) return FileFault::unsupported;
    }
    return fault_unless(flush_file(file_.get()) == 0);
  }

  FileFault take_name() override {
    int result = 0;
    switch (way_) {
      case NewFileWay::unnamed_then_linked:
        result = link_unnamed_file(file_.get(), folder_, name_.c_str());
        break;
      case NewFileWay::hidden_then_linked:
        result = ::linkat(folder_, hidden_.c_str(), folder_, name_.c_str(), 0);
        break;
      case NewFileWay::hidden_then_renamed:
        result = rename_if_free(folder_, hidden_.c_str(), name_.c_str());
        if (result == 0) give_up_hidden_name();
        break;
      case NewFileWay::at_the_name:
        break;
    }
    if (result != 0) return posix_errors.naming_fault_of(errno);
    named_ = true;
    return FileFault::none;
  }

  FileFault flush_folder() override { return fault_unless(::flush_folder(folder_, false, file_.get()) == 0); }

  std::optional<FileStamp> stamp() const override {
    struct stat status;
    if (::fstat(file_.get(), &status) != 0) return std::nullopt;
    return stamp_of(status);
  }

 private:
  // The hidden name now leads to the target's file.
  void give_up_hidden_name() {
    temporaries_.hand_on(hidden_slot_);
    hidden_.clear();
  }
  bool still_ours() const {
    struct stat own;
    return name_leads_to(folder_, name_.c_str(), file_.get(), own);
  }

  int folder_;
  std::string name_;
  NewFileWay way_;
  Descriptor file_;
  std::string hidden_;
  PosixTemporaryFiles& temporaries_;
  PosixTemporaryFiles::Slot hidden_slot_ = PosixTemporaryFiles::none;
  bool named_ = false;
};

Descriptor create_for(int folder, const std::string& name, NewFileWay way, SiblingNaming naming, std::string& hidden) {
  switch (way) {
    case NewFileWay::unnamed_then_linked:
      return create_unnamed(folder, naming);
    case NewFileWay::hidden_then_linked:
    case NewFileWay::hidden_then_renamed:
      return create_hidden(folder, name, hidden);
    case NewFileWay::at_the_name:
      break;
  }
  constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
  return Descriptor(::openat(folder, name.c_str(), flags, 0600));
}

}  // namespace

NewFileStart make_posix_new_file(int folder, const std::string& name, NewFileWay way, SiblingNaming naming,
                                 PosixTemporaryFiles& temporaries) {
  std::string hidden;
  Descriptor file = create_for(folder, name, way, naming, hidden);
  if (!file.valid()) {
    bool none_here = way == NewFileWay::unnamed_then_linked && posix_errors.no_unnamed_files(errno);
    FileFault fault = none_here ? FileFault::unsupported : last_fault();
    struct stat status;
    if (!none_here && ::fstat(folder, &status) == 0 && status.st_nlink == 0) fault = FileFault::folder_gone;
    return {nullptr, fault};
  }
  return {std::make_unique<PosixNewFile>(folder, name, way, std::move(file), std::move(hidden), temporaries),
          FileFault::none};
}
