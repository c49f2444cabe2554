#include "studio/engine/wexil/wexilinterfaces.h"

#include "foundation/component/ipluginfactory.h"
#include "studio/engine/wexil/itimecodeinterpreter.h"

namespace Orvantide {

namespace Wexil {
const TUID IPortFilter::iid = WS_IID_BYTES(0xED3BFDBC, 0xA0FE4C05, 0xBDA7C172, 0xF1EF5221);
const TUID IChannelPort::iid = WS_IID_BYTES(0x0062E09E, 0x6308482E, 0xA3DF2384, 0x1250EEBE);
const TUID IDeviceChannels::iid = WS_IID_BYTES(0xAA630FBB, 0xE4964026, 0xB2423482, 0x2C32E00B);
const TUID IProcessor::iid = WS_IID_BYTES(0x1A8AF09C, 0xBC2D497F, 0x99B7F604, 0x59DFF91A);
const TUID IChannelInfo::iid = WS_IID_BYTES(0x23CF4EA1, 0x6D2A4CA1, 0x9E10F06F, 0x89566C60);
const TUID kDeviceManagerIid = WS_IID_BYTES(0x40FB493A, 0x4D44491F, 0x9FFBD124, 0x8A23CCCE);
} // namespace Wexil

const TUID ITimeCodeInterpreter::iid = WS_IID_BYTES(0x48539042, 0x75A340B0, 0xBF5AC0F6, 0x2BF4F637);

} // namespace Orvantide

#include "studio/engine/wexil/wexildriver.h"

const Orvantide::TUID& Orvantide::Wexil::IDriverManager::iid = Orvantide::Wexil::kDeviceManagerIid;
