// The run's temporary files over this host's calls: a folder is held by a
// handle of its own, a name is looked at without following a link or
// junction, and what is left is removed when the run ends, by a console
// event where the program lets it take its course, or at the run's end.
#pragma once

#include <windows.h>

#include <string>

#include "target/temporary_files.h"

using WindowsTemporaryFiles = TemporaryFiles<wchar_t>;

// What the open file or folder is: what a removal checks the name against.
FileIdentity identity_of_open(HANDLE file);

// The folder at `path`, opened to be held by the registry; INVALID_HANDLE_VALUE
// where it cannot be.
HANDLE open_folder_to_hold(const std::wstring& path);

// The registry of one run; what its owners left goes when it does.
class WindowsTemporaries {
 public:
  WindowsTemporaries();
  ~WindowsTemporaries();
  WindowsTemporaries(const WindowsTemporaries&) = delete;
  WindowsTemporaries& operator=(const WindowsTemporaries&) = delete;

  WindowsTemporaryFiles& files() { return files_; }

 private:
  class Calls final : public TemporaryCalls<wchar_t> {
   public:
    TemporaryFolder hold_folder(TemporaryFolder folder) override;
    void let_go_folder(TemporaryFolder held) override;
    std::optional<FileIdentity> identity_of(TemporaryFolder folder, const wchar_t* name, TemporaryKind kind) override;
    bool remove_file(TemporaryFolder folder, const wchar_t* name) override;
    bool remove_folder(TemporaryFolder folder, const wchar_t* name) override;
  };
  Calls calls_;
  WindowsTemporaryFiles files_{calls_};
};

// What the run's registry holds and an ending may remove, removed now.
void remove_temporaries_cut_short();
