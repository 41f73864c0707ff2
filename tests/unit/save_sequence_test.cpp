// The save's guards, each against a host in memory that makes its fault
// happen: the lock, the checks, the re-creation's ways and steps, and the
// saves the disk did not confirm.
#include <gtest/gtest.h>

#include <vector>

#include "fixtures/target_builder.h"
#include "support/memory_files.h"
#include "target/target_image.h"

namespace {

std::vector<std::uint8_t> pattern(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  return bytes;
}

std::vector<std::uint8_t> image_of(const TargetImage& image) { return {image.bytes().begin(), image.bytes().end()}; }

// A file of 1000 bytes, loaded, and one byte of it changed.
struct Loaded {
  MemoryFiles files;
  TargetImage image;
  explicit Loaded(std::uint32_t links = 1, std::uint32_t permissions = 0644) {
    files.file = pattern(1000);
    files.stamp = FileStamp{7, 42, 0, 1700000000, 1700000001, permissions, links};
    EXPECT_EQ(image.load(files), LoadError::none);
    image.bytes()[10] ^= 1;
  }
};

TEST(SaveSequence, LockHeldElsewhereIsTriedAgainForABoundedWhile) {
  for (auto [held_for, error] : std::vector<std::pair<int, SaveError>>{
           {3, SaveError::none}, {most_lock_tries - 1, SaveError::none}, {most_lock_tries, SaveError::write_failed}}) {
    Loaded loaded;
    loaded.files.lock_held_for = held_for;
    EXPECT_EQ(loaded.image.save(loaded.files), error) << held_for;
    EXPECT_EQ(loaded.files.pauses, std::min(held_for, most_lock_tries)) << held_for;
    if (error != SaveError::none) {
      EXPECT_EQ(loaded.image.last_save_fault(), FileFault::locked);
      EXPECT_TRUE(loaded.files.write_calls.empty()) << held_for;
      EXPECT_EQ(loaded.files.file, pattern(1000));
    }
  }
}

// A file system without locks is no failure: the save goes on, and its
// report says that it went on without one.
TEST(SaveSequence, NoLocksIsSavedAndSaidSo) {
  for (bool no_locks : {false, true}) {
    Loaded loaded;
    loaded.files.no_locks = no_locks;
    EXPECT_EQ(loaded.image.save(loaded.files), SaveError::none) << no_locks;
    EXPECT_EQ(loaded.files.file, image_of(loaded.image)) << no_locks;
    EXPECT_EQ(loaded.image.last_save_without_lock(), no_locks);
  }
}

TEST(SaveSequence, LockThatFailsWritesNothing) {
  Loaded loaded;
  loaded.files.lock_fails = true;
  EXPECT_EQ(loaded.image.save(loaded.files), SaveError::write_failed);
  EXPECT_TRUE(loaded.files.write_calls.empty());
  EXPECT_FALSE(loaded.files.twin_source_read);
}

// What the file's stamp is at the save, against the one loaded.
TEST(SaveSequence, StampDecidesWithTheBytes) {
  struct Case {
    const char* name;
    void (*change)(FileStamp&);
    bool unreadable;
    SaveError error;
  };
  for (const Case& c : std::vector<Case>{
           {"status_alone", [](FileStamp& s) { ++s.changed; }, false, SaveError::none},
           {"status_alone_write_only", [](FileStamp& s) { ++s.changed; }, true, SaveError::changed},
           {"write_time", [](FileStamp& s) { ++s.modified; }, false, SaveError::changed},
           {"another_file", [](FileStamp& s) { ++s.file_id; }, false, SaveError::changed},
           {"another_volume", [](FileStamp& s) { ++s.volume; }, false, SaveError::changed},
           {"new_link", [](FileStamp& s) { ++s.links; }, false, SaveError::changed},
           {"mode", [](FileStamp& s) { s.permissions = 0600; }, false, SaveError::none}}) {
    Loaded loaded;
    FileStamp at_save = loaded.files.stamp;
    c.change(at_save);
    loaded.files.stamp_at_save = at_save;
    loaded.files.on_disk_unreadable = c.unreadable;
    EXPECT_EQ(loaded.image.save(loaded.files), c.error) << c.name;
    if (c.error != SaveError::none) {
      EXPECT_TRUE(loaded.files.write_calls.empty()) << c.name;
    }
  }
}

TEST(SaveSequence, NameThatLeadsElsewhereIsAChange) {
  Loaded loaded;
  loaded.files.named_elsewhere = true;
  EXPECT_EQ(loaded.image.save(loaded.files), SaveError::changed);
  EXPECT_TRUE(loaded.files.write_calls.empty());
}

TEST(SaveSequence, ReadOnlyFileIsRefusedWithItsReason) {
  Loaded loaded;
  loaded.files.read_only = true;
  EXPECT_EQ(loaded.image.save(loaded.files), SaveError::cannot_open);
  EXPECT_EQ(loaded.image.last_save_fault(), FileFault::read_only);
  EXPECT_TRUE(loaded.files.write_calls.empty());
}

// In place, a status that moved after the twin's source was read is no
// longer the one the write would keep.
TEST(SaveSequence, StatusChangedBeforeAWriteInPlaceIsRefused) {
  Loaded loaded(2);
  FileStamp moved = loaded.files.stamp;
  ++moved.changed;
  loaded.files.stamp_before_write = moved;
  EXPECT_EQ(loaded.image.save(loaded.files), SaveError::changed);
  EXPECT_TRUE(loaded.files.write_calls.empty());
}

// A sibling removes itself through the target's folder: it goes before the
// target does, and while the signals are still held, however the save ends.
TEST(SaveSequence, SiblingGoesBeforeTheTargetWhileSignalsAreHeld) {
  for (CommitOutcome outcome : {CommitOutcome::failed, CommitOutcome::rewrite_in_place, CommitOutcome::done}) {
    Loaded loaded;
    loaded.files.commit_outcome = outcome;
    loaded.image.save(loaded.files);
    EXPECT_EQ(loaded.files.live_siblings, 0) << static_cast<int>(outcome);
    EXPECT_FALSE(loaded.files.sibling_dropped_badly) << static_cast<int>(outcome);
  }
}

TEST(SaveSequence, EveryWriteComesWhileTheEndingSignalsAreHeld) {
  for (std::uint32_t links : {1u, 2u}) {
    Loaded loaded(links);
    ASSERT_EQ(loaded.image.save(loaded.files), SaveError::none) << links;
    EXPECT_FALSE(loaded.files.write_calls.empty());
    EXPECT_FALSE(loaded.files.write_while_not_held) << links;
    EXPECT_EQ(loaded.files.held, 0) << "released after the save";
  }
  Loaded removed;
  removed.files.file.reset();
  ASSERT_EQ(removed.image.save(removed.files), SaveError::none);
  EXPECT_FALSE(removed.files.write_while_not_held);
}

// --- another program, during the save --------------------------------------------

using Moment = MemoryFiles::Moment;
using Act = MemoryFiles::Act;

// Another program renames its file over kx.exe, gives it a new name, or
// moves it away and leaves a link, at each moment of a save through a
// sibling, on a file system with a swap of names and on one without: its
// work stays, the sibling goes, and nothing is written over it. Before the
// check, it is a change since the load; after it, one during the save.
TEST(SaveSequence, AnotherProgramActingDuringTheSaveKeepsItsWork) {
  for (Act act : {Act::rename_over, Act::hard_link, Act::link_to_moved}) {
    for (Moment moment : {Moment::opening, Moment::locked, Moment::checked, Moment::sibling_made, Moment::prepared,
                          Moment::before_swap}) {
      for (bool swap_refused : {false, true}) {
        // Where no swap is had, the moment from the last look (which begins
        // with the twin's last re-check) to the rename is left open for a
        // new link (the README says so); the name is looked up again.
        if (swap_refused && (moment == Moment::before_swap || (moment == Moment::prepared && act == Act::hard_link))) {
          continue;
        }
        std::string row = std::to_string(static_cast<int>(act)) + "/" + std::to_string(static_cast<int>(moment)) +
                          (swap_refused ? " without a swap" : " with a swap");
        Loaded loaded;
        loaded.files.others_file = std::vector<std::uint8_t>(900, 'T');
        loaded.files.act = act;
        loaded.files.act_at = moment;
        loaded.files.swap_refused = swap_refused;
        SaveError expected = moment == Moment::opening || moment == Moment::locked ? SaveError::changed
                                                                                   : SaveError::changed_during_save;
        EXPECT_EQ(loaded.image.save(loaded.files), expected) << row;
        EXPECT_EQ(loaded.files.act_at, Moment::never) << row << ": the act took place";
        EXPECT_EQ(loaded.files.live_siblings, 0) << row;
        switch (act) {
          case Act::rename_over:
            EXPECT_EQ(loaded.files.file, loaded.files.others_file) << row;
            break;
          case Act::hard_link:
            EXPECT_EQ(loaded.files.file, pattern(1000)) << row;
            EXPECT_EQ(loaded.files.stamp.links, 2u) << row;
            break;
          case Act::link_to_moved:
            EXPECT_TRUE(loaded.files.name_is_link) << row;
            EXPECT_EQ(loaded.files.moved, pattern(1000)) << row;
            break;
          default:
            break;  // not among this test's acts
        }
      }
    }
  }
}

// A mode changed by another program between the last look and the swap
// would go with the old file: what came out shows it, the swap is undone,
// and the file keeps its bytes and its new mode.
TEST(SaveSequence, ModeChangedJustBeforeTheSwapIsKept) {
  Loaded loaded(1, 04755);
  loaded.files.act = Act::mode_changed;
  loaded.files.act_at = Moment::before_swap;
  EXPECT_EQ(loaded.image.save(loaded.files), SaveError::changed_during_save);
  EXPECT_EQ(loaded.files.act_at, Moment::never) << "the act took place";
  EXPECT_EQ(loaded.files.stamp.permissions, 0755u);
  EXPECT_EQ(loaded.files.file, pattern(1000));
  EXPECT_EQ(loaded.files.live_siblings, 0);
}

// What another program may change besides the bytes.
struct Status {
  std::uint32_t permissions;
  std::uint32_t owner;
  std::string attributes;
  friend bool operator==(const Status&, const Status&) = default;
};
Status status_of(const MemoryFiles& files) { return {files.stamp.permissions, files.owner, files.attributes}; }

// Another program writes a byte and puts the time back, changes the mode,
// the owner or an attribute, or takes a lock, at each step of a save
// through a sibling, with a swap of names and without, and with a held
// descriptor that reads from its cache (a FUSE mount's) or not: nothing it
// did is undone or lost, whatever the save reports. Before the twin's last
// re-check a change of status is carried into the twin; after it, the
// save stops. Without a swap, the moment from the last look to the rename
// stays open for a change of status (the README says so).
TEST(SaveSequence, AnotherProgramsWriteStatusAndLockAreKeptAtEveryStep) {
  for (Act act : {Act::same_size_write, Act::mode_changed, Act::owner_changed, Act::attribute_set, Act::lock_taken}) {
    for (Moment moment : {Moment::written, Moment::flushed, Moment::prepared, Moment::before_swap, Moment::after_swap}) {
      for (bool swap_refused : {false, true}) {
        for (bool caches : {false, true}) {
          bool status_act = act != Act::same_size_write && act != Act::lock_taken;
          if (swap_refused && (moment == Moment::after_swap || moment == Moment::before_swap ||
                               (status_act && moment == Moment::prepared))) {
            continue;
          }
          std::string row = std::to_string(static_cast<int>(act)) + "/" + std::to_string(static_cast<int>(moment)) +
                            (swap_refused ? " without a swap" : " with a swap") + (caches ? ", cached" : "");
          Loaded loaded(1, 04755);
          loaded.files.act = act;
          loaded.files.act_at = moment;
          loaded.files.swap_refused = swap_refused;
          loaded.files.held_descriptor_caches = caches;
          MemoryFiles theirs;
          theirs.file = pattern(1000);
          theirs.stamp = loaded.files.stamp;
          theirs.act = act;
          theirs.act_on(theirs.file, theirs.stamp, theirs.owner, theirs.attributes);
          SaveError error = loaded.image.save(loaded.files);
          EXPECT_EQ(loaded.files.act_at, Moment::never) << row << ": the act took place";
          EXPECT_EQ(loaded.files.live_siblings, 0) << row;
          EXPECT_EQ(status_of(loaded.files), status_of(theirs)) << row;
          if (act == Act::lock_taken) {
            EXPECT_EQ(error, SaveError::none) << row;
            EXPECT_TRUE(loaded.files.others_lock_refused) << row;
          } else if (status_act && (moment == Moment::written || moment == Moment::flushed)) {
            EXPECT_EQ(error, SaveError::none) << row << ": the twin is made again";
            EXPECT_EQ(loaded.files.file, image_of(loaded.image)) << row;
          } else {
            EXPECT_EQ(error, SaveError::changed_during_save) << row;
            EXPECT_EQ(loaded.files.file, theirs.file) << row;
          }
        }
      }
    }
  }
}

// A lock another program holds before the save keeps the save out.
TEST(SaveSequence, LockAnotherProgramHoldsRefusesTheSave) {
  Loaded loaded;
  loaded.files.act = Act::lock_taken;
  loaded.files.act_at = Moment::opening;
  EXPECT_EQ(loaded.image.save(loaded.files), SaveError::write_failed);
  EXPECT_EQ(loaded.image.last_save_fault(), FileFault::locked);
  EXPECT_EQ(loaded.files.file, pattern(1000));
  EXPECT_TRUE(loaded.files.write_calls.empty());
}

// A read that fails with an I/O error, at the check, at the last look or
// after the swap, is said as one, not as a change; nothing is written.
TEST(SaveSequence, IoErrorInAReadIsAnIoError) {
  for (int where = 0; where < 2; ++where) {
    Loaded loaded;
    (where == 0 ? loaded.files.read_fault : loaded.files.afresh_fault) = FileFault::io_error;
    EXPECT_EQ(loaded.image.save(loaded.files), SaveError::write_failed) << where;
    EXPECT_EQ(loaded.image.last_save_fault(), FileFault::io_error) << where;
    EXPECT_EQ(loaded.files.file, pattern(1000)) << where;
    EXPECT_EQ(loaded.files.live_siblings, 0) << where;
  }
}

// A swap back that fails after another program renamed its file over
// kx.exe: kx.exe holds the new bytes, the save says so, and where the other
// program's file is now.
TEST(SaveSequence, SwapBackThatFailsSaysWhereTheOtherProgramsFileIs) {
  Loaded loaded;
  loaded.files.others_file = std::vector<std::uint8_t>(900, 'T');
  loaded.files.act = Act::rename_over;
  loaded.files.act_at = Moment::before_swap;
  loaded.files.swap_back_fails = true;
  EXPECT_EQ(loaded.image.save(loaded.files), SaveError::others_file_moved);
  EXPECT_EQ(loaded.files.file, image_of(loaded.image));
  ASSERT_EQ(loaded.image.last_save_left().size(), 1u);
  EXPECT_EQ(loaded.image.last_save_left().front().path, ".kx.exe.tamiro-1-0");
}

// The old copy that the swap left and that cannot be removed is named by
// the save itself; the save is done.
TEST(SaveSequence, OldCopyThatCannotBeRemovedIsNamedAtOnce) {
  for (bool stays : {false, true}) {
    Loaded loaded;
    loaded.files.old_copy_stays = stays;
    EXPECT_EQ(loaded.image.save(loaded.files), SaveError::none) << stays;
    EXPECT_EQ(loaded.files.file, image_of(loaded.image)) << stays;
    EXPECT_EQ(loaded.image.last_save_left().size(), stays ? 1u : 0u) << stays;
  }
}

// A change of status alone just before the swap stops the save, but the
// next e may save, and is told so; a change of bytes may not.
TEST(SaveSequence, ChangeOfStatusAloneAtTheSwapMayBeRetried) {
  for (Act act : {Act::mode_changed, Act::owner_changed, Act::same_size_write}) {
    Loaded loaded(1, 04755);
    loaded.files.act = act;
    loaded.files.act_at = Moment::before_swap;
    EXPECT_EQ(loaded.image.save(loaded.files), SaveError::changed_during_save);
    bool status_alone = act != Act::same_size_write;
    EXPECT_EQ(loaded.image.last_save_retry_may_work(), status_alone) << static_cast<int>(act);
    EXPECT_EQ(loaded.image.save(loaded.files), status_alone ? SaveError::none : SaveError::changed)
        << static_cast<int>(act);
  }
}

// A swap that reaches no mount (a file mounted on its own place) drops the
// sibling and rewrites the file in place.
TEST(SaveSequence, SwapThatReachesNoMountRewritesInPlace) {
  Loaded loaded;
  loaded.files.swap_reaches_no_mount = true;
  ASSERT_EQ(loaded.image.save(loaded.files), SaveError::none);
  EXPECT_EQ(loaded.files.file, image_of(loaded.image));
  EXPECT_EQ(loaded.files.in_place_offsets, (std::vector<std::size_t>{10}));
  EXPECT_EQ(loaded.files.live_siblings, 0);
}

// Without another program, the swap and the plain rename both put the new
// bytes at the name and leave no sibling.
TEST(SaveSequence, SwapOrRenamePutsTheNewFileInPlace) {
  for (bool swap_refused : {false, true}) {
    Loaded loaded;
    loaded.files.swap_refused = swap_refused;
    ASSERT_EQ(loaded.image.save(loaded.files), SaveError::none) << swap_refused;
    EXPECT_EQ(loaded.files.file, image_of(loaded.image)) << swap_refused;
    EXPECT_EQ(loaded.files.live_siblings, 0) << swap_refused;
    EXPECT_FALSE(loaded.files.name_is_link) << swap_refused;
  }
}

// A swap refused under any name a host gives for "no such swap" is followed
// by the plain rename after the last look; Darwin's ENOTSUP (45) is one of
// them, while 45 on Linux is no such name and the save fails, leaving the file.
TEST(SaveSequence, SwapRefusedUnderEachHostsNameGoesOnWithARename) {
  struct Case {
    const char* host;
    const ErrnoTable& table;
    int error;
    bool saved;
  };
  for (const Case& c : std::vector<Case>{{"darwin ENOTSUP", darwin_errno_table, 45, true},
                                         {"darwin EOPNOTSUPP", darwin_errno_table, 102, true},
                                         {"darwin EINVAL", darwin_errno_table, 22, true},
                                         {"darwin ENOSYS", darwin_errno_table, 78, true},
                                         {"linux EOPNOTSUPP", linux_errno_table, 95, true},
                                         {"linux EL2NSYNC", linux_errno_table, 45, false},
                                         {"darwin EIO", darwin_errno_table, 5, false}}) {
    Loaded loaded;
    ASSERT_TRUE(loaded.files.file.has_value());
    std::vector<std::uint8_t> before = *loaded.files.file;
    loaded.files.errno_table = c.table;
    loaded.files.swap_errno = c.error;
    SaveError saved = loaded.image.save(loaded.files);
    EXPECT_EQ(saved == SaveError::none, c.saved) << c.host;
    EXPECT_EQ(loaded.files.file, c.saved ? image_of(loaded.image) : before) << c.host;
    EXPECT_EQ(loaded.files.renames_over, c.saved ? 1 : 0) << c.host;
    EXPECT_EQ(loaded.files.live_siblings, 0) << c.host;
  }
}

// A privilege that the write cleared and that could not be set again: the
// bytes are new, the save says which went, and the next save goes over them.
TEST(SaveSequence, PrivilegeLostInPlaceIsSaidAndTheFileIsKnownNew) {
  Loaded loaded(2, 04755);
  loaded.files.privilege_facts.carried = {true, false, true};
  loaded.files.privilege_facts.capabilities = true;
  loaded.files.carried_after_restore = {false, false, false};
  EXPECT_EQ(loaded.image.save(loaded.files), SaveError::privileges_lost);
  EXPECT_EQ(loaded.image.last_save_lost_privileges(), (Privileges{true, false, true}));
  EXPECT_EQ(loaded.files.file, image_of(loaded.image));
  EXPECT_TRUE(loaded.files.committed) << "flushed";
  loaded.files.privilege_facts.carried = {};  // as the file is now
  loaded.files.carried_after_restore = {true, false, true};
  loaded.image.bytes()[20] ^= 1;
  EXPECT_EQ(loaded.image.save(loaded.files), SaveError::none);
  EXPECT_EQ(loaded.files.restores.back(), (Privileges{true, false, true})) << "set again";
  EXPECT_EQ(loaded.files.file, image_of(loaded.image));
}

// A second save after a privilege was lost, with no byte to write, tries
// to set it again: lost still, it is said again; set, the save is whole.
TEST(SaveSequence, SecondSaveTriesALostPrivilegeAgain) {
  Loaded loaded(2, 04755);
  loaded.files.privilege_facts.carried = {true, false, false};
  EXPECT_EQ(loaded.image.save(loaded.files), SaveError::privileges_lost);
  loaded.files.privilege_facts.carried = {};
  EXPECT_EQ(loaded.image.lost_privileges(), (Privileges{true, false, false}));
  EXPECT_EQ(loaded.image.save(loaded.files), SaveError::privileges_lost) << "lost again";
  EXPECT_EQ(loaded.image.last_save_lost_privileges(), (Privileges{true, false, false}));
  EXPECT_EQ(loaded.files.restores.size(), 2u) << "tried again without a byte to write";
  loaded.files.carried_after_restore = {true, false, false};
  EXPECT_EQ(loaded.image.save(loaded.files), SaveError::none);
  EXPECT_FALSE(loaded.image.lost_privileges().any());
  EXPECT_EQ(loaded.files.in_place_offsets, (std::vector<std::size_t>{10})) << "the bytes written once";
}

// Who may set again what a write clears: the save's rule, from what the
// host reports. Root without CAP_SETFCAP may not set a capability.
TEST(SaveSequence, PrivilegesAreKeptOnlyByAUserWhoMaySetThem) {
  struct Case {
    const char* name;
    PrivilegeFacts facts;
    FileFault refusal;
  };
  for (const Case& c : std::vector<Case>{
           {"capability, root without CAP_SETFCAP", {{false, false, true}, true, true, true, true, false},
            FileFault::capability_held},
           {"capability, root", {{false, false, true}, true, true, true, true, true}, FileFault::none},
           {"capability, its owner", {{false, false, true}, true, true, false, false, false},
            FileFault::capability_held},
           {"set-user-ID, another's", {{true, false, false}, false, false, false, false, false},
            FileFault::owned_by_another},
           {"set-user-ID, another's, CAP_FOWNER", {{true, false, false}, false, false, true, false, false},
            FileFault::none},
           {"set-group-ID, owner outside the group", {{false, true, false}, true, false, false, false, false},
            FileFault::group_not_joined},
           {"set-group-ID, owner outside the group, CAP_FSETID", {{false, true, false}, true, false, false, true, false},
            FileFault::none},
           {"set-group-ID, owner in the group", {{false, true, false}, true, true, false, false, false},
            FileFault::none}}) {
    Loaded loaded(2, 06755);
    loaded.files.privilege_facts = c.facts;
    loaded.files.carried_after_restore = c.facts.carried;
    SaveError error = loaded.image.save(loaded.files);
    if (c.refusal == FileFault::none) {
      EXPECT_EQ(error, SaveError::none) << c.name;
      EXPECT_EQ(loaded.files.file, image_of(loaded.image)) << c.name;
    } else {
      EXPECT_EQ(error, SaveError::write_failed) << c.name;
      EXPECT_EQ(loaded.image.last_save_fault(), c.refusal) << c.name;
      EXPECT_TRUE(loaded.files.write_calls.empty()) << c.name << ": refused up front";
    }
  }
}

// --- the file made again -------------------------------------------------------

using Step = MemoryFiles::Step;

constexpr NewFileWay all_ways[] = {NewFileWay::unnamed_then_linked, NewFileWay::hidden_then_linked,
                                   NewFileWay::hidden_then_renamed, NewFileWay::at_the_name};

TEST(SaveSequence, RemovedFileIsMadeAgainTheFirstWayThatWorks) {
  for (std::size_t missing = 0; missing < std::size(all_ways); ++missing) {
    Loaded loaded(1, 04755);
    loaded.files.file.reset();
    for (std::size_t way = 0; way < missing; ++way) loaded.files.ways_missing.insert(all_ways[way]);
    ASSERT_EQ(loaded.image.save(loaded.files), SaveError::none) << missing;
    EXPECT_EQ(loaded.files.ways_tried.size(), missing + 1) << missing;
    EXPECT_EQ(loaded.files.file, image_of(loaded.image)) << missing;
    EXPECT_EQ(loaded.files.made_with_permissions, 0755u) << "no set-id bit";
  }
}

// A way that cannot name the file here gives way to the next; any other
// failure at any step leaves no file at the name.
TEST(SaveSequence, RemovedFileThatCannotBeMadeLeavesNoFile) {
  for (NewFileWay way : all_ways) {
    for (Step step : {Step::make, Step::write, Step::finish, Step::take_name}) {
      Loaded loaded;
      loaded.files.file.reset();
      for (NewFileWay earlier : all_ways) {
        if (earlier == way) break;
        loaded.files.ways_missing.insert(earlier);
      }
      loaded.files.failing_way = way;
      loaded.files.failing_step = step;
      EXPECT_EQ(loaded.image.save(loaded.files), SaveError::write_failed);
      EXPECT_EQ(loaded.image.last_save_fault(), FileFault::io_error);
      EXPECT_FALSE(loaded.files.file.has_value()) << static_cast<int>(way) << " " << static_cast<int>(step);

      loaded.files.failing_fault = FileFault::unsupported;
      loaded.files.ways_tried.clear();
      bool last = way == NewFileWay::at_the_name;
      EXPECT_EQ(loaded.image.save(loaded.files), last ? SaveError::write_failed : SaveError::none)
          << static_cast<int>(way) << " " << static_cast<int>(step) << ": the next way is tried";
    }
  }
}

TEST(SaveSequence, NameTakenMeanwhileIsAChange) {
  Loaded loaded;
  loaded.files.file.reset();
  loaded.files.name_taken_meanwhile = true;
  EXPECT_EQ(loaded.image.save(loaded.files), SaveError::changed);
  EXPECT_EQ(loaded.files.ways_tried.size(), 1u) << "a taken name is not tried another way";
}

TEST(SaveSequence, FileAtTheEndOfALinkIsNeverMadeAgain) {
  Loaded loaded;
  loaded.files.through_link = true;
  TargetImage image;
  ASSERT_EQ(image.load(loaded.files), LoadError::none);
  loaded.files.file.reset();
  EXPECT_EQ(image.save(loaded.files), SaveError::changed);
  EXPECT_TRUE(loaded.files.ways_tried.empty());
}

// --- saves the disk did not confirm --------------------------------------------

// The new bytes are at the name: the next save goes over them, and in place
// writes the span again, since the cache may hold bytes the disk does not.
TEST(SaveSequence, UnconfirmedSaveIsSaidAndTheNextOneGoesOverIt) {
  Loaded through_sibling;
  through_sibling.files.commit_outcome = CommitOutcome::unconfirmed;
  EXPECT_EQ(through_sibling.image.save(through_sibling.files), SaveError::unconfirmed);
  EXPECT_EQ(through_sibling.files.file, image_of(through_sibling.image));
  through_sibling.files.commit_outcome = CommitOutcome::done;
  EXPECT_EQ(through_sibling.image.save(through_sibling.files), SaveError::none);

  Loaded in_place(2);
  in_place.files.flush_fault = FileFault::io_error;
  EXPECT_EQ(in_place.image.save(in_place.files), SaveError::unconfirmed);
  EXPECT_EQ(in_place.image.last_save_fault(), FileFault::io_error);
  in_place.files.flush_fault = FileFault::none;
  EXPECT_EQ(in_place.image.save(in_place.files), SaveError::none);
  EXPECT_EQ(in_place.files.in_place_offsets, (std::vector<std::size_t>{10, 10})) << "written again";

  Loaded made_again;
  made_again.files.file.reset();
  made_again.files.failing_way = NewFileWay::unnamed_then_linked;
  made_again.files.failing_step = Step::flush_folder;
  EXPECT_EQ(made_again.image.save(made_again.files), SaveError::unconfirmed);
  EXPECT_EQ(made_again.files.file, image_of(made_again.image));
  made_again.files.failing_way.reset();
  made_again.image.bytes()[20] ^= 1;
  EXPECT_EQ(made_again.image.save(made_again.files), SaveError::none) << "the file made again is the one known";
  EXPECT_EQ(made_again.files.file, image_of(made_again.image));
}

// A save that changes no byte still flushes the file in place, and a flush
// that fails is no success.
TEST(SaveSequence, UnchangedFileWhoseFlushFailsIsAFailure) {
  Loaded loaded(2);
  loaded.image.bytes()[10] ^= 1;  // as loaded again
  loaded.files.flush_fault = FileFault::io_error;
  EXPECT_EQ(loaded.image.save(loaded.files), SaveError::write_failed);
  EXPECT_EQ(loaded.image.last_save_fault(), FileFault::io_error);
  EXPECT_TRUE(loaded.files.write_calls.empty());
}

}  // namespace

