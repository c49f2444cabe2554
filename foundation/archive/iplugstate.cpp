#include "foundation/archive/iplugstate.h"

namespace Orvantide {

// The words BA1A4637 3C9F46D0 A65DBA0E B85DA829 in FUID's byte layout.
const TUID IPlugState::iid = {0x37, 0x46, 0x1A, 0xBA, 0x9F, 0x3C, 0xD0, 0x46,
                              0xA6, 0x5D, 0xBA, 0x0E, 0xB8, 0x5D, 0xA8, 0x29};

} // namespace Orvantide
