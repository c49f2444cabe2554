#pragma once

// The key record is the keyboard's own (platform/keys.h); its names and text are the key-command
// system's (ukeycode.cpp).
#include "platform/keys.h"
