// The registry of a run's temporary files, over a fake folder: what goes on
// an ending that cuts the work short and in which order, what stays, and
// that a name someone else took since is never removed.
#include "target/temporary_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Entries by folder and name, and every removal the registry asked for.
class FakeFolders final : public TemporaryCalls<char> {
 public:
  struct Entry {
    TemporaryKind kind;
    FileIdentity identity;
  };

  FileIdentity make(TemporaryFolder folder, const std::string& name, TemporaryKind kind) {
    FileIdentity identity{1, ++made_};
    entries[{folder, name}] = {kind, identity};
    return identity;
  }
  bool holds(TemporaryFolder folder, const std::string& name) const { return entries.contains({folder, name}); }

  // The same folder under another number, as a descriptor's copy is.
  TemporaryFolder hold_folder(TemporaryFolder folder) override {
    if (no_copies) return -1;
    ++held[folder + copy];
    return folder + copy;
  }
  void let_go_folder(TemporaryFolder folder) override { --held[folder]; }
  bool all_let_go() const {
    return std::all_of(held.begin(), held.end(), [](const auto& folder) { return folder.second == 0; });
  }

  std::optional<FileIdentity> identity_of(TemporaryFolder folder, const char* name, TemporaryKind kind) override {
    folder = own_folder(folder);
    auto found = entries.find({folder, name});
    if (found == entries.end() || found->second.kind != kind) return std::nullopt;
    return found->second.identity;
  }
  bool remove_file(TemporaryFolder folder, const char* name) override {
    return removed(own_folder(folder), name, TemporaryKind::file);
  }
  bool remove_folder(TemporaryFolder folder, const char* name) override {
    return removed(own_folder(folder), name, TemporaryKind::folder);
  }

  std::map<std::pair<TemporaryFolder, std::string>, Entry> entries;
  std::vector<std::string> removals;
  bool refuse = false;  // as a folder that holds more than it did, or a read-only one
  bool no_copies = false;  // as a process that has no descriptor left
  std::map<TemporaryFolder, int> held;  // each folder's copies not yet let go
  static constexpr TemporaryFolder copy = 100;

 private:
  static TemporaryFolder own_folder(TemporaryFolder folder) { return folder >= copy ? folder - copy : folder; }
  bool removed(TemporaryFolder folder, const char* name, TemporaryKind kind) {
    auto found = entries.find({folder, name});
    if (refuse || found == entries.end() || found->second.kind != kind) return false;
    entries.erase(found);
    removals.push_back(name);
    return true;
  }
  std::uint64_t made_ = 0;
};

using Registry = TemporaryFiles<char, 4, 24>;

Registry::Slot made(Registry& registry, FakeFolders& folders, long folder, const std::string& name,
                    TemporaryKind kind, OnEnding on_ending = OnEnding::removed) {
  return registry.add(folder, name, kind, on_ending, folders.make(folder, name, kind));
}

// A save cut short while a text was being kept: the last made goes first,
// the private folder stays for its owner, and the kept text stays.
TEST(TemporaryFiles, ACutShortEndingRemovesTheRestLastFirst) {
  FakeFolders folders;
  Registry registry(folders);
  made(registry, folders, 3, "tamiro-abcdef", TemporaryKind::folder, OnEnding::left_to_its_owner);
  Registry::Slot kept = made(registry, folders, 4, "tamiro-kept-a.txt", TemporaryKind::file);
  made(registry, folders, 4, "tamiro-kept-b", TemporaryKind::folder);
  made(registry, folders, 5, ".kx.exe.tamiro-7-0", TemporaryKind::file);
  registry.keep(kept);
  registry.end_cut_short();
  EXPECT_EQ(folders.removals, (std::vector<std::string>{".kx.exe.tamiro-7-0", "tamiro-kept-b"}));
  EXPECT_TRUE(folders.holds(4, "tamiro-kept-a.txt")) << "the kept text is the user's";
  EXPECT_TRUE(folders.holds(3, "tamiro-abcdef")) << "the private folder is its owner's to judge";
  EXPECT_EQ(registry.count(), 1u);
  registry.end_cut_short();
  EXPECT_EQ(folders.removals.size(), 2u) << "each goes once";
}

// The order is the making's, not the table's: a slot freed and taken again
// holds the newest.
TEST(TemporaryFiles, OrderIsTheMakingsWhateverTheSlot) {
  FakeFolders folders;
  Registry registry(folders);
  Registry::Slot first = made(registry, folders, 3, "a", TemporaryKind::file);
  made(registry, folders, 3, "b", TemporaryKind::file);
  registry.remove(first);
  made(registry, folders, 3, "c", TemporaryKind::file);
  registry.end_cut_short();
  EXPECT_EQ(folders.removals, (std::vector<std::string>{"a", "c", "b"}));
}

