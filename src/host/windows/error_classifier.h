// Every GetLastError a Windows host's call gives is judged here, and only
// here: the host files pass the number on and ask what it means.
#pragma once

#include <windows.h>

#include "target/file_system.h"
#include "target/replacement.h"

// What the error means for a save: the message's reason, and what comes next.
FileFault file_fault_of(DWORD error);
// The save's lock: another holds it, or the file system has none.
LockTry refused_lock(DWORD error);
// Of a try at a sibling's name, or a kept text's: another file has it.
bool name_taken(DWORD error);
// The right to the file, or to the folder, is denied.
bool access_denied(DWORD error);
// Another program holds the file open without sharing it.
bool held_by_another(DWORD error);
// Of a read from a pipe: its writer went away, which is its end.
bool pipe_ended(DWORD error);
