#include "studio/studio/isolomodehandler.h"

namespace Orvantide {
// B691C368 ECDB4BA6 94AB1C78 C8C9E1EF in the identifier byte layout.
const TUID ISoloModeHandler::iid = {0x68, 0xC3, 0x91, 0xB6, 0xDB, 0xEC, 0xA6, 0x4B,
                                    0x94, 0xAB, 0x1C, 0x78, 0xC8, 0xC9, 0xE1, 0xEF};
} // namespace Orvantide
