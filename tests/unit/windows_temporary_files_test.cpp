// The Windows host's calls under the registry of temporary files, on real
// files in the user's temporary folder: what was made goes, and a name that
// another file, a folder or a link took since stays as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/windows/file_system.h"
#include "host/windows/temporary_files.h"

namespace {

// A folder of the test's own under the user's temporary folder, with every
// entry it holds removed when it goes.
class Scratch {
 public:
  Scratch() {
    wchar_t temp[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    path_ = std::wstring(temp, length) + L"tamiro-unit-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++made_);
    CreateDirectoryW(path_.c_str(), nullptr);
    held_ = Handle(open_folder_to_hold(path_));
  }
  ~Scratch() {
    held_.reset();
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((path_ + L"\\*").c_str(), &entry);
    while (search != INVALID_HANDLE_VALUE) {
      std::wstring name = entry.cFileName;
      if (name != L"." && name != L"..") {
        std::wstring at = path_ + L"\\" + name;
        SetFileAttributesW(at.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!DeleteFileW(at.c_str())) RemoveDirectoryW(at.c_str());
      }
      if (!FindNextFileW(search, &entry)) {
        FindClose(search);
        break;
      }
    }
    RemoveDirectoryW(path_.c_str());
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  std::wstring at(const std::wstring& name) const { return path_ + L"\\" + name; }
  TemporaryFolder folder() const { return reinterpret_cast<TemporaryFolder>(held_.get()); }
  bool holds(const std::wstring& name) const { return GetFileAttributesW(at(name).c_str()) != INVALID_FILE_ATTRIBUTES; }

  // A new file at `name`, with `bytes`; its identity.
  FileIdentity make_file(const std::wstring& name, const std::string& bytes = "made") const {
    Handle file(CreateFileW(at(name).c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_HIDDEN, nullptr));
    DWORD written = 0;
    WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    return identity_of_open(file.get());
  }
  FileIdentity make_folder(const std::wstring& name) const {
    CreateDirectoryW(at(name).c_str(), nullptr);
    Handle folder(open_folder_to_hold(at(name)));
    return identity_of_open(folder.get());
  }

 private:
  static inline int made_ = 0;
  std::wstring path_;
  Handle held_;
};

// Another program's file given the name: made apart, then renamed over it,
// so that it is another file and not the same number again.
void replaced_by_another_file(const Scratch& scratch, const std::wstring& name) {
  scratch.make_file(L"other", "theirs");
  ASSERT_TRUE(MoveFileExW(scratch.at(L"other").c_str(), scratch.at(name).c_str(), MOVEFILE_REPLACE_EXISTING));
}

void replaced_by_a_folder(const Scratch& scratch, const std::wstring& name) {
  ASSERT_TRUE(DeleteFileW(scratch.at(name).c_str()));
  scratch.make_folder(name);
}

TEST(WindowsTemporaryFiles, WhatWasMadeGoesByItsOwnerAndByAnEnding) {
  for (bool by_its_owner : {true, false}) {
    Scratch scratch;
    WindowsTemporaries temporaries;
    WindowsTemporaryFiles& files = temporaries.files();
    WindowsTemporaryFiles::Slot sibling =
        files.add(scratch.folder(), L".kx.exe.tamiro-7-0", TemporaryKind::file, OnEnding::removed,
                  scratch.make_file(L".kx.exe.tamiro-7-0"));
    WindowsTemporaryFiles::Slot folder = files.add(scratch.folder(), L"tamiro-7-0", TemporaryKind::folder,
                                                   OnEnding::removed, scratch.make_folder(L"tamiro-7-0"));
    if (by_its_owner) {
      EXPECT_EQ(files.remove(sibling), Removal::removed);
      EXPECT_EQ(files.remove(folder), Removal::removed);
    } else {
      remove_temporaries_cut_short();
    }
    EXPECT_FALSE(scratch.holds(L".kx.exe.tamiro-7-0")) << by_its_owner;
    EXPECT_FALSE(scratch.holds(L"tamiro-7-0")) << by_its_owner;
    EXPECT_EQ(files.count(), 0u);
  }
}

// The sibling's name taken by another file or a folder after the sibling
// was made is left to whoever has it, by the owner's removal and by the
// ending of the run.
TEST(WindowsTemporaryFiles, ANameAnotherTookSinceStays) {
  struct Case {
    const char* name;
    void (*change)(const Scratch&, const std::wstring&);
  };
  for (const Case& c : std::vector<Case>{{"another_file", replaced_by_another_file},
                                         {"a_folder", replaced_by_a_folder}}) {
    for (bool by_its_owner : {true, false}) {
      Scratch scratch;
      {
        WindowsTemporaries temporaries;
        WindowsTemporaryFiles::Slot slot =
            temporaries.files().add(scratch.folder(), L"s", TemporaryKind::file, OnEnding::removed,
                                    scratch.make_file(L"s"));
        ASSERT_NE(slot, WindowsTemporaryFiles::none);
        c.change(scratch, L"s");
        if (by_its_owner) {
          EXPECT_EQ(temporaries.files().remove(slot), Removal::not_ours) << c.name;
        }
      }  // the run's end
      EXPECT_TRUE(scratch.holds(L"s")) << c.name << " " << by_its_owner;
    }
  }
}

// The folder held is the registry's own: the owner's handle may go first.
TEST(WindowsTemporaryFiles, TheFolderIsHeldByTheRegistry) {
  Scratch scratch;
  WindowsTemporaries temporaries;
  FileIdentity made = scratch.make_file(L"s");
  WindowsTemporaryFiles::Slot slot;
  {
    Handle own(open_folder_to_hold(scratch.at(L"")));
    slot = temporaries.files().add(reinterpret_cast<TemporaryFolder>(own.get()), L"s", TemporaryKind::file,
                                   OnEnding::removed, made);
  }
  EXPECT_EQ(temporaries.files().remove(slot), Removal::removed);
  EXPECT_FALSE(scratch.holds(L"s"));
}

}  // namespace
