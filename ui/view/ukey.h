#pragma once

#include "platform/keys.h"

// Views take keys as the framework's one key record.
using UKey = UKeyCode;
