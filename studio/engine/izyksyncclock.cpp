#include "studio/engine/izyksyncclock.h"

#include "foundation/component/ipluginfactory.h"

namespace Orvantide {

const TUID ISyncClock::iid = WS_IID_BYTES(0x9359BB26, 0x705F45CE, 0x9D679445, 0x3B6312CB);

} // namespace Orvantide
