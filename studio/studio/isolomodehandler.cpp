#include "studio/studio/isolomodehandler.h"

namespace Orvantide {
// B691C368 ECDB4BA6 94AB1C78 C8C9E1EF in the identifier byte layout.
// 9CA540D4 F5D54822 A7CD4CEC 32EB4212
const TUID ISoloModeHandler::iid = {0xD4, 0x40, 0xA5, 0x9C, 0xD5, 0xF5, 0x22, 0x48,
                                    0xA7, 0xCD, 0x4C, 0xEC, 0x32, 0xEB, 0x42, 0x12};
} // namespace Orvantide
