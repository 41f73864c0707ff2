// Copies and removals of what an --edit session holds, made through
// descriptors, never by a path that someone could have redirected: for the
// text and the editor's files that are kept where a rename cannot take them
// (another file system), and for the folder that goes.
#pragma once

// All of `from` from its start into `to`, then to the disk; false when a
// read or a write failed on the way.
bool copy_contents(int from, int to);
// The regular files, subfolders and links in `from` into the empty `to`,
// the files' modes with them; false when any did not copy.
bool copy_folder(int from, int to);
// Removes all that the folder holds, subfolders included.
void empty_folder(int folder);
