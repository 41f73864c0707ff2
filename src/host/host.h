// What a host gives the program. Each host is one folder here (posix/,
// windows/) and is its system calls and nothing else: it is the only code
// that includes a platform header. A new host writes exactly this list.
//
// The standard streams (console/byte_stream.h, console/terminal_keys.h):
//   ByteSource     read(): up to n bytes of standard input, 0 at its end, -1
//                  on error; ready_within(ms): a read would return in time.
//   ByteSink       write(): all of the bytes to standard output or error, or
//                  false.
//   KeyReader      read_key(): one keystroke without echo, as the first byte
//                  of its Shift_JIS form; only at a terminal or console.
//   KeystrokeMode  enter()/leave(): single keys without echo, and back to
//                  line input (for TerminalKeys, which decodes the keys).
//   Transcoder     convert_run(): as much Shift_JIS as converts to the
//                  terminal's set, or back (console/transcoder.h); the rules
//                  for what does not convert are written once above it.
// The files (target/file_system.h):
//   FileSystem     find_target(): the TargetPlace of kx.exe, in the current
//                  folder or at a path, ASCII case ignored where the exact
//                  name is missing; file_size(), open_for_reading(),
//                  open_for_saving() at that place.
//   FileReader     read_some(): one read call; stamp(): FileStamp of the open
//                  file (which file, its size and its last write).
//   SaveTarget     the target opened for a save: links followed, the stamp
//                  checked, a read-only file refused; ending signals held
//                  while it lives; read_at/write_at/flush/stamp for a rewrite
//                  in place; replaceable() and make_sibling() for a rename.
//   Sibling        write() the new contents, commit(): flush, rename over
//                  the target, flush the folder; removed when dropped.
//                  Its names come from try_sibling_names (target/replacement.h).
// The session (below):
//   Host           the Console over those streams, the FileSystem, the
//                  user's language for the options' messages, the command
//                  line as UTF-8, its conventions, and what a console window
//                  that closes with the program needs before it goes.
//   open_host()    the one factory main() calls.
// The conversions the tests check on every host (host/transcoders.h):
//   open_utf8_to_shift_jis(), open_shift_jis_to_utf8().
//
// Not yet needed, and shaped here for the work that will need them:
//   - opening a file for its status only, then again for reading, and a lock
//     with a fresh check of the name once held;
//   - reading back what a save left, and an exclusive create of the target;
//   - running a program (the user's editor) and waiting for it, in a private
//     temporary folder;
#pragma once

#include <memory>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/usage.h"
#include "target/file_system.h"

class Host {
 public:
  virtual ~Host() = default;
  virtual Console& console() = 0;
  // The host's own files, named relative to the current directory.
  virtual FileSystem& files() = 0;
  // True when the user reads messages in Japanese.
  virtual bool japanese_messages() const = 0;
  // The arguments after the program's name, as UTF-8 (WTF-8 where the
  // command line is UTF-16, so that no name is lost on the way).
  virtual std::vector<std::string> arguments(int argc, char** argv) const = 0;
  // How the command line and the usage go on this host.
  virtual Conventions conventions() const = 0;
  // True when the user's texts are Shift_JIS (a locale that names it); else
  // they are UTF-8.
  virtual bool shift_jis_texts() const = 0;
  // The run's last step, after the final flush: where the console window
  // closes with the program (started from Explorer), it shows one line and
  // waits for a key, so that the last messages can be read.
  virtual void before_closing() = 0;

  Dialogue& dialogue() { return console().dialogue(); }
};

// The host of this platform; its console flushes both output streams when it goes.
std::unique_ptr<Host> open_host();
