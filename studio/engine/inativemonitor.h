#pragma once

#include "foundation/object/funknown.h"

namespace Orvantide {

// Switches a track's monitoring in step with the engine, for a channel that monitors through a
// direct-monitoring path, and tells how late the track's output is.
class INativeMonitor : public FUnknown {
public:
    // Seconds by which the track's output lags a monitored input.
    virtual double getMonitorDelay() = 0;
    // Requests monitoring; answers the seconds until the change is heard.
    virtual double setMonitoring(bool on) = 0;

    static const TUID iid;
};

} // namespace Orvantide