// A name that leads elsewhere now (another program's file renamed there, a
// folder where a file was, nothing at all) is left as it is, by the owner's
// removal and by an ending's.
TEST(TemporaryFiles, ANameNoLongerOursIsNeverRemoved) {
  struct Case {
    const char* name;
    void (*change)(FakeFolders&);
  };
  for (const Case& c : std::vector<Case>{
           {"replaced", [](FakeFolders& f) { f.entries[{3, "s"}].identity = {1, 99}; }},
           {"on_another_device", [](FakeFolders& f) { f.entries[{3, "s"}].identity.device = 2; }},
           {"a_folder_now", [](FakeFolders& f) { f.entries[{3, "s"}].kind = TemporaryKind::folder; }},
           {"gone", [](FakeFolders& f) { f.entries.erase({3, "s"}); }}}) {
    for (bool by_its_owner : {true, false}) {
      FakeFolders folders;
      Registry registry(folders);
      Registry::Slot slot = made(registry, folders, 3, "s", TemporaryKind::file);
      c.change(folders);
      if (by_its_owner) {
        EXPECT_EQ(registry.remove(slot), Removal::not_ours) << c.name;
      } else {
        registry.end_cut_short();
      }
      EXPECT_TRUE(folders.removals.empty()) << c.name;
      EXPECT_EQ(registry.count(), 0u) << c.name << ": not asked again";
    }
  }
}

// Each owner removes, keeps or hands on what it made: nothing is left, and
// an ending after that removes nothing.
TEST(TemporaryFiles, NothingIsLeftAfterACleanEnding) {
  FakeFolders folders;
  Registry registry(folders);
  Registry::Slot folder = made(registry, folders, 3, "p", TemporaryKind::folder, OnEnding::left_to_its_owner);
  Registry::Slot sibling = made(registry, folders, 5, "s", TemporaryKind::file);
  Registry::Slot kept = made(registry, folders, 4, "k", TemporaryKind::file);
  registry.hand_on(sibling);  // renamed over the target
  registry.keep(kept);
  EXPECT_EQ(registry.remove(folder), Removal::removed);
  EXPECT_EQ(registry.count(), 0u);
  EXPECT_EQ(registry.remove(folder), Removal::not_registered);
  folders.removals.clear();
  registry.end_cut_short();
  EXPECT_TRUE(folders.removals.empty());
  EXPECT_TRUE(folders.holds(5, "s") && folders.holds(4, "k"));
  EXPECT_TRUE(folders.all_let_go());
}

// A name too long for the fixed storage, or a full table, is not
// registered; a removal the folder refuses is said so, and not asked again.
TEST(TemporaryFiles, WhatCannotBeHeldOrRemovedIsSaidSo) {
  FakeFolders folders;
  Registry registry(folders);
  EXPECT_EQ(registry.add(3, std::string(25, 'n'), TemporaryKind::file, OnEnding::removed, {}), Registry::none);
  EXPECT_NE(made(registry, folders, 3, std::string(24, 'n'), TemporaryKind::file), Registry::none);
  for (const char* name : {"b", "c"}) made(registry, folders, 3, name, TemporaryKind::file);
  Registry::Slot last = made(registry, folders, 3, "d", TemporaryKind::file);
  EXPECT_NE(last, Registry::none);
  EXPECT_EQ(made(registry, folders, 3, "e", TemporaryKind::file), Registry::none);
  EXPECT_EQ(registry.remove(Registry::none), Removal::not_registered);
  folders.refuse = true;
  EXPECT_EQ(registry.remove(last), Removal::failed);
  EXPECT_EQ(registry.count(), 3u);
  EXPECT_TRUE(folders.holds(3, "d"));
}

// Where no copy of the folder can be had, the entry uses the owner's: the
// owner's removal and an ending still find the name, and no copy is let go.
TEST(TemporaryFiles, WithoutACopyOfTheFolderTheOwnersServes) {
  FakeFolders folders;
  folders.no_copies = true;
  Registry registry(folders);
  Registry::Slot sibling = made(registry, folders, 3, ".kx.exe.tamiro-7-0", TemporaryKind::file);
  made(registry, folders, 3, "tamiro-kept-b", TemporaryKind::folder);
  ASSERT_NE(sibling, Registry::none);
  EXPECT_EQ(registry.remove(sibling), Removal::removed);
  registry.end_cut_short();
  EXPECT_EQ(folders.removals, (std::vector<std::string>{".kx.exe.tamiro-7-0", "tamiro-kept-b"}));
  EXPECT_TRUE(folders.held.empty()) << "nothing was held, so nothing is let go";
}

// A held folder is the host's value whole, as wide as a pointer (a Windows
// handle on a 64-bit host, where a long has 32 bits).
TEST(TemporaryFiles, AHeldFolderComesBackWhole) {
  struct WideFolders final : TemporaryCalls<char> {
    TemporaryFolder hold_folder(TemporaryFolder folder) override { return folder; }
    void let_go_folder(TemporaryFolder folder) override { let_go.push_back(folder); }
    std::optional<FileIdentity> identity_of(TemporaryFolder folder, const char*, TemporaryKind) override {
      asked.push_back(folder);
      return FileIdentity{1, 1};
    }
    bool remove_file(TemporaryFolder folder, const char*) override {
      asked.push_back(folder);
      return true;
    }
    bool remove_folder(TemporaryFolder, const char*) override { return false; }
    std::vector<TemporaryFolder> asked;
    std::vector<TemporaryFolder> let_go;
  } folders;
  const TemporaryFolder wide = static_cast<TemporaryFolder>(UINTPTR_MAX >> 2);
  Registry registry(folders);
  registry.add(wide, "s", TemporaryKind::file, OnEnding::removed, FileIdentity{1, 1});
  registry.end_cut_short();
  EXPECT_EQ(folders.asked, (std::vector<TemporaryFolder>{wide, wide}));
  EXPECT_EQ(folders.let_go, std::vector<TemporaryFolder>{wide});
}

}  // namespace
