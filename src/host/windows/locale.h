// What a Windows host reads from the user's settings.
#pragma once

// True when the user's display language is Japanese.
bool japanese_messages();
