// The questions a Windows host answers from the user's settings: the
// language of the messages. The console's own code page does not matter,
// since the texts reach it as UTF-16.
#include "host/windows/locale.h"

#include <windows.h>

bool japanese_messages() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE; }
