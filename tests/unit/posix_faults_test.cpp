// What an errno means to the POSIX host's save, judged with Darwin's numbers
// (where ENOTSUP and EOPNOTSUPP are two) and with Linux's (where they are
// one), and with this host's own table, so that a name one host gives two
// numbers is heard under both on every machine.
#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "host/error_classifier.h"
#include "host/posix/file_fault.h"

namespace {

struct Table {
  const char* name;
  const ErrnoTable& numbers;
};

const std::vector<Table>& tables() {
  static const std::vector<Table> all = {
      {"darwin", darwin_errno_table}, {"linux", linux_errno_table}, {"this host", posix_errno_table}};
  return all;
}

using enum ErrorName;

TEST(PosixFaults, DarwinGivesTheUnsupportedNamesTwoNumbers) {
  ErrorClassifier darwin(darwin_errno_table);
  EXPECT_EQ(darwin.number(enotsup), 45);
  EXPECT_EQ(darwin.number(eopnotsupp), 102);
  EXPECT_EQ(darwin.number(einval), 22);
  EXPECT_EQ(darwin.number(enosys), 78);
  EXPECT_EQ(darwin.number(eagain), darwin.number(ewouldblock));
}

// Each name a host can give for "no such swap here", through the exchange
// and through the rename that keeps a taken name.
TEST(PosixFaults, EveryNameForNoSwapIsHeardAsSuch) {
  for (const Table& table : tables()) {
    ErrorClassifier errors(table.numbers);
    for (ErrorName name : {einval, enosys, eopnotsupp, enotsup}) {
      SCOPED_TRACE(testing::Message() << table.name << " errno " << errors.number(name));
      EXPECT_EQ(errors.refused_exchange(errors.number(name)), Exchanged::unsupported);
      EXPECT_EQ(errors.naming_fault_of(errors.number(name)), FileFault::unsupported);
    }
    EXPECT_EQ(errors.refused_exchange(errors.number(ebusy)), Exchanged::rewrite_in_place) << table.name;
    EXPECT_EQ(errors.refused_exchange(errors.number(exdev)), Exchanged::rewrite_in_place) << table.name;
    for (ErrorName name : {eacces, eio, enospc, eexist}) {
      EXPECT_EQ(errors.refused_exchange(errors.number(name)), Exchanged::failed) << table.name;
    }
  }
}

TEST(PosixFaults, NamingErrorsThatSayTryAnotherWay) {
  struct Case {
    ErrorName name;
    FileFault fault;
  };
  for (const Table& table : tables()) {
    ErrorClassifier errors(table.numbers);
    for (const Case& c : std::vector<Case>{{eopnotsupp, FileFault::unsupported},
                                           {enotsup, FileFault::unsupported},
                                           {eperm, FileFault::unsupported},
                                           {einval, FileFault::unsupported},
                                           {enosys, FileFault::unsupported},
                                           {exdev, FileFault::unsupported},
                                           {emlink, FileFault::unsupported},
                                           {eexist, FileFault::taken},
                                           {enospc, FileFault::no_space},
                                           {eio, FileFault::io_error}}) {
      EXPECT_EQ(errors.naming_fault_of(errors.number(c.name)), c.fault)
          << table.name << " errno " << errors.number(c.name);
    }
  }
}

TEST(PosixFaults, BothNamesOfOneMeaningAreHeard) {
  for (const Table& table : tables()) {
    ErrorClassifier errors(table.numbers);
    SCOPED_TRACE(table.name);
    for (ErrorName name : {enotsup, eopnotsupp}) {
      EXPECT_TRUE(errors.no_unnamed_files(errors.number(name)));
      EXPECT_TRUE(errors.no_full_flush(errors.number(name)));
      EXPECT_EQ(errors.refused_lock(errors.number(name)), LockTry::no_locks);
    }
    for (ErrorName name : {eagain, ewouldblock}) {
      EXPECT_TRUE(errors.would_block(errors.number(name)));
      EXPECT_EQ(errors.refused_lock(errors.number(name)), LockTry::held_elsewhere);
      EXPECT_EQ(errors.fault_of(errors.number(name)), FileFault::locked);
    }
    // fcntl says EACCES where another holds a record lock; ENOLCK, no locks.
    EXPECT_EQ(errors.refused_lock(errors.number(eacces)), LockTry::held_elsewhere);
    EXPECT_EQ(errors.refused_lock(errors.number(enolck)), LockTry::no_locks);
    EXPECT_EQ(errors.refused_lock(errors.number(einval)), LockTry::no_locks);
    EXPECT_TRUE(errors.attribute_not_there(errors.number(enodata)));
    EXPECT_FALSE(errors.attribute_not_there(errors.number(eperm)));
    EXPECT_FALSE(errors.unsupported(errors.number(einval)));
    EXPECT_FALSE(errors.no_unnamed_files(errors.number(eacces)));
    EXPECT_EQ(errors.refused_lock(errors.number(eio)), LockTry::failed);
  }
}

TEST(PosixFaults, FaultsOfTheSave) {
  struct Case {
    ErrorName name;
    FileFault fault;
  };
  for (const Table& table : tables()) {
    ErrorClassifier errors(table.numbers);
    EXPECT_EQ(errors.fault_of(0), FileFault::none);
    for (const Case& c : std::vector<Case>{{enoent, FileFault::not_found},   {eloop, FileFault::not_a_file},
                                           {enxio, FileFault::not_a_file},   {eisdir, FileFault::not_a_file},
                                           {erofs, FileFault::read_only},    {eperm, FileFault::denied},
                                           {etxtbsy, FileFault::in_use},     {edquot, FileFault::no_space},
                                           {efbig, FileFault::too_large},    {enotsup, FileFault::failed},
                                           {eopnotsupp, FileFault::failed}}) {
      EXPECT_EQ(errors.fault_of(errors.number(c.name)), c.fault) << table.name << " errno " << errors.number(c.name);
    }
  }
}

// A folder's unlink is refused with EISDIR on Linux and EPERM on macOS and
// the BSDs; EPERM for a file says only that it may not be removed.
TEST(PosixFaults, UnlinkThatMetAFolderIsSaidEitherWay) {
  struct Case {
    ErrorName name;
    bool entry_is_folder;
    bool met_a_folder;
  };
  for (const Table& table : tables()) {
    ErrorClassifier errors(table.numbers);
    for (const Case& c : std::vector<Case>{{eisdir, true, true},
                                           {eperm, true, true},
                                           {eperm, false, false},
                                           {eacces, true, false},
                                           {ebusy, true, false}}) {
      EXPECT_EQ(errors.unlink_met_a_folder(errors.number(c.name), c.entry_is_folder), c.met_a_folder)
          << table.name << " errno " << errors.number(c.name) << (c.entry_is_folder ? " of a folder" : " of a file");
    }
  }
}

}  // namespace

namespace {

// A list asked for into a buffer too small for it is ERANGE alone, so that
// the attribute listing asks for the list's size only then.
TEST(PosixFaults, OnlyErangeSaysTheBufferWasTooSmall) {
  for (const Table& table : tables()) {
    ErrorClassifier errors(table.numbers);
    EXPECT_TRUE(errors.too_small(errors.number(erange))) << table.name;
    for (ErrorName other : {einval, enotsup, eopnotsupp, e2big}) {
      EXPECT_FALSE(errors.too_small(errors.number(other))) << table.name;
    }
  }
}

}  // namespace
