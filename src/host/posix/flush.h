// Making what was written durable, for every way a save takes: the sibling,
// the rewrite in place and the file made again.
#pragma once

// Flushes the folder, which makes a rename or a new name durable: through
// `folder` itself where it was opened for reading (`readable`), else
// through a descriptor opened for reading. A folder we may not read cannot
// be opened for fsync; syncing the file system of `file` does the same
// there. 0, or -1 with errno.
int flush_folder(int folder, bool readable, int file);
// Flushes a file's data; pipes and some special files cannot be synced, and
// lose nothing there. 0, or -1 with errno.
int flush_file(int fd);
