#pragma once

#include <cstdint>
#include <string>

#include "foundation/object/funknown.h"
#include "studio/engine/wexil/wexilinterfaces.h"

namespace Orvantide {
class IMessageReceiver;
}

// The driver host's faces that the device layer drives: the manager that lists and opens drivers,
// the devices it opens and their channel ports. Results of 0 (kResultOk) mean success. Everything
// here runs on the user-interface thread; the host posts its notices there.
namespace Orvantide::Wexil {

// One channel of an open device. Its buffer stays put while the device is open.
class IDriverPort : public IChannelPort {
public:
    virtual void setActive(bool on) = 0;
    virtual bool supportsDirectMonitor() = 0;
    virtual float* getSampleBuffer() = 0;
    virtual const char* getName() = 0;
    virtual const char* getDisplayName() = 0;
};

// An open device. Direction 0 is its outputs, 1 its inputs.
class IDriverDevice : public IDeviceChannels {
public:
    virtual const char* getDeviceName() = 0;
    // Borrowed; null outside the range.
    virtual IDriverPort* getPort(int32_t direction, int32_t index) = 0;
    // (input, output) latency in frames; a port answers the value of its own direction.
    virtual tresult getLatencies(int64_t* input, int64_t* output) = 0;
    virtual ITimeCodeDriver* getTimeCodeSource() = 0;
    virtual int32_t getClockSourceCount() = 0;
    virtual int32_t getClockSourceIndex() = 0;
    virtual tresult setClockSourceIndex(int32_t index) = 0;
    virtual bool hasDirectMonitor() = 0;
    virtual bool isDirectMonitorOn() = 0;
    virtual tresult setDirectMonitor(bool on) = 0;
};

class IDriverManager : public FUnknown {
public:
    virtual tresult initialize(FUnknown* hostContext) = 0;
    virtual tresult terminate() = 0;
    virtual tresult start() = 0;
    virtual tresult stop(int32_t flag) = 0;
    virtual bool isRunning() = 0;
    virtual void releaseHardware(bool release) = 0;
    virtual int32_t getDriverCount() = 0;
    virtual const char* getDriverName(int32_t index) = 0;
    // Owned by the manager until closeDevice; null with the reason in error.
    virtual IDriverDevice* openDevice(const char* name, std::string* error) = 0;
    virtual tresult resetDevice(IDriverDevice* device) = 0;
    virtual tresult closeDevice(IDriverDevice* device) = 0;
    virtual int32_t getOpenDeviceCount() = 0;
    virtual IDriverDevice* getOpenDevice(int32_t index) = 0;
    virtual tresult applyConfiguration() = 0;
    virtual bool canMonitor(IDriverPort* input, IDriverPort* output) = 0;
    virtual tresult setMonitorGain(IDriverPort* input, IDriverPort* output, float gain) = 0;
    virtual tresult getTime(int64_t* nanoseconds) = 0;
    virtual tresult setProcessor(IProcessor* processor) = 0;
    virtual tresult setProcessLevel(int32_t level) = 0;
    virtual int32_t getProcessLevel() = 0;
    virtual tresult setCallbackProcessor(int32_t processor) = 0;
    virtual tresult setMessageReceiver(IMessageReceiver* receiver) = 0;
    virtual int32_t getBlockSize() = 0;
    virtual bool isSampleRateSupported(double rate) = 0;
    virtual double getSampleRate() = 0;
    virtual tresult setSampleRate(double rate) = 0;

    static const TUID& iid;
};

} // namespace Orvantide::Wexil