namespace {

// Once the block is located, the save keeps only its fields as loaded: the
// rest of the file is compared with the image, which edits never reach.
TEST(SaveSequence, LocatedBlockIsTheOnlyReferenceKeptAndChangesAnywhereAreSeen) {
  std::vector<std::uint8_t> target = build_target(sample_spec()).bytes;
  for (bool inside_the_block : {false, true}) {
    MemoryFiles files;
    files.file = target;
    TargetImage image;
    ASSERT_EQ(image.load(files), LoadError::none);
    LocatedBlock located = image.locate();
    ASSERT_EQ(located.error, LocateError::none);
    located.block.nickname().assign("edited");
    std::vector<std::uint8_t> theirs = target;
    std::size_t changed_at = inside_the_block ? located.editable.start + located.editable.length - 1 : 2;
    ASSERT_LT(changed_at, theirs.size());
    theirs.at(changed_at) ^= 1;
    files.changed_by_another = theirs;
    EXPECT_EQ(image.save(files), SaveError::changed) << inside_the_block;
    EXPECT_EQ(files.file, theirs) << inside_the_block;
  }
  MemoryFiles files;
  files.file = target;
  TargetImage image;
  ASSERT_EQ(image.load(files), LoadError::none);
  LocatedBlock located = image.locate();
  located.block.nickname().assign("edited");
  ASSERT_EQ(image.save(files), SaveError::none);
  EXPECT_EQ(files.file, image_of(image));
}

}  // namespace

namespace {

// The names an interrupted save may leave, of any process and attempt, and
// the short form; nothing else is taken for one.
TEST(SaveSequence, LeftoverNamesAreTheSiblingsOwn) {
  struct Case {
    const char* entry;
    bool leftover;
  };
  for (const Case& c : std::vector<Case>{{".kx.exe.tamiro-123-0", true},
                                         {".kx.exe.tamiro-4194304-99", true},
                                         {".kx.tamiro-7-1", true},
                                         {"kx.exe.tamiro-123-0", false},
                                         {".kx.exe.tamiro-123", false},
                                         {".kx.exe.tamiro--0", false},
                                         {".kx.exe.tamiro-12a-0", false},
                                         {".kx.exe.tamiro-1-0.bak", false},
                                         {".KX.EXE.tamiro-1-0", false},
                                         {".other.exe.tamiro-1-0", false}}) {
    EXPECT_EQ(bears_sibling_name(c.entry, "kx.exe"), c.leftover) << c.entry;
  }
  EXPECT_EQ(bears_sibling_name(sibling_name<char>("KX.EXE", 55, 3), "KX.EXE"), true);
}

}  // namespace
