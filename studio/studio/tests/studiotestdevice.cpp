#include "studio/studio/tests/studiotestdevice.h"

// Registered once for the whole test program.
CM_REGISTER_CLASS(TestDevice, 0)
