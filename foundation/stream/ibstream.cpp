#include "foundation/stream/ibstream.h"

namespace Orvantide {

// The words C3BF6EA2 30994752 9B6BF990 1EE33E9B in the identifier byte layout.
const TUID IBStream::iid = {0xA2, 0x6E, 0xBF, 0xC3, 0x99, 0x30, 0x52, 0x47,
                            0x9B, 0x6B, 0xF9, 0x90, 0x1E, 0xE3, 0x3E, 0x9B};

} // namespace Orvantide
