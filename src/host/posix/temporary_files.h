// The run's temporary files over this host's calls, and their removal when
// the program ends by a signal, in the handler itself where the signal
// comes unannounced (a fault, an abort).
#pragma once

#include "target/temporary_files.h"

using PosixTemporaryFiles = TemporaryFiles<char>;

// What the open descriptor is: what a removal checks the name against.
FileIdentity identity_of_open(int fd);

// The registry of one run. While it lives, a fault or an abort that ends the
// program first removes what the registry holds (the handlers are put in
// place with the first entry: a run that makes no temporary file pays no
// call for them); so does an ending signal
// that the program lets take its course (end_by_signal and the terminal's
// handler call remove_temporaries_cut_short), and so does the run's end.
class PosixTemporaries {
 public:
  PosixTemporaries();
  ~PosixTemporaries();
  PosixTemporaries(const PosixTemporaries&) = delete;
  PosixTemporaries& operator=(const PosixTemporaries&) = delete;

  PosixTemporaryFiles& files() { return files_; }

 private:
  class Calls final : public TemporaryCalls<char> {
   public:
    TemporaryFolder hold_folder(TemporaryFolder folder) override;
    void let_go_folder(TemporaryFolder held) override;
    std::optional<FileIdentity> identity_of(TemporaryFolder folder, const char* name, TemporaryKind kind) override;
    bool remove_file(TemporaryFolder folder, const char* name) override;
    bool remove_folder(TemporaryFolder folder, const char* name) override;

   private:
    bool handlers_in_place_ = false;
  };
  Calls calls_;
  PosixTemporaryFiles files_{calls_};
};

// What the run's registry holds and an ending may remove, removed now; safe
// in a signal handler.
void remove_temporaries_cut_short();

// A number for a name that others must not guess: from /dev/urandom, else
// from the clock and the process.
unsigned long long random_for_a_name();
