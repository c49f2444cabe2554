#pragma once

// The key record is the keyboard's own (platform/keys.h); its names and text are the key-command
// system's (ukeycode.cpp).
#include "platform/keys.h"

// Fills the key and modifier names in the user's language from the translation table ("<name>[Key]",
// English where it has none), replacing what an earlier call filled. The start-up step "UKeyCode"
// calls it on the UI thread before other threads start; until then translated texts ask the table.
void loadKeyCodeNames();
