#pragma once

#include <cstdint>

#include "foundation/object/funknown.h"
#include "studio/ports/iaudioport.h"

// The faces of the audio driver host that the computer link and the audio timecode ride on. The
// host opens the sound-card driver and calls the engine once per block; these are the operations
// and records the transport side relies on, whatever host stands behind them.
namespace Orvantide {

class ITimeCodeInterpreter;

namespace Wexil {

// How the samples of one channel's block are laid out; handed in with every block.
struct PortSampleFormat {
    int32_t containerBits = 32; // 16, 24 or 32
    uint32_t topPadding = 0;    // unused bits above the sample's most significant bit
    uint8_t bigEndian = 0;      // 1: big-endian samples
    uint8_t isFloat = 0;        // 1: 32-bit float samples
    uint8_t padding[2] = {0, 0};
};
static_assert(sizeof(PortSampleFormat) == 12);

// A per-block filter on one audio channel. After it is added to a channel the host calls process
// once per block of that channel on its audio thread with the block's own samples (for an output
// channel the samples as the filter leaves them go out); after removal no further call comes.
class IPortFilter : public FUnknown {
public:
    // samplePosition: the sample position of the block's first frame. The result is not relied on.
    virtual tresult process(int64_t samplePosition, void* samples, int32_t frames,
                            const PortSampleFormat* format) = 0;

    static const TUID iid; // ED3BFDBC A0FE4C05 BDA7C172 F1EF5221

protected:
    ~IPortFilter() = default;
};

// A channel port of the host: filters go on and off it from the user-interface thread.
class IChannelPort : public FUnknown {
public:
    // kResultOk, or kResultFalse when the filter is null, already there or no room is left.
    virtual tresult addFilter(IPortFilter* filter, int32_t reserved) = 0;
    // Waits until a block that may be calling the filter has finished. kResultFalse when absent.
    virtual tresult removeFilter(IPortFilter* filter) = 0;

    static const TUID iid; // 0062E09E 6308482E A3DF2384 1250EEBE

protected:
    ~IChannelPort() = default;
};

// The latency of a channel in samples (getLatency), stable while the port stays connected: the
// host's channels answer it as the engine's audio-port face, which it is.
using IChannelLatency = IAudioPort;

// The channel index of a driver port (answered beside IChannelPort).
class IChannelInfo : public FUnknown {
public:
    virtual int32_t getChannelIndex() = 0;

    static const TUID iid; // 23CF4EA1 6D2A4CA1 9E10F06F 89566C60

protected:
    ~IChannelInfo() = default;
};

// The driver manager's face, through which the device layer opens drivers and hands the engine's
// processor over; the null host stands behind it until a driver layer is built.
extern const TUID kDeviceManagerIid; // 40FB493A 4D44491F 9FFBD124 8A23CCCE

struct ChannelInfo {
    int32_t resolutionBits = 0; // the sample resolution; 0 when the channel does not say
    int32_t reserved = 0;
};

// The channels of one device of the host. Direction 0 is output, 1 input.
class IDeviceChannels : public FUnknown {
public:
    virtual int32_t getChannelCount(int32_t direction) = 0;
    // Borrowed; null outside the range.
    virtual IChannelPort* getChannel(int32_t direction, int32_t index) = 0;
    // kResultOk and the record filled, or kInvalidArgument outside the range.
    virtual tresult getChannelInfo(int32_t direction, int32_t index, ChannelInfo* info) = 0;

    static const TUID iid; // AA630FBB E4964026 B2423482 2C32E00B

protected:
    ~IDeviceChannels() = default;
};

// Offered by a driver that positions by timecode: it takes an interpreter (one reference held) and
// reports the driver's timecode to it every block; null takes it back.
class ITimeCodeDriver {
public:
    virtual void setTimeCodeInterpreter(ITimeCodeInterpreter* interpreter) = 0;

protected:
    ~ITimeCodeDriver() = default;
};

// What the host calls once per block on its block thread: the system time in nanoseconds and the
// driver's sample position of the block's first frame. The result is not relied on.
class IProcessor : public FUnknown {
public:
    virtual tresult processBlock(int64_t systemNanoseconds, int64_t samplePosition, int32_t reserved) = 0;

    static const TUID iid; // 1A8AF09C BC2D497F 99B7F604 59DFF91A

protected:
    ~IProcessor() = default;
};

// The host's block size when no host is loaded.
constexpr int32_t kDefaultBlockSize = 64;

} // namespace Wexil
} // namespace Orvantide
